#include <sys/stat.h>

#include "contactsfixture.h"
#include "core/contacts/contactline.h"
#include "core/contacts/userrecord.h"
#include "telvo/wm.h"

namespace telvo::test {
namespace {

using contacts::ContactLine;
using contacts::parseContactLine;

TEST(ContactLineTest, ParsesTheFieldsAsTheFileHoldsThem) {
    struct Case {
        const char* line;
        uint32_t uin;
        const char* nick;
        const char* email;
        uint32_t flags;
        int32_t saved;
        const char* sound;
    };
    const Case cases[] = {
        // a quoted comma stays in the nick; w and I, no 0x1
        {"1001,\"Joe, Jr.\",\"joe@x\",\"wI\",\"7\",\"Joe\",\"Smith\",\"a.wav\"", 1001, "Joe, Jr.",
         "joe@x", UF_WAITAUTH | UF_INVISIBLE, 7, "a.wav"},
        // missing trailing fields are empty; no w gives 0x1
        {"1002,\"Ann\"", 1002, "Ann", "", UF_CONFIRMED, 0, ""},
        // unquoted fields, unknown letters ignored
        {"1003,Bo,b@x,zqiH,-3", 1003, "Bo", "b@x", UF_IGNORE | UF_HIDDEN | UF_CONFIRMED, -3, ""},
        // a stray quote runs to the end of the line
        {"1004,\"Ev,\"a\"l", 1004, "Ev,al", "", UF_CONFIRMED, 0, ""},
        // the line ends at its first control character
        {"1005,\"Cy\"\r,\"junk\"", 1005, "Cy", "", UF_CONFIRMED, 0, ""},
        // the UIN is its leading digits
        {"1006abc,\"Di\"", 1006, "Di", "", UF_CONFIRMED, 0, ""},
        // more than eight fields: the rest is ignored
        {"1007,a,b,,0,c,d,e,f,g", 1007, "a", "b", UF_CONFIRMED, 0, "e"},
        // a control character within the first eight bytes
        {"1008,a\tb,c", 1008, "a", "", UF_CONFIRMED, 0, ""},
        // a quote inside a field after usual ones: read from the start again
        {"1009,\"a\",b\"c,d", 1009, "a", "bc,d", UF_CONFIRMED, 0, ""},
        {"1010,\"Jo\"e\",x", 1010, "Joe,x", "", UF_CONFIRMED, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ContactLine line = parseContactLine(c.line);
        EXPECT_EQ(line.uin, c.uin);
        EXPECT_EQ(line.nick, c.nick);
        EXPECT_EQ(line.email, c.email);
        EXPECT_EQ(line.flags, c.flags);
        EXPECT_EQ(line.savedValue, c.saved);
        EXPECT_EQ(line.sound, c.sound);
    }
    for (const char* skipped : {";comment", "", "abc,\"x\"", "0,\"zero\"", "99999999999,\"big\""})
        EXPECT_EQ(parseContactLine(skipped).uin, 0u) << skipped;
}

TEST(ContactLineTest, LettersAreWrittenInTableOrder) {
    // The confirmed, pending and deleted bits have no letter, so four letters come out of seven
    // bits.
    EXPECT_EQ(contacts::flagLetters(0x00600000 | UF_HIDDEN | UF_WAITAUTH | UF_CONFIRMED |
                                    UF_PENDING | UF_DELETED),
              "wHFf");
    // 18 letters set 18 different bits. Bit 0x1 stays clear because w is among them.
    EXPECT_EQ(contacts::flagsFromLetters("wpnriaRAHlIVSmohFf"), 0x407DDFB8u);
}

TEST_F(ContactsTest, NickWithQuoteAndCommaKeepsItsEightFields) {
    // A double quote inside a field would switch quoting off, so it is stored as an apostrophe;
    // commas survive because the fields are quoted.
    ICQAddUser(m_session, 2001, "Joe \"the\" Boss, Jr.", "j,o@x", "Jo\"e", "Bo,ss", "s\"nd.wav",
               UF_CONFIRMED | UF_LOG);
    ASSERT_TRUE(contacts::saveContactFileIfChanged(m_session));

    // A second session with the same UIN reads the same file, so the values checked come from disk
    // and not from memory.
    ICQSession* other = newSession(m_session->uin);
    contacts::loadContactFile(other);
    ICQUser* user = ICQQueryUser(other, 2001);
    ASSERT_NE(user, nullptr);
    EXPECT_STREQ(user->strings, "Joe 'the' Boss, Jr.");
    EXPECT_EQ(contacts::userString(user, USER_EMAIL), std::string("j,o@x"));
    EXPECT_EQ(contacts::userString(user, USER_FIRSTNAME), std::string("Jo'e"));
    EXPECT_EQ(contacts::userString(user, USER_LASTNAME), std::string("Bo,ss"));
    EXPECT_EQ(contacts::userString(user, USER_SOUND), std::string("s'nd.wav"));
    EXPECT_EQ(user->flags.load(), UF_CONFIRMED | UF_LOG);
}

TEST_F(ContactsTest, LoadSortsByNickAndSavesOnlyListMembers) {
    writeText(contactFile(m_session->uin), std::string(contacts::kContactFileHeader) +
                                               "3001,\"bob\",\"\",\"\",\"5\",\"\",\"\",\"\"\n"
                                               "3002,\"Alice\",\"\",\"w\",\"0\",\"\",\"\",\"\"\n"
                                               "junk line without number\n"
                                               "3003,\"carl\",\"\",\"?!\",\"0\",\"\",\"\",\"\"\n" +
                                               std::string(70000, 'x') +
                                               "\n3004,\"dora\"\n3006,\"BOB\"\n");
    contacts::loadContactFile(m_session);
    // Case is ignored in sorting, and equal nicks keep their file order: bob (3001) before BOB
    // (3006). The junk line and the 70000-character line add nobody.
    EXPECT_EQ(nicks(m_session), (std::vector<std::string>{"Alice", "bob", "BOB", "carl", "dora"}));
    EXPECT_TRUE(m_session->flags.load() & SF_LIST_LOADED);
    EXPECT_TRUE(m_session->flags.load() & SF_LIST_REBUILD);
    EXPECT_EQ(ICQQueryUser(m_session, 3001)->savedValue.load(), 5);

    // created on arrival with flags 0: not written; deleted: omitted at once
    ICQAddUser(m_session, 3005, "eve", "", "", "", "", 0);
    ICQDeleteUser(ICQQueryUser(m_session, 3003));
    ASSERT_TRUE(contacts::saveContactFileIfChanged(m_session));
    // Lines come out in list order, not file order, and short ones such as dora's are filled up to
    // eight fields.
    EXPECT_EQ(readText(contactFile(m_session->uin)),
              std::string(contacts::kContactFileHeader) +
                  "3002,\"Alice\",\"\",\"w\",\"0\",\"\",\"\",\"\"\n"
                  "3001,\"bob\",\"\",\"\",\"5\",\"\",\"\",\"\"\n"
                  "3006,\"BOB\",\"\",\"\",\"0\",\"\",\"\",\"\"\n"
                  "3004,\"dora\",\"\",\"\",\"0\",\"\",\"\",\"\"\n");
    // Cleared by the successful save, so the next call has nothing to write.
    EXPECT_FALSE(m_session->flags.load() & SF_LIST_CHANGED);
}

// The file is read in blocks: lines that cross a block's end stay whole, the
// tail of an over-long line (even one longer than a block) never becomes a
// contact, and a last line without its newline still counts.
TEST_F(ContactsTest, LinesAcrossBlocksAndOverLongLines) {
    std::string text = contacts::kContactFileHeader;
    std::vector<std::string> expected;
    // lines of every length up to 600 bytes: some cross each block's end
    for (uint32_t i = 0; i < 4000; ++i) {
        std::string nick = "n" + std::to_string(100000 + i) + std::string(i * 7 % 600, 'q');
        text += std::to_string(10000 + i) + ",\"" + nick + "\"\n";
        if (i == 1000)
            text += "4003,\"" + std::string(70000, 'x') + "4004,\"tail\"\n";
        if (i == 2000)
            text += "4007,\"" + std::string(300000, 'y') + "\n4008,\"" + std::string(300000, 'z') +
                    "4009,\"tail\"\n";
    }
    static const char kRest[] = "4005,\"after\"\n\x01\xFF\0garbage\n4006,\"last\"";
    text += std::string(kRest, sizeof kRest - 1);
    writeText(contactFile(m_session->uin), text);
    contacts::loadContactFile(m_session);
    for (uint32_t i = 0; i < 4000; ++i) {
        ICQUser* user = ICQQueryUser(m_session, 10000 + i);
        ASSERT_NE(user, nullptr) << i;
        ASSERT_EQ(std::string(user->strings).size(), 7 + i * 7 % 600) << i;
    }
    for (uint32_t tail : {4004u, 4009u}) EXPECT_EQ(ICQQueryUser(m_session, tail), nullptr);
    EXPECT_NE(ICQQueryUser(m_session, 4005), nullptr);
    ASSERT_NE(ICQQueryUser(m_session, 4006), nullptr);
    EXPECT_STREQ(ICQQueryUser(m_session, 4006)->strings, "last");
}

// Loaded at once into an empty list or one by one into a list with records,
// the order is that of adding the lines one by one from the top: by nick as
// strcasecmp compares them, equal nicks in file order (before the records
// there were). Of two lines with one UIN, the later in the list is found.
TEST_F(ContactsTest, LoadOrdersLikeAddingOneByOne) {
    const std::string same16 = "a nickname sixte";  // 16 bytes: the rest decides
    const std::vector<std::string> fileNicks = {
        "bob",  "BOB",           same16 + "en 2", "",    "Bob",       same16 + "EN 10", "\xE9t\xE9",
        same16, "zed",           same16 + "en 1", "bob", "Contact 9", "contact 10",     "\x7F",
        "a",    same16 + "en 2", "amy",           "zed"};
    std::string text = contacts::kContactFileHeader;
    for (size_t i = 0; i < fileNicks.size(); ++i) {
        text += std::to_string(6000 + i) + ",\"" + fileNicks[i] + "\"\n";
        if (i == 3)
            text += ";a comment\njunk line\n0,\"zero\"\n\n";
    }
    text += "5001,\"zed\"\n5001,\"amy\"\n";  // one UIN twice
    writeText(contactFile(m_session->uin), text);

    std::vector<std::pair<std::string, uint32_t>> lines;
    for (size_t i = 0; i < fileNicks.size(); ++i)
        lines.emplace_back(fileNicks[i], static_cast<uint32_t>(6000 + i));
    lines.emplace_back("zed", 5001);
    lines.emplace_back("amy", 5001);
    auto byNick = [](const auto& a, const auto& b) {
        return strcasecmp(a.first.c_str(), b.first.c_str()) < 0;
    };
    std::stable_sort(lines.begin(), lines.end(), byNick);
    auto uinsInList = [](ICQSession* session) {
        std::vector<uint32_t> out;
        for (void* at = listFirst(session->contacts); at; at = listNext(session->contacts, at))
            out.push_back(static_cast<ICQUser*>(at)->uin.load());
        return out;
    };

    contacts::loadContactFile(m_session);
    std::vector<uint32_t> expected;
    for (const auto& line : lines) expected.push_back(line.second);
    EXPECT_EQ(uinsInList(m_session), expected);
    ASSERT_NE(ICQQueryUser(m_session, 5001), nullptr);
    EXPECT_STREQ(ICQQueryUser(m_session, 5001)->strings, "zed");

    ICQSession* other = newSession(m_session->uin);
    ICQAddUser(other, 7000, "bob", "", "", "", "", UF_CONFIRMED);
    contacts::loadContactFile(other);
    auto bobs = std::find_if(lines.begin(), lines.end(), [](const auto& line) {
        return line.first == "Bob" || line.first == "bob" || line.first == "BOB";
    });
    auto afterBobs = std::find_if_not(bobs, lines.end(), [&](const auto& line) {
        return strcasecmp(line.first.c_str(), "bob") == 0;
    });
    expected.insert(expected.begin() + (afterBobs - lines.begin()), 7000);
    EXPECT_EQ(uinsInList(other), expected);
    EXPECT_STREQ(ICQQueryUser(other, 5001)->strings, "zed");
}

// A record from a bulk load is freed on its own: its neighbours, the list's
// order and the saved file stay whole (the sanitizer build checks the memory).
TEST_F(ContactsTest, RecordsOfABulkLoadAreFreedOneByOne) {
    std::string text = contacts::kContactFileHeader;
    for (int i = 0; i < 3000; ++i)
        text += std::to_string(20000 + i) + ",\"c" + std::to_string(10000 + i) + "\"\n";
    writeText(contactFile(m_session->uin), text);
    contacts::loadContactFile(m_session);
    for (int i = 0; i < 3000; i += 2)
        contacts::freeUser(m_session, ICQQueryUser(m_session, 20000 + i));
    ICQUser* refreshed = ICQQueryUser(m_session, 20001);
    ICQRefreshUser(refreshed, "c10001", "new@example.org", "F", "L", "");
    std::vector<std::string> expected;
    for (int i = 1; i < 3000; i += 2) expected.push_back("c" + std::to_string(10000 + i));
    EXPECT_EQ(nicks(m_session), expected);
    for (int i = 0; i < 3000; ++i)
        EXPECT_EQ(ICQQueryUser(m_session, 20000 + i) != nullptr, i % 2 == 1) << i;
    contacts::markListChanged(m_session);
    ASSERT_TRUE(contacts::saveContactFileIfChanged(m_session));
    std::string saved = readText(contactFile(m_session->uin));
    EXPECT_NE(saved.find("\n20001,\"c10001\",\"new@example.org\""), std::string::npos);
    EXPECT_EQ(saved.find("\n20000,"), std::string::npos);
    EXPECT_NE(saved.find("\n22999,\"c12999\""), std::string::npos);
}

TEST_F(ContactsTest, MissingFileWarnsAndIsCreatedAtTheNextSave) {
    contacts::loadContactFile(m_session);
    auto warnings = m_window.received(UM_WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].first, (158 << 16) | 6);
    EXPECT_STREQ(reinterpret_cast<const char*>(warnings[0].second), "CONTACT");
    // No contact was added, yet the missing file counts as something to save, and the header alone
    // is written.
    EXPECT_TRUE(contacts::saveContactFileIfChanged(m_session));
    EXPECT_EQ(readText(contactFile(m_session->uin)), contacts::kContactFileHeader);
}

TEST_F(ContactsTest, AFirstStartHasNoListAndIsNotWarned) {
    setUserKey("FirstStart", "1");
    contacts::loadContactFile(m_session);
    EXPECT_TRUE(m_window.received(UM_WARNING).empty());
    EXPECT_TRUE(m_session->flags.load() & SF_LIST_LOADED);
    // only the first: a list lost later is warned about
    EXPECT_EQ(store().read("4711", "FirstStart").value_or("0"), "0");
    contacts::loadContactFile(m_session);
    EXPECT_EQ(m_window.received(UM_WARNING).size(), 1u);
}

TEST_F(ContactsTest, UnreadableFileIsNeverOverwritten) {
    // a folder in place of the file opens but cannot be read
    std::filesystem::create_directory(contactFile(m_session->uin));
    contacts::loadContactFile(m_session);
    auto warnings = m_window.received(UM_WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].first, (166 << 16) | 2);
    EXPECT_NE(systemLog().find("will not be overwritten"), std::string::npos);

