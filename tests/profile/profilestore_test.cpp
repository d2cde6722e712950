/*
 * Checks the profile store, which keeps values by application and key in an SQLite file, and the
 * handle functions on top of it. Most tests go through a fixture that opens a new store in a
 * temporary folder, then write, read back and list. The rest open files themselves, to show that a
 * file that is not a database is refused unchanged and that a handle leads to its store only until
 * it is closed.
 */
#include "platform/profile/profilestore.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include <sys/stat.h>

#include "profile/tempfolder.h"

using telvo::platform::openProfileStore;
using telvo::platform::ProfileStore;

namespace {

// Binary mode gives the bytes exactly as stored, which the comparison with the original contents
// needs. A file that cannot be opened gives an empty string.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ProfileStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(m_folder.path().empty());
        std::string error;
        m_store = openProfileStore(path(), &error);
        ASSERT_TRUE(m_store) << error;
    }
    std::string path() const { return m_folder.file("Telvo.INI"); }
    // Passes pointer and length separately, so values may contain zero bytes. An empty string
    // still has a non-null pointer and is stored as an empty value; a null pointer would delete
    // the key.
    bool put(const std::string& app, const std::string& key, const std::string& value) {
        return m_store->write(app, key, value.data(), value.size());
    }

    // Declared before the store, so the store closes its file before the folder goes away.
    ProfileTempFolder m_folder;
    std::unique_ptr<ProfileStore> m_store;
};

TEST_F(ProfileStoreTest, ReadWriteSizeAndDelete) {
    // A missing key gives no value at all, which differs from the empty value tested below.
    EXPECT_FALSE(m_store->read("MAIN", "UIN"));
    EXPECT_FALSE(m_store->size("MAIN", "UIN"));

    ASSERT_TRUE(put("MAIN", "UIN", "12345"));
    EXPECT_EQ(m_store->read("MAIN", "UIN"), "12345");
    EXPECT_EQ(m_store->size("MAIN", "UIN"), 5u);
    ASSERT_TRUE(put("MAIN", "UIN", "7"));
    EXPECT_EQ(m_store->read("MAIN", "UIN"), "7");

    // An empty value is a key that exists.
    ASSERT_TRUE(put("MAIN", "Empty", ""));
    EXPECT_EQ(m_store->read("MAIN", "Empty"), "");
    EXPECT_EQ(m_store->size("MAIN", "Empty"), 0u);

    // Names are case-sensitive: "HomePage" and "Homepage" are two keys.
    ASSERT_TRUE(put("db.5", "HomePage", "a"));
    ASSERT_TRUE(put("db.5", "Homepage", "b"));
    EXPECT_EQ(m_store->read("db.5", "HomePage"), "a");

    // A null value deletes the key.
    ASSERT_TRUE(m_store->write("MAIN", "UIN", nullptr, 0));
    EXPECT_FALSE(m_store->read("MAIN", "UIN"));
    // Deleting reports whether there was anything to delete, so a second attempt gives false.
    // deleteApplication behaves the same way.
    EXPECT_FALSE(m_store->deleteKey("MAIN", "UIN"));

    EXPECT_TRUE(m_store->deleteApplication("db.5"));
    EXPECT_TRUE(m_store->keys("db.5").empty());
    EXPECT_FALSE(m_store->deleteApplication("db.5"));
}

TEST_F(ProfileStoreTest, BinaryValuesAndHostileNamesAreData) {
    // The length of 5 is needed because the first byte is zero; without it the string would be
    // empty.
    const std::string binary("\0\x01\xff\0z", 5);
    const std::string app = "x'); DROP TABLE profile; --";
    ASSERT_TRUE(put(app, "k\0ey", binary));
    EXPECT_EQ(m_store->read(app, "k\0ey"), binary);
    // Getting the name back unchanged shows that the SQL inside it was stored as text and not run.
    EXPECT_EQ(m_store->applications(), std::vector<std::string>{app});
}

TEST_F(ProfileStoreTest, ListsApplicationsAndKeysSorted) {
    put("MAIN", "b", "1");
    put("MAIN", "a", "1");
    put("123", "NICK", "n");
    put("db.123", "City", "c");
    // The order is by byte value and not by insertion: digits come before capitals, and capitals
    // before small letters.
    EXPECT_EQ(m_store->applications(), (std::vector<std::string>{"123", "MAIN", "db.123"}));
    EXPECT_EQ(m_store->keys("MAIN"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(m_store->keys("none").empty());
}

TEST_F(ProfileStoreTest, PersistsAcrossOpenWithOwnerOnlyMode) {
    put("MAIN", "Version", "0.29");
    // Closes the first store, so the value read later has to come from the file.
    m_store.reset();
    struct stat info {};
    ASSERT_EQ(stat(path().c_str(), &info), 0);
    // The whole mode is compared: read and write for the owner, nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    std::string error;
    auto again = openProfileStore(path(), &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->read("MAIN", "Version"), "0.29");
    EXPECT_EQ(again->path(), path());
}

TEST(ProfileStoreFile, GarbageFileIsRefusedAndKept) {
    ProfileTempFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The first 16 bytes are a correct SQLite header string including its final zero, followed by
    // 4000 bytes of filler. A check of the header alone would accept this file.
    std::string damaged = std::string("SQLite format 3\0", 16) + std::string(4000, '\x5a');
    for (const Case& c :
         {Case{"text", "[MAIN]\nUIN=1\n"}, Case{"damaged", damaged}, Case{"short", "SQL"}}) {
        std::string path = folder.file(c.name);
        // The temporary stream is destroyed at the end of the statement, so the bytes are on file
        // before the store opens it.
        std::ofstream(path, std::ios::binary) << c.bytes;
        std::string error;
        EXPECT_FALSE(openProfileStore(path, &error)) << c.name;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        // The contents must survive the refusal; a store that started afresh would wipe the user's
        // file.
        EXPECT_EQ(fileBytes(path), c.bytes) << c.name;
    }
}

TEST(ProfileStoreFile, MissingFolderGivesError) {
    ProfileTempFolder folder;
    std::string error;
    // The folders "no/such" do not exist and are not created on the way.
    EXPECT_FALSE(openProfileStore(folder.file("no/such/Telvo.INI"), &error));
    EXPECT_FALSE(error.empty());
}

TEST(ProfileRegistry, HandlesMapToStores) {
    ProfileTempFolder folder;
    std::string error;
    TelvoProfile handle = telvo::platform::openProfile(folder.file("a.ini"), &error);
    ASSERT_NE(handle, 0u) << error;
    TelvoProfile second = telvo::platform::openProfile(folder.file("b.ini"), &error);
    ASSERT_NE(second, 0u);
    EXPECT_NE(handle, second);
    ProfileStore* store = telvo::platform::profileStore(handle);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->path(), folder.file("a.ini"));
    telvo::platform::closeProfile(handle);
    // Closing ends the handle, so the store pointer obtained above must not be used from here on.
    EXPECT_EQ(telvo::platform::profileStore(handle), nullptr);
    EXPECT_EQ(telvo::platform::profileStore(0), nullptr);
    telvo::platform::closeProfile(second);

    std::ofstream(folder.file("bad.ini")) << "not a database at all";
    // A refused file gives handle 0, for which the lookup above returns null.
    EXPECT_EQ(telvo::platform::openProfile(folder.file("bad.ini"), &error), 0u);
}

}  // namespace
