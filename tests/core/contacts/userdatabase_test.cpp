#include "contactsfixture.h"
#include "telvo/kit.h"
#include "telvo/strings.h"

namespace telvo::test {
namespace {

class UserDatabaseTest : public ContactsTest {
  protected:
    std::string db(uint32_t uin, const std::string& key) {
        return store().read("db." + std::to_string(uin), key).value_or("<none>");
    }
};

TEST_F(UserDatabaseTest, WritersConsumeWholeFieldsOnly) {
    m_session->remoteCodepage.store(1252);
    ICQUser* user = add(8001, "info");
    // Lengths and numbers have their low byte first, and a text length includes the NUL: 6 covers
    // the five letters and the NUL. The word is read as unsigned, giving 65535, while the
    // four-byte value is signed, giving -2.
    const uint8_t reply[] = {6,    0,    'M',  0xFC, 'n', 'c', 'h', 0,  // text with its NUL
                             250,                                       // byte
                             0xFF, 0xFF,                                // word
                             0xFE, 0xFF, 0xFF, 0xFF,                    // -2
                             9,    0,    'c',  'u',  't'};              // runs past the end
    contacts::ReplyCursor cursor{reply, sizeof reply};
    EXPECT_TRUE(contacts::storeUserText(m_session, user, "City", cursor));
    EXPECT_TRUE(contacts::storeUserByte(m_session, user, "TZ", cursor));
    EXPECT_TRUE(contacts::storeUserWord(m_session, user, "Age", cursor));
    EXPECT_TRUE(contacts::storeUserLong(m_session, user, "Zip", cursor));
    // The length says 9 but only three bytes follow. Nothing is stored and the cursor is emptied,
    // so the next read fails as well instead of taking stray bytes as a field.
    EXPECT_FALSE(contacts::storeUserText(m_session, user, "About", cursor));
    EXPECT_EQ(cursor.remaining, 0u);
    EXPECT_FALSE(contacts::storeUserByte(m_session, user, "Sex", cursor));
    EXPECT_EQ(db(8001, "City"), "Münch");
    EXPECT_EQ(db(8001, "TZ"), "250");
    EXPECT_EQ(db(8001, "Age"), "65535");
    EXPECT_EQ(db(8001, "Zip"), "-2");
    EXPECT_EQ(db(8001, "About"), "<none>");

    // no user: consumed, not stored; a length of 0 is the empty text
    const uint8_t empty[] = {0, 0, 1, 0, 0, 7};
    contacts::ReplyCursor rest{empty, sizeof empty};
    EXPECT_TRUE(contacts::storeUserText(m_session, user, "Phone", rest));
    EXPECT_TRUE(contacts::storeUserText(m_session, nullptr, "Phone", rest));
    EXPECT_TRUE(contacts::storeUserByte(m_session, nullptr, "Sex", rest));
    EXPECT_EQ(rest.remaining, 0u);
    // The empty text leaves no entry, and the two fields read without a user moved the cursor
    // only.
    EXPECT_EQ(db(8001, "Phone"), "<none>");
}

TEST_F(UserDatabaseTest, SweepKeepsListedUsersOfEveryProfileUser) {
    add(8101, "listed");
    // A deleted record may still be in the list, but it no longer protects its section.
    ICQDeleteUser(add(8102, "deleted"));
    // another user of this profile lists 8103 in its own contact file
    store().write("4712", "NICK", "x", 1);
    writeText(contactFile(4712), "8103,\"theirs\"\n");
    // Kept are 8101 from this list, 8103 from the list of 4712, and 4711, the session's own UIN.
    // Nobody lists 8104. The section "db.x" has no UIN in its name and is removed too.
    for (uint32_t uin : {8101u, 8102u, 8103u, 8104u, 4711u}) {
        std::string app = "db." + std::to_string(uin);
        store().write(app, "City", "c", 1);
    }
    store().write("db.x", "City", "c", 1);
    contacts::purgeUserDatabase(m_session);
    EXPECT_EQ(db(8101, "City"), "c");
    EXPECT_EQ(db(8102, "City"), "<none>");
    EXPECT_EQ(db(8103, "City"), "c");
    EXPECT_EQ(db(8104, "City"), "<none>");
    EXPECT_EQ(db(4711, "City"), "c");
    EXPECT_FALSE(store().read("db.x", "City").has_value());
}

TEST_F(UserDatabaseTest, SweepIsSkippedAfterAFailedLoad) {
    // A directory under the name of the contact file makes the load fail although the name exists.
    std::filesystem::create_directory(contactFile(m_session->uin));
    contacts::loadContactFile(m_session);
    store().write("db.8201", "City", "c", 1);
    // After a failed load the list is empty, so a sweep would take every user for unlisted and
    // delete their details.
    contacts::purgeUserDatabase(m_session);
    EXPECT_EQ(db(8201, "City"), "c");
}

TEST_F(UserDatabaseTest, OwnDetailsAreSavedWhenTheyChange) {
    int objects = 0;
    // The lambda has no captures, so it reaches the local count through this static pointer, which
    // is valid only while the test runs.
    static int* counter;
    counter = &objects;
    contacts::contactHooks().createObject = [](ICQSession*) { ++*counter; };
    m_session->flags.fetch_or(SF_AUTHORIZE);
    // The last argument of 0 is saved as AUTHORIZE and also clears the session flag set just
    // before.
    ICQSaveUserInfo(m_session, "Me", "First", "Last", "me@x", 0);
    EXPECT_EQ(store().read("4711", "NICK").value_or(""), "Me");
    EXPECT_EQ(store().read("4711", "E-MAIL").value_or(""), "me@x");
    EXPECT_EQ(store().read("4711", "AUTHORIZE").value_or(""), "0");
    EXPECT_FALSE(m_session->flags.load() & SF_AUTHORIZE);
    EXPECT_EQ(objects, 1);
    ICQSaveUserInfo(m_session, "Me", "First", "Last", "me@x", 0);
    EXPECT_EQ(objects, 1);  // the nick did not change
}

TEST(StringTableTest, LoadsTextsById) {
    char buffer[64];
    EXPECT_EQ(ICQLoadMsg(nullptr, 6054, sizeof buffer, buffer), 9);
    EXPECT_STREQ(buffer, " (Urgent)");
    ICQLoadMsg(nullptr, 6, sizeof buffer, buffer);
    EXPECT_STREQ(buffer, "Can't find contact list file, created a new one");
    ICQLoadMsg(nullptr, 6200, sizeof buffer, buffer);
    EXPECT_STREQ(buffer, "0.No codepage translation");
    EXPECT_EQ(ICQLoadMsg(nullptr, 6222, sizeof buffer, buffer), 0);  // the list ends here
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(ICQLoadMsg(nullptr, 6003, 5, buffer), 4);
    EXPECT_STREQ(buffer, "Mess");
}

TEST_F(UserDatabaseTest, QueryStringNeedsTheMainWindow) {
    char buffer[32];
    EXPECT_GT(ICQQueryString(m_session, 1007, sizeof buffer, buffer), 0);
    EXPECT_STREQ(buffer, "Offline");
    // The buffer still holds "Offline" here, so the check below shows that a failed query empties
    // it.
    m_session->mainWindow.store(0);
    EXPECT_EQ(ICQQueryString(m_session, 1007, sizeof buffer, buffer), 0);
    EXPECT_STREQ(buffer, "");
}

}  // namespace
}  // namespace telvo::test
