// The language chosen from the setting and the locale, and what installing
// it changes: the id tables of every library, call-site texts, Qt's own
// buttons and the plural forms.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <string>

#include <QApplication>

#include "gui/standardbuttons.h"
#include "platform/translations.h"
#include "telvo/chatwin.h"
#include "telvo/dialogs.h"
#include "telvo/kit.h"
#include "telvo/strings.h"
#include "tools/countrylist.h"

namespace {

using telvo::platform::chooseLanguage;
using telvo::platform::installTranslations;

struct Choice {
    const char* setting;
    std::map<std::string, std::string> environment;
    const char* expected;
};

TEST(Language, SettingThenLanguageListThenTheLocaleVariables) {
    const Choice cases[] = {
        {"system", {{"LANG", "de_DE.UTF-8"}}, "de"},
        {"system", {{"LANG", "ru_RU.UTF-8"}}, "ru"},
        {"system", {}, "en"},
        {"system", {{"LANG", "C"}}, "en"},
        {"system", {{"LANG", "fr_FR.UTF-8"}}, "en"},
        {"system", {{"LC_ALL", "ru_RU.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "ru"},
        {"system", {{"LC_MESSAGES", "de_AT@euro"}, {"LANG", "ru_RU.UTF-8"}}, "de"},
        // the first variable that is set decides, even for a language not shipped
        {"system", {{"LC_ALL", "fr_FR.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "en"},
        // LANGUAGE lists preferences: the first shipped one wins, none leaves it to the locale
        {"system", {{"LANGUAGE", "fr:ru:de"}, {"LANG", "de_DE.UTF-8"}}, "ru"},
        {"system", {{"LANGUAGE", "fr:it"}, {"LANG", "de_DE.UTF-8"}}, "de"},
        {"de", {{"LANG", "ru_RU.UTF-8"}}, "de"},
        {"RU", {}, "ru"},
        {"en", {{"LANGUAGE", "de"}}, "en"},
        {"klingon", {{"LANG", "ru_RU.UTF-8"}}, "ru"},
    };
    for (const Choice& c : cases) {
        auto environment = [&c](const char* name) {
            auto it = c.environment.find(name);
            return it != c.environment.end() ? it->second : std::string();
        };
        EXPECT_EQ(chooseLanguage(c.setting, environment).toStdString(), c.expected)
            << "setting " << c.setting;
    }
}

std::string core(int id) {
    char text[256];
    ICQLoadMsg(nullptr, id, sizeof text, text);
    return text;
}

std::string kit(int id) {
    char text[256];
    ICQLoadKitString(id, sizeof text, text);
    return text;
}

std::string chat(int id) {
    char text[256];
    ICQLoadChatString(id, sizeof text, text);
    return text;
}

struct Expected {
    const char* language;
    std::string readNext, away, close, fileExists, cancel, one, few, many;
};

class Installed : public ::testing::TestWithParam<Expected> {
  protected:
    void TearDown() override { installTranslations("en"); }
};

TEST_P(Installed, EveryTableAndQtItselfSpeakTheLanguage) {
    const Expected& e = GetParam();
    ASSERT_TRUE(installTranslations(e.language));
    EXPECT_EQ(core(107), e.readNext);
    EXPECT_EQ(kit(7605), e.away);
    EXPECT_EQ(telvo::dialogs::moduleString(ICQ_MODULE_DIALOGS, 4130), e.close);
    EXPECT_EQ(chat(9102), e.fileExists);
    EXPECT_EQ(telvo::gui::standardButtonText(QDialogButtonBox::Cancel).remove('&').toStdString(),
              e.cancel);
    auto unread = [](int n) {
        return QCoreApplication::translate("UnreadIndicator", "%n unread message(s) from %1", "", n)
            .arg("ann")
            .toStdString();
    };
    EXPECT_EQ(unread(1), e.one);
    EXPECT_EQ(unread(3), e.few);
    EXPECT_EQ(unread(5), e.many);
    EXPECT_EQ(core(4999), "");  // an id without a text stays empty in every language
}

INSTANTIATE_TEST_SUITE_P(
    Languages, Installed,
    ::testing::Values(Expected{"en", "Read Next", "Away", "Close", "File already exists", "Cancel",
                               "1 unread message from ann", "3 unread messages from ann",
                               "5 unread messages from ann"},
                      Expected{"de", "Nächste lesen", "Abwesend", "Schließen",
                               "Datei existiert bereits", "Abbrechen",
                               "1 ungelesene Nachricht von ann", "3 ungelesene Nachrichten von ann",
                               "5 ungelesene Nachrichten von ann"},
                      Expected{"ru", "Следующее", "Отошёл", "Закрыть", "Файл уже существует",
                               "Отмена", "1 непрочитанное сообщение от ann",
                               "3 непрочитанных сообщения от ann",
                               "5 непрочитанных сообщений от ann"}),
    [](const auto& info) { return std::string(info.param.language); });

// The user details' country list comes in the language, with the English list's codes.
TEST(Language, TheCountryListFollowsTheLanguage) {
    auto read = [] {
        const std::string path = telvo::kit::defaultCountryFile("");
        std::ifstream in(path);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        return std::pair{std::filesystem::path(path).filename().string(),
                         telvo::kit::parseCountryList(text)};
    };
    ASSERT_TRUE(installTranslations("en"));
    const auto [englishFile, english] = read();
    ASSERT_EQ(englishFile, "countries.ini");
    ASSERT_GT(english.size(), 150u);
    const struct {
        const char* language;
        const char* file;
        const char* germany;  // code 49
    } cases[] = {{"de", "countries.de.ini", "Deutschland"}, {"ru", "countries.ru.ini", "Германия"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(installTranslations(c.language));
        const auto [file, local] = read();
        EXPECT_EQ(file, c.file);
        ASSERT_EQ(local.size(), english.size()) << c.language;
        for (size_t i = 0; i < local.size(); ++i) {
            EXPECT_EQ(local[i].code, english[i].code) << c.language << " line " << i;
            if (local[i].code == 49) {
                EXPECT_EQ(local[i].name, c.germany);
            }
        }
    }
    installTranslations("en");
}

TEST(Language, ATranslationIsCutAtACharacterBoundary) {
    ASSERT_TRUE(installTranslations("ru"));
    char text[6];  // "Следующее" is two bytes a letter: five bytes hold two letters
    EXPECT_EQ(ICQLoadMsg(nullptr, 107, sizeof text, text), 4);
    EXPECT_EQ(std::string(text), "Сл");
    installTranslations("en");
}

TEST(Language, AMissingCatalogueLeavesEnglish) {
    ASSERT_TRUE(installTranslations("ru"));
    EXPECT_FALSE(installTranslations("de", "/nonexistent"));
    EXPECT_EQ(core(107), "Read Next");
    // Qt's own texts do not stay behind in the language that was there before
    EXPECT_EQ(telvo::gui::standardButtonText(QDialogButtonBox::Cancel).remove('&').toStdString(),
              "Cancel");
    installTranslations("en");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
