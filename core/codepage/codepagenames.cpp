// IBM code page numbers as the Locale list names them, and their iconv names.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/codepage/codepageinternal.h"
#include "telvo/codepage.h"

namespace telvo::codepage {

namespace {

// Maps code page numbers to iconv names and picks a default remote code page from the locale
// environment. Both lookups scan small constant tables, and the environment is read afresh on each
// call. An unlisted number gives a null pointer, which callers must expect, whereas a missing or
// unlisted territory still gives a usable 1252.
struct Name {
    int codepage;
    const char* iconv;
};

constexpr Name kNames[] = {
    {437, "CP437"},        {850, "CP850"},      {855, "CP855"},    {866, "CP866"},
    {878, "KOI8-R"},       {915, "ISO-8859-5"}, {1004, "IBM1004"}, {1025, "IBM1025"},
    {1208, "UTF-8"},       {1250, "CP1250"},    {1251, "CP1251"},  {1252, "CP1252"},
    {1283, "MACCYRILLIC"},
};

constexpr int kFallbackRemote = 1252;

struct CountryDefault {
    const char* territory;
    int codepage;
};

// Brazil (55), Russia (7) and Poland (48).
constexpr CountryDefault kCountryDefaults[] = {{"BR", 1004}, {"RU", 1251}, {"PL", 1250}};

// The territory of the user's locale: "pt_BR.UTF-8" gives "BR".
std::string localeTerritory() {
    // The first variable that is set and not empty decides, even without a territory: LC_ALL=C
    // beside LANG=ru_RU.UTF-8 gives an empty string and so 1252, not 1251.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value)
            continue;
        const char* underscore = std::strchr(value, '_');
        if (!underscore)
            return {};
        return std::string(underscore + 1, std::strcspn(underscore + 1, ".@"));
    }
    return {};
}

}  // namespace

const char* iconvName(int codepage) {
    for (const auto& name : kNames)
        if (name.codepage == codepage)
            return name.iconv;
    return nullptr;
}

int countryCodepage() {
    std::string territory = localeTerritory();
    for (const auto& entry : kCountryDefaults)
        if (territory == entry.territory)
            return entry.codepage;
    return kFallbackRemote;
}

}  // namespace telvo::codepage
