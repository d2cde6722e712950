#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace telvo::kit {

struct Country {
    std::string name;
    int32_t code = 0;
};

constexpr char kCountryFileName[] = "countries.ini";

// The countries of a country list file's text, in file order: lines after
// the "[country]" header (first nine characters, any case), each with a
// quoted name and a quoted code ("55" or "55!more"). Lines without a name
// and code, or with code 0, are skipped. Pure function over the bytes.
std::vector<Country> parseCountryList(std::string_view text);

// Where the country list is when "MAIN"/"CtryFile" is empty: the shipped
// file beside the program or the library, or in the installed share folder.
std::string defaultCountryFile(const std::string& programPath);

}  // namespace telvo::kit
