/*
 * Checks how the profile calls turn stored text into strings and numbers for a caller's buffer.
 * The inherited fixture supplies a session with UIN 12345 and a profile; put() and get() reach the
 * stored values directly, so a call's return value and its effect on the store are checked
 * separately. General settings sit under names such as MAIN, per-user ones under the UIN written
 * as text.
 */
#include "tools/kitfixture.h"

namespace {

using ProfileAccess = KitFixture;

TEST_F(ProfileAccess, QueryPrfStringNullsMeanMainProgramPathAndCurrentFolder) {
    char buffer[64];
    EXPECT_STREQ(
        ICQQueryPrfString(m_session.profile, nullptr, nullptr, nullptr, buffer, sizeof buffer),
        "./");
    // With null names the call reads ProgramPath from MAIN, so this value replaces the "./"
    // returned while the key was absent.
    put("MAIN", "ProgramPath", "/opt/telvo/");
    EXPECT_STREQ(
        ICQQueryPrfString(m_session.profile, nullptr, nullptr, nullptr, buffer, sizeof buffer),
        "/opt/telvo/");
    // Profile 0 yields the given default although the fixture's store holds the key.
    EXPECT_STREQ(ICQQueryPrfString(0, "MAIN", "ProgramPath", "dflt", buffer, sizeof buffer),
                 "dflt");
    EXPECT_STREQ(
        ICQQueryProfileString(&m_session, "MAIN", "ProgramPath", "", buffer, sizeof buffer),
        "/opt/telvo/");
}

TEST_F(ProfileAccess, ValuesAndDefaultsAreCutToTheBuffer) {
    char buffer[6];
    // Filling with '#' keeps a stray zero in the buffer from hiding a missing terminator.
    std::memset(buffer, '#', sizeof buffer);
    put("MAIN", "Exact", "12345");
    EXPECT_STREQ(ICQQueryPrfString(m_session.profile, "MAIN", "Exact", "", buffer, 6), "12345");
    put("MAIN", "Long", "123456789");
    // The size counts the terminating zero: 6 bytes hold five characters, so "123456789" ends
    // after '5'.
    EXPECT_STREQ(ICQQueryPrfString(m_session.profile, "MAIN", "Long", "", buffer, 6), "12345");
    EXPECT_STREQ(ICQQueryPrfString(m_session.profile, "MAIN", "None", "abcdefgh", buffer, 6),
                 "abcde");
    // the platform's string service stores a terminating zero; it is not part of the text
    put("MAIN", "Zero", std::string("0.29\0", 5));
    EXPECT_STREQ(ICQQueryPrfString(m_session.profile, "MAIN", "Zero", "", buffer, 6), "0.29");
    // size 1 leaves room for the zero only
    EXPECT_STREQ(ICQQueryPrfString(m_session.profile, "MAIN", "Exact", "", buffer, 1), "");
}

TEST_F(ProfileAccess, PerUserTextsLiveInTheUinApplication) {
    char buffer[32];
    EXPECT_STREQ(ICQSaveString(&m_session, "NICK", "Ana"), "Ana");
    EXPECT_EQ(get("12345", "NICK"), "Ana");  // no terminating zero stored
    EXPECT_STREQ(ICQLoadString(&m_session, "NICK", sizeof buffer, buffer, "Unknown"), "Ana");

    // an existing empty value is the empty text, not the default
    EXPECT_STREQ(ICQSaveString(&m_session, "NICK", nullptr), "");
    EXPECT_EQ(get("12345", "NICK"), "");
    EXPECT_STREQ(ICQLoadString(&m_session, "NICK", sizeof buffer, buffer, "Unknown"), "");
    // An absent key is what brings in the default, unlike the empty value just read.
    EXPECT_STREQ(ICQLoadString(&m_session, "Absent", sizeof buffer, buffer, "Unknown"), "Unknown");
}

TEST_F(ProfileAccess, UinApplicationNameIsSignedDecimal) {
    m_session.uin = 0;
    ICQSaveLong(&m_session, "SRVPort", 4000);
    EXPECT_EQ(get("0", "SRVPort"), "4000");
    // 0xFFFFFFFE read as a signed 32-bit number is -2, so the application is named "-2", not
    // "4294967294".
    m_session.uin = 0xFFFFFFFEu;
    ICQSaveString(&m_session, "NICK", "n");
    EXPECT_EQ(get("-2", "NICK"), "n");
}

TEST_F(ProfileAccess, NumbersReadBackAsThePartSays) {
    struct Case {
        const char* stored;  // null: absent
        int32_t expected;
    };
    // Absent and empty values give the default 77, but text without a number gives 0. Leading
    // spaces and a sign are accepted and reading stops at the first other character, so "  -12x"
    // is -12. 4294967295 is 2^32 - 1 and wraps to -1.
    const Case cases[] = {{nullptr, 77}, {"", 77},        {"abc", 0}, {"4000", 4000},
                          {"-1", -1},    {"  -12x", -12}, {"+5", 5},  {"4294967295", -1}};
    for (const Case& c : cases) {
        if (c.stored) {
            put("12345", "Num", c.stored);
        } else {
            store().deleteKey("12345", "Num");
        }
        EXPECT_EQ(ICQLoadLong(&m_session, "Num", 77), c.expected)
            << (c.stored ? c.stored : "absent");
    }
    EXPECT_EQ(ICQSaveLong(&m_session, "Num", -1), -1);
    EXPECT_EQ(get("12345", "Num"), "-1");
    char buffer[8];
    // Numbers are stored as decimal text, so the string call can read what ICQSaveLong wrote.
    EXPECT_STREQ(ICQLoadString(&m_session, "Num", sizeof buffer, buffer, ""), "-1");
}

TEST_F(ProfileAccess, ReservedSwitches) {
    EXPECT_EQ(ICQQueryReserved(&m_session, "ShowIP"), 0);
    put("ReservedKeys", "ShowIP", "3");
    EXPECT_EQ(ICQQueryReserved(&m_session, "ShowIP"), 3);
    EXPECT_EQ(ICQQueryReserved(nullptr, "ShowIP"), 0);
}

TEST_F(ProfileAccess, WithoutProfileReadsGiveDefaultsAndWritesNothing) {
    ICQSession bare;
    bare.uin = 12345;
    char buffer[16];
    // The save calls return their argument even when no profile takes it, so the result does not
    // prove that anything was stored.
    EXPECT_STREQ(ICQSaveString(&bare, "NICK", "x"), "x");
    EXPECT_EQ(ICQSaveLong(&bare, "N", 5), 5);
    EXPECT_STREQ(ICQLoadString(&bare, "NICK", sizeof buffer, buffer, "d"), "d");
    EXPECT_EQ(ICQLoadLong(&bare, "N", 9), 9);
    EXPECT_FALSE(get("12345", "NICK"));
    EXPECT_STREQ(ICQLoadString(nullptr, "NICK", sizeof buffer, buffer, "d"), "d");
    // A null buffer gives a null result, whatever its stated size.
    EXPECT_EQ(ICQQueryPrfString(0, nullptr, nullptr, nullptr, nullptr, 10), nullptr);
}

}  // namespace
