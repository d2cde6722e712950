// Per-contact code pages, detection of what arrives, the checks before
// sending and the account's default from the user's language.
#include <gtest/gtest.h>
#include <string>

#include "../contacts/contactsfixture.h"
#include "telvo/codepage.h"
#include "telvo/contacts.h"
#include "telvo/kit.h"
#include "tests/support/localescope.h"

namespace telvo::test {
namespace {

using codepage::Separators;

using support::LocaleScope;

TEST(DefaultCodepageTest, TheLanguageChoosesNotTheUtf8OfTheLocale) {
    const struct {
        const char* lang;
        int codepage;
    } cases[] =
        {
            {"ru_RU.UTF-8", 1251}, {"uk_UA.UTF-8", 1251}, {"sr_RS.UTF-8", 1251},
            {"sr_RS@latin", 1250}, {"cs_CZ.UTF-8", 1250}, {"pl_PL.UTF-8", 1250},
            {"de_DE.UTF-8", 1252}, {"en_US.UTF-8", 1252}, {"el_GR.UTF-8", 1253},
            {"tr_TR.UTF-8", 1254}, {"he_IL.UTF-8", 1255}, {"ar_EG.UTF-8", 1256},
            {"lt_LT.UTF-8", 1257}, {"ja_JP.UTF-8", 943},  {"zh_CN.UTF-8", 1386},
            {"zh_TW.UTF-8", 950},  {"ko_KR.UTF-8", 949},  {"C.UTF-8", 1252},
            {"xx_BR.UTF-8", 1004},  // an unlisted language: the country's default
            {"xx_YY.UTF-8", 1252},
        };
    for (const auto& c : cases) {
        LocaleScope scope(c.lang);
        EXPECT_EQ(codepage::defaultCodepage().codepage, c.codepage) << c.lang;
    }
    LocaleScope scope("cs_CZ.UTF-8");
    EXPECT_EQ(codepage::choiceReason(codepage::defaultCodepage()), "From your language (cs_CZ)");
}

TEST(SendCheckTest, NamesTheMissingCharactersAndTheCodePagesThatCarryThem) {
    EXPECT_EQ(codepage::unsendableMessage("Ärger привет", 1252),
              "cannot be sent in 1252: п р и в е т");
    EXPECT_EQ(codepage::unsendableMessage("Ärger привет", 1208), "");
    EXPECT_EQ(codepage::unsendableMessage("Grüße € – “ok”", 1252), "");
    // once each, in order; tabs and line breaks always go
    EXPECT_EQ(codepage::joinCharacters(codepage::unsendable("ыы\tы\nж€", 1250)), "ы ж");
    std::vector<int> carrying = codepage::codepagesCarrying("привет");
    for (int expected : {1251, 866, 878, 915, 1208})
        EXPECT_NE(std::find(carrying.begin(), carrying.end(), expected), carrying.end())
            << expected;
    EXPECT_EQ(std::find(carrying.begin(), carrying.end(), 1252), carrying.end());
    EXPECT_EQ(codepage::codepagesCarrying("ελληνικά עברית"), std::vector<int>{1208});
}

TEST(SendCheckTest, CodePagesByNumberOrName) {
    const struct {
        const char* text;
        int codepage;
    } cases[] = {{"1251", 1251},  {"windows-1250", 1250},   {"CP1252", 1252},
                 {"KOI8-R", 878}, {"utf-8", 1208},          {"Shift-JIS", 943},
                 {"big5", 950},   {"Western (1252)", 1252}, {"0", 0},
                 {"4242", -1},    {"klingon", -1},          {"", -1}};
    for (const auto& c : cases) EXPECT_EQ(codepage::parseCodepage(c.text), c.codepage) << c.text;
    EXPECT_EQ(codepage::codepageName(1253), "Greek (1253)");
    EXPECT_EQ(codepage::codepageName(4242), "4242");
}

TEST(DetectionTest, AsciiUtf8AndLongEnoughTextsOnly) {
    const std::string russian1251 =
        "\xcf\xf0\xe8\xe2\xe5\xf2, \xea\xe0\xea \xe4\xe5\xeb\xe0? \xdf \xe7\xe0\xe2\xf2\xf0\xe0 "
        "\xef\xf0\xe8\xe5\xe4\xf3 \xea \xf2\xe5\xe1\xe5 \xe2\xe5\xf7\xe5\xf0\xee\xec.";
    EXPECT_EQ(codepage::detectCodepage("plain words"), 0);
    EXPECT_EQ(codepage::detectCodepage("Ärger привет"), 1208);
    EXPECT_EQ(codepage::detectCodepage(russian1251), 1251);
    EXPECT_EQ(codepage::detectCodepage("\xcf\xf0\xe8"), 0);  // too few bytes to trust
    // fields are judged without their separators
    EXPECT_EQ(codepage::detectCodepage("caf\xc3\xa9\xFEname", Separators::KeepAll), 1208);
}

class ContactCodepageTest : public ContactsTest {};

TEST_F(ContactCodepageTest, OwnCodePageWinsAndDetectionRemembersAfterThreeInARow) {
    m_session->remoteCodepage.store(1252);
    add(2001, "anna");
    const std::string koi8 =
        "\xf0\xd2\xc9\xd7\xc5\xd4, \xcb\xc1\xcb \xc4\xc5\xcc\xc1? \xf1 \xda\xc1\xd7\xd4\xd2\xc1 "
        "\xd0\xd2\xc9\xc5\xc4\xd5 \xcb \xd4\xc5\xc2\xc5 \xd7\xc5\xde\xc5\xd2\xcf\xcd.";
    int own = -1;
    EXPECT_EQ(ICQQueryUserCodepage(m_session, 2001, &own), 1252);
    EXPECT_EQ(own, 0);
    for (int i = 0; i < codepage::kDetectStreak; ++i) {
        codepage::Decoded decoded = codepage::decodeFrom(m_session, 2001, koi8);
        EXPECT_EQ(decoded.codepage, 878);
        EXPECT_EQ(decoded.text.rfind("Привет, как дела?", 0), 0u) << decoded.text;
        EXPECT_EQ(ICQQueryUserCodepage(m_session, 2001, &own), i + 1 < 3 ? 1252 : 878);
    }
    EXPECT_EQ(own, 1);
    // its own code page now: short texts too, and what goes back
    EXPECT_EQ(codepage::decodeFrom(m_session, 2001, "\xc4\xc1").text, "да");
    EXPECT_EQ(codepage::encodeFor(m_session, 2001, "да"), "\xc4\xc1");
    EXPECT_EQ(codepage::unsendableFor(m_session, 2001, "да", -1), "");
    EXPECT_EQ(codepage::unsendableFor(m_session, 2001, "€", -1), "cannot be sent in 878: €");

    // chosen by the user, then back to the account's
    EXPECT_EQ(ICQSetUserCodepage(m_session, 2001, 1251), 1);
    EXPECT_EQ(codepage::decodeFrom(m_session, 2001, "\xe4\xe0").text, "да");
    // a newer client of the contact's writes UTF-8: that reads right too
    EXPECT_EQ(codepage::decodeFrom(m_session, 2001, "Ёжик").text, "Ёжик");
    EXPECT_EQ(ICQSetUserCodepage(m_session, 2001, 4242), 0);
    EXPECT_EQ(ICQSetUserCodepage(m_session, 3003, 1251), 0);  // not a contact
    EXPECT_EQ(ICQSetUserCodepage(m_session, 2001, -1), 1);
    EXPECT_EQ(ICQQueryUserCodepage(m_session, 2001, &own), 1252);
    EXPECT_EQ(own, 0);
}

TEST_F(ContactCodepageTest, AnotherCodePageBreaksTheStreakAndStrangersLeaveNoTrace) {
    m_session->remoteCodepage.store(1252);
    add(2001, "anna");
    const std::string koi8 =
        "\xf0\xd2\xc9\xd7\xc5\xd4, \xcb\xc1\xcb \xc4\xc5\xcc\xc1? \xf1 \xda\xc1\xd7\xd4\xd2\xc1 "
        "\xd0\xd2\xc9\xc5\xc4\xd5 \xcb \xd4\xc5\xc2\xc5 \xd7\xc5\xde\xc5\xd2\xcf\xcd.";
    for (const std::string& text : {std::string("это первое"), std::string("это второе"), koi8,
                                    std::string("just ascii"), std::string("это третье")})
        codepage::decodeFrom(m_session, 2001, text);
    int own = -1;
    EXPECT_EQ(ICQQueryUserCodepage(m_session, 2001, &own), 1252);
    EXPECT_EQ(own, 0);
    codepage::Decoded stranger = codepage::decodeFrom(m_session, 9999, "\xc4rger");
    EXPECT_EQ(stranger.codepage, 1252);
    EXPECT_EQ(stranger.text, "Ärger");
}

}  // namespace
}  // namespace telvo::test
