#include "telvo/codepage.h"

#include <gtest/gtest.h>
#include <string>

#include "../contacts/contactsfixture.h"
#include "platform/modules.h"
#include "telvo/wm.h"

namespace telvo::test {
namespace {

using codepage::Separators;
using codepage::translate;

std::string toUtf8(const std::string& text, int codepage,
                   Separators keep = Separators::TranslateAll) {
    return translate(text, codepage, ICQ_CODEPAGE_UTF8, keep);
}
std::string fromUtf8(const std::string& text, int codepage,
                     Separators keep = Separators::TranslateAll) {
    return translate(text, ICQ_CODEPAGE_UTF8, codepage, keep);
}

TEST(CodepageTest, WindowsTextsRoundTrip) {
    struct Case {
        int codepage;
        std::string remote;
        std::string local;
    };
    // Three pages spell the same Russian word with different bytes, so a mixed-up table shows. The
    // 1252 text is split after \xDF because the letter e would otherwise be read as part of the
    // hex escape.
    const Case cases[] = {
        {1251, "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xB8!", "Привет, Ёё!"},
        {1252,
         "Gr\xFC\xDF"
         "e \x80 caf\xE9 \x93ok\x94",
         "Grüße € café “ok”"},
        {866, "\x8F\xE0\xA8\xA2\xA5\xE2", "Привет"},
        {878, "\xF0\xD2\xC9\xD7\xC5\xD4", "Привет"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codepage);
        EXPECT_EQ(toUtf8(c.remote, c.codepage), c.local);
        EXPECT_EQ(fromUtf8(c.local, c.codepage), c.remote);
    }
}

TEST(CodepageTest, InvalidAndUnmappableBecomeSpaces) {
    // 0x81 has no character in 1252; a lone UTF-8 lead byte is no character
    EXPECT_EQ(toUtf8("a\x81z", 1252), "a z");
    // \xC3 lacks its second byte and gives one space while the z after it survives; the cut-off
    // pair \xE2\x82 at the end gives one space together.
    EXPECT_EQ(fromUtf8("a\xC3z\xE2\x82", 1251), "a z ");
    // a character the target lacks: one space, whatever its UTF-8 length
    EXPECT_EQ(fromUtf8("x€y😀z", 1251), "x\x88y z");
    // Six UTF-8 bytes, but two characters, hence two spaces.
    EXPECT_EQ(fromUtf8("日本", 1252), "  ");
}

TEST(CodepageTest, ControlBytesAndSeparatorsStayRaw) {
    EXPECT_EQ(toUtf8("\xE0\t\xE1\r\n\xE2", 1251), "а\tб\r\nв");
    // 0xFE is both the field separator and a letter in 1251, so the caller has to say which of
    // them to leave raw.
    EXPECT_EQ(toUtf8("\xE0\xFE\xE1\xFE\xE2", 1251, Separators::KeepAll), "а\xFEб\xFEв");
    // The first 0xFE becomes the letter, the last stays a separator.
    EXPECT_EQ(toUtf8("\xE0\xFE\xE1\xFE\xE2", 1251, Separators::KeepLast), "аюб\xFEв");
    EXPECT_EQ(toUtf8("\xE0\xFE", 1251, Separators::TranslateAll), "аю");
    // On the way back the raw separator and the letter both end up as 0xFE and can no longer be
    // told apart.
    EXPECT_EQ(fromUtf8("а\xFEю", 1251, Separators::KeepAll), "\xE0\xFE\xFE");
}

TEST(CodepageTest, EqualOrZeroPagesPassUnchanged) {
    // Not valid UTF-8, so a conversion attempt would alter it.
    const std::string bytes = "\xFF\x81 raw";
    EXPECT_EQ(translate(bytes, 1251, 1251, Separators::TranslateAll), bytes);
    EXPECT_EQ(translate(bytes, 0, 1208, Separators::TranslateAll), bytes);
    EXPECT_EQ(translate(bytes, 1252, 0, Separators::TranslateAll), bytes);
    EXPECT_STREQ(codepage::iconvName(1251), "CP1251");
    EXPECT_EQ(codepage::iconvName(4242), nullptr);
}

class ConvertCpgTest : public ContactsTest {};

TEST_F(ConvertCpgTest, ConvertsInPlaceWithinTheBufferSize) {
    m_session->remoteCodepage.store(1251);
    char text[16] = "\xCF\xF0\xE8\xE2\xE5\xF2";
    // Six letters need 12 bytes in UTF-8. A size of 8 leaves 7 beside the terminator, which holds
    // three letters, or 6 bytes.
    EXPECT_EQ(ICQConvertCpg(m_session, text, 8, 0), 6);  // cut to whole characters
    EXPECT_STREQ(text, "При");
    char full[32] = "\xCF\xF0\xE8";
    EXPECT_EQ(ICQConvertCpg(m_session, full, sizeof full, 0), 6);
    // The last argument is the direction: 0 converts to local text, 1 back to the remote page.
    EXPECT_EQ(ICQConvertCpg(m_session, full, sizeof full, 1), 3);
    EXPECT_STREQ(full, "\xCF\xF0\xE8");
    EXPECT_EQ(ICQConvertCpg(m_session, nullptr, 4, 0), -1);
}

TEST_F(ConvertCpgTest, SettingsChooseTheRemotePage) {
    setUserKey("cpg:Windows", "1250");
    setUserKey("cpg:Local", "850");
    codepage::loadCodepageSettings(m_session);
    EXPECT_EQ(m_session->remoteCodepage.load(), 1250u);
    EXPECT_EQ(m_session->localCodepage.load(), 1208u);  // local text is always UTF-8
    // UTF-8 is a choice like any other
    setUserKey("cpg:Windows", "1208");
    codepage::loadCodepageSettings(m_session);
    EXPECT_EQ(m_session->remoteCodepage.load(), 1208u);
    // none chosen: the user's language decides, not the UTF-8 of the locale
    setUserKey("cpg:Windows", "0");
    ::setenv("LANG", "ru_RU.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    codepage::loadCodepageSettings(m_session);
    EXPECT_EQ(m_session->remoteCodepage.load(), 1251u);
}

TEST_F(ConvertCpgTest, DcplusModuleTranslatesThrough866) {
    setUserKey("DCPLUS", "1");
    codepage::loadCodepageSettings(m_session);
    ASSERT_NE(m_session->recodeEntry.load(), nullptr) << "libdcplus.so beside the test";
    EXPECT_TRUE(m_window.received(UM_WARNING).empty());
    EXPECT_EQ(codepage::toLocal(m_session, "\xCF\xF0\xE8\xE2\xE5\xF2\t\xFE!", Separators::KeepAll),
              "Привет\t\xFE!");
    EXPECT_EQ(codepage::toRemote(m_session, "Ёж"), "\xA8\xE6");

    // switched off: the system service again, the module stays loaded
    setUserKey("DCPLUS", "0");
    // A different page proves the module is out of use: 0xE9 is é in 1252 but a Cyrillic letter in
    // 1251.
    setUserKey("cpg:Windows", "1252");
    codepage::loadCodepageSettings(m_session);
    EXPECT_EQ(m_session->recodeEntry.load(), nullptr);
    EXPECT_NE(m_session->codepageModule, nullptr);
    EXPECT_EQ(codepage::toLocal(m_session, "\xE9"), "é");
    codepage::unloadCodepageModule(m_session);
    EXPECT_EQ(m_session->codepageModule, nullptr);
}

TEST_F(ConvertCpgTest, MissingDcplusWarnsAndPassesTextsUnchanged) {
    platform::setModuleFolder(m_folder.string() + "/");  // no module there
    setUserKey("DCPLUS", "1");
    codepage::loadCodepageSettings(m_session);
    // The folder is not tied to a session, so it is put back at once for the tests that follow.
    platform::setModuleFolder("");
    EXPECT_EQ(m_session->recodeEntry.load(), nullptr);
    auto warnings = m_window.received(UM_WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].first, (572 << 16) | 13);
    EXPECT_STREQ(reinterpret_cast<const char*>(warnings[0].second), "START");
    // A conversion from 1251 would turn 0xCF into a letter, so equal bytes show that none took
    // place.
    EXPECT_EQ(codepage::toLocal(m_session, "\xCF\x81"), "\xCF\x81");
}

}  // namespace
}  // namespace telvo::test
