// The remote code page a user's country suggests, and the iconv names.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/codepage/codepageinternal.h"
#include "platform/iconvtext.h"
#include "telvo/codepage.h"

namespace telvo::codepage {

namespace {

constexpr int kFallbackRemote = 1252;

struct CountryDefault {
    const char* territory;
    int codepage;
};

// Brazil (55), Russia (7) and Poland (48).
constexpr CountryDefault kCountryDefaults[] = {{"BR", 1004}, {"RU", 1251}, {"PL", 1250}};

// The territory of the user's locale: "pt_BR.UTF-8" gives "BR".
std::string localeTerritory() {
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
    return platform::iconvCodepageName(codepage);
}

int countryCodepage() {
    std::string territory = localeTerritory();
    for (const auto& entry : kCountryDefaults)
        if (territory == entry.territory)
            return entry.codepage;
    return kFallbackRemote;
}

}  // namespace telvo::codepage
