// The account's code page when the profile names none: from the user's
// language, then the country, else Western.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/codepage/codepageinternal.h"
#include "platform/iconvtext.h"
#include "telvo/codepage.h"
#include "telvo/kit.h"
#include "telvo/session.h"
#include "telvo/strings.h"

namespace telvo::codepage {

namespace {

constexpr int kWestern = 1252;
constexpr int kReasonProfile = 6231;
constexpr int kReasonLanguage = 6232;
constexpr int kReasonCountry = 6233;
constexpr int kReasonNoRule = 6234;

struct Rule {
    const char* name;  // language, "language@modifier" or "language_TERRITORY"
    int codepage;
};

// What peers writing in these languages sent; the most specific rule first.
constexpr Rule kLanguages[] = {
    {"sr@latin", 1250}, {"zh_TW", 950}, {"zh_HK", 950}, {"zh_MO", 950}, {"zh", 1386}, {"ru", 1251},
    {"uk", 1251},       {"be", 1251},   {"bg", 1251},   {"sr", 1251},   {"mk", 1251}, {"cs", 1250},
    {"pl", 1250},       {"hu", 1250},   {"sk", 1250},   {"sl", 1250},   {"hr", 1250}, {"bs", 1250},
    {"ro", 1250},       {"el", 1253},   {"tr", 1254},   {"az", 1254},   {"he", 1255}, {"iw", 1255},
    {"yi", 1255},       {"ar", 1256},   {"fa", 1256},   {"ur", 1256},   {"lt", 1257}, {"lv", 1257},
    {"et", 1257},       {"ja", 943},    {"ko", 949},    {"en", 1252},   {"de", 1252}, {"fr", 1252},
    {"es", 1252},       {"it", 1252},   {"pt", 1252},   {"nl", 1252},   {"da", 1252}, {"sv", 1252},
    {"nb", 1252},       {"nn", 1252},   {"no", 1252},   {"fi", 1252},   {"is", 1252}, {"ga", 1252},
    {"ca", 1252},       {"eu", 1252},   {"gl", 1252},   {"af", 1252},   {"lb", 1252}, {"oc", 1252},
    {"fy", 1252},
};

// Countries whose users mostly wrote in one code page: Brazil, Russia, Poland.
constexpr Rule kCountries[] = {{"BR", 1004}, {"RU", 1251}, {"PL", 1250}};

struct LocaleName {
    std::string language, territory, modifier;
};

// "sr_RS.UTF-8@latin" gives sr, RS, latin; empty for C and POSIX.
LocaleName userLocale() {
    std::string value;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* text = std::getenv(variable);
        if (text && *text) {
            value = text;
            break;
        }
    }
    if (value.empty() || value == "C" || value == "POSIX" || value.rfind("C.", 0) == 0) {
        const char* languages = std::getenv("LANGUAGE");
        value = languages ? std::string(languages, std::strcspn(languages, ":")) : std::string();
    }
    LocaleName name;
    size_t at = value.find('@');
    if (at != std::string::npos) {
        name.modifier = value.substr(at + 1);
        value.resize(at);
    }
    value.resize(std::min(value.size(), value.find('.')));
    at = value.find('_');
    name.language = value.substr(0, at);
    if (at != std::string::npos)
        name.territory = value.substr(at + 1);
    if (name.language == "C" || name.language == "POSIX")
        name.language.clear();
    return name;
}

}  // namespace

DefaultChoice defaultCodepage() {
    LocaleName locale = userLocale();
    std::string full = locale.language + (locale.territory.empty() ? "" : "_" + locale.territory);
    for (const Rule& rule : kLanguages) {
        std::string_view name = rule.name;
        bool matches =
            name == locale.language ||
            (!locale.territory.empty() && name == locale.language + "_" + locale.territory) ||
            (!locale.modifier.empty() && name == locale.language + "@" + locale.modifier);
        if (matches)
            return {rule.codepage, kReasonLanguage, full};
    }
    for (const Rule& rule : kCountries)
        if (locale.territory == rule.name)
            return {rule.codepage, kReasonCountry, locale.territory};
    return {kWestern, kReasonNoRule, full.empty() ? std::string("C") : full};
}

DefaultChoice accountChoice(ICQSession* session) {
    int32_t wanted = session ? ICQLoadLong(session, "cpg:Windows", 0) : 0;
    if (wanted != 0 && platform::isKnownCodepage(wanted))
        return {wanted, kReasonProfile, {}};
    return defaultCodepage();
}

std::string choiceReason(const DefaultChoice& choice) {
    // shown on the Locale page, in the interface language
    std::string text = translatedCoreString(choice.reason);
    if (text.empty())
        return {};
    size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, choice.detail);
    return text;
}

}  // namespace telvo::codepage
