// The code pages the user can choose from: the core's strings 6200 onwards,
// each "number.name", read until the first missing one.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/iconvtext.h"
#include "telvo/codepage.h"
#include "telvo/strings.h"

namespace telvo::codepage {

namespace {

constexpr int kFirstListed = 6200;
constexpr int kLastListed = 6224;

struct Alias {
    const char* name;
    int codepage;
};

// Charset names people and other programs use for the listed pages.
constexpr Alias kAliases[] = {
    {"utf-8", 1208},      {"utf8", 1208},      {"shift-jis", 943}, {"shift_jis", 943},
    {"sjis", 943},        {"gbk", 1386},       {"gb2312", 1386},   {"big5", 950},
    {"euc-kr", 949},      {"koi8-r", 878},     {"koi8r", 878},     {"latin1", 1004},
    {"iso-8859-1", 1004}, {"iso-8859-5", 915}, {"ascii", 437},     {"us-ascii", 437},
};

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "1251" for "1251", "cp1251" and "windows-1251"; -1 otherwise.
int numberIn(const std::string& text) {
    std::string digits = text;
    for (const char* prefix : {"windows-", "cp", "ibm-", "ibm"})
        if (digits.rfind(prefix, 0) == 0) {
            digits = digits.substr(std::char_traits<char>::length(prefix));
            break;
        }
    if (digits.empty() || digits.size() > 6 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::atoi(digits.c_str());
}

}  // namespace

const char* iconvName(int codepage) {
    return platform::iconvCodepageName(codepage);
}

std::vector<ListedCodepage> listedCodepages() {
    std::vector<ListedCodepage> listed;
    for (int id = kFirstListed; id <= kLastListed; ++id) {
        const char* text = coreString(id);
        if (!text)
            break;
        const char* dot =
            std::char_traits<char>::find(text, std::char_traits<char>::length(text), '.');
        if (!dot)
            continue;
        listed.push_back({std::atoi(text), std::string(dot + 1)});
    }
    return listed;
}

std::string codepageName(int codepage) {
    for (const ListedCodepage& entry : listedCodepages())
        if (entry.number == codepage)
            return entry.name;
    return std::to_string(codepage);
}

int parseCodepage(std::string_view text) {
    std::string wanted = lower(text);
    if (wanted.empty())
        return -1;
    int number = numberIn(wanted);
    if (number >= 0)
        return number == 0 || platform::isKnownCodepage(number) ? number : -1;
    for (const Alias& alias : kAliases)
        if (wanted == alias.name)
            return alias.codepage;
    for (const ListedCodepage& entry : listedCodepages())
        if (lower(entry.name) == wanted)
            return entry.number;
    return -1;
}

}  // namespace telvo::codepage
