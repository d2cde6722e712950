/*
 * Checks the .desktop files made by ICQCreateURLObject and ICQCreateObject by reading them back,
 * and the escaping helpers for their values. The fixture leads both outputs into its temporary
 * folder: url:FOLDER in the profile for links, XDG_DATA_HOME for launchers. That variable belongs
 * to the whole process, so TearDown unsets it again.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>

#include "tools/desktopentry.h"
#include "tools/kitfixture.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> desktopFiles(const std::string& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    return files;
}

class DesktopObjects : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        fs::create_directories(file("desk"));
        put("12345", "url:FOLDER", file("desk"));
        setenv("XDG_DATA_HOME", file("data").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        KitFixture::TearDown();
    }
};

TEST_F(DesktopObjects, UrlObjectIsOneLinkWhoseValuesCannotAddKeys) {
    // A writable array, since the semicolon is turned into a comma in the caller's own buffer. The
    // line break stays there and is dropped only in the file, so "Exec=" ends up inside the Name
    // value instead of starting a key.
    char description[] = "News; today\nExec=rm -rf ~";
    const char* url = "http://example.test/a;b?c=\"d\"\r\nType=Application";
    ASSERT_EQ(ICQCreateURLObject(&m_session, url, description), 1);
    EXPECT_STREQ(description, "News, today\nExec=rm -rf ~");  // changed in place

    auto files = desktopFiles(file("desk"));
    ASSERT_EQ(files.size(), 1u);
    std::string name = files[0].filename().string();
    EXPECT_EQ(name.size(), 8 + std::string(".desktop").size());
    // The first character outside A to Z is the dot at index 8, so the name is eight capitals
    // followed by the extension.
    EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 8u);
    EXPECT_EQ(slurp(files[0]),
              "[Desktop Entry]\nType=Link\nName=News, todayExec=rm -rf ~\n"
              "URL=http://example.test/a;b?c=\"d\"Type=Application\nIcon=text-html\n");
}

TEST_F(DesktopObjects, UrlObjectFailsWithoutFolder) {
    put("12345", "url:FOLDER", file("missing"));
    char description[] = "x";
    EXPECT_EQ(ICQCreateURLObject(&m_session, "http://a", description), 0);
    EXPECT_EQ(ICQCreateURLObject(&m_session, nullptr, description), 0);
}

TEST_F(DesktopObjects, LauncherTitledByNickOrUin) {
    EXPECT_EQ(ICQCreateObject(&m_session), 0);  // no launcher folder: nothing made
    EXPECT_FALSE(get("12345", "OBJECT"));

    fs::create_directories(file("data/applications"));
    ASSERT_EQ(ICQCreateObject(&m_session), 1);
    EXPECT_EQ(get("12345", "OBJECT"), "0");
    std::string entry = slurp(file("data/applications/telvo-12345.desktop"));
    EXPECT_NE(entry.find("\nName=12345\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("tools_kit_test\" -u 12345\n"), std::string::npos) << entry;

    put("12345", "NICK", "Ana $(x)");
    // The file name depends on the UIN alone, so the second call rewrites the same launcher with
    // the new title.
    ASSERT_EQ(ICQCreateObject(&m_session), 1);
    entry = slurp(file("data/applications/telvo-12345.desktop"));
    EXPECT_NE(entry.find("\nName=Ana $(x) (ICQ#12345)\n"), std::string::npos) << entry;
}

TEST(DesktopEntry, ValueAndExecEscaping) {
    // The leading space becomes \s and the backslash is doubled, while the tab and the 0x7f byte
    // are dropped.
    EXPECT_EQ(telvo::kit::desktopValue(" a\\b\tc\x7f"), "\\sa\\\\bc");
    // Two layers of escaping: quoting puts a backslash before $ and the double quote, and the
    // value rules then double that backslash. The percent sign is doubled as well, since a single
    // one would start a field code.
    EXPECT_EQ(telvo::kit::desktopExecArgument("/opt/my $dir/te\"lvo%"),
              "\"/opt/my \\\\$dir/te\\\\\"lvo%%\"");
}

}  // namespace