    add(3101, "new");
    // Writing now would replace contacts that were never read, so the save is refused. The new
    // contact stays in memory and the list stays marked as changed.
    EXPECT_FALSE(contacts::saveContactFileIfChanged(m_session));
    EXPECT_TRUE(std::filesystem::is_directory(contactFile(m_session->uin)));
    EXPECT_TRUE(m_session->flags.load() & SF_LIST_CHANGED);
    EXPECT_NE(ICQQueryUser(m_session, 3101), nullptr);
}

TEST_F(ContactsTest, UnwritableFileKeepsTheChangesAndLogsWhy) {
    std::filesystem::path missing = m_folder / "gone";
    // Points the data path at a folder that does not exist yet, so creating the file fails.
    setMain("DataPath", missing.string() + "/");
    add(3201, "kept");
    EXPECT_FALSE(contacts::saveContactFileIfChanged(m_session));
    EXPECT_TRUE(m_session->flags.load() & SF_LIST_CHANGED);
    EXPECT_NE(systemLog().find("Contact list not saved, can't create"), std::string::npos);

    std::filesystem::create_directory(missing);
    // Nothing was changed in between; the flag left by the failed save is enough to make this one
    // write.
    EXPECT_TRUE(contacts::saveContactFileIfChanged(m_session));
    EXPECT_NE(readText(missing / "4711.DAT").find("3201,\"kept\""), std::string::npos);
    // The temporary name must not be left behind once the save is done.
    EXPECT_FALSE(std::filesystem::exists(missing / "4711.DAT.tmp"));
}

TEST_F(ContactsTest, TestHookForcesTheUserOnlineAtLoopback) {
    writeText(contactFile(m_session->uin), "3301,\"peer\"\n");
    setReserved("tst:UIN", "3301");
    setReserved("tst:PORT", "4321");
    contacts::loadContactFile(m_session);
    ICQUser* user = ICQQueryUser(m_session, 3301);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->mode.load(), 0);
    EXPECT_EQ(user->ip.load(), 0x0100007Fu);
    EXPECT_EQ(user->realIp.load(), 0x0100007Fu);
    EXPECT_EQ(user->port.load(), 4321u);
}

}  // namespace
}  // namespace telvo::test
