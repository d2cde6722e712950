// The code pages the user can choose from: the core's strings 6200 onwards,
// each "number.name", read until the first missing one.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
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

// The entries "number.name" from 6200 up to the first missing one.
std::vector<ListedCodepage> listedIn(const std::function<std::string(int)>& textOf) {
    std::vector<ListedCodepage> listed;
    for (int id = kFirstListed; id <= kLastListed; ++id) {
        const std::string text = textOf(id);
        if (text.empty())
            break;
        const size_t dot = text.find('.');
        if (dot == std::string::npos)
            continue;
        listed.push_back({std::atoi(text.c_str()), text.substr(dot + 1)});
    }
    return listed;
}

}  // namespace

const char* iconvName(int codepage) {
    return platform::iconvCodepageName(codepage);
}

std::vector<ListedCodepage> listedCodepages() {
    return listedIn([](int id) {
        const char* text = coreString(id);
        return text != nullptr ? std::string(text) : std::string();
    });
}

std::vector<ListedCodepage> shownCodepages() {
    return listedIn([](int id) {
        // a translation keeps the number before the full stop
        std::string text = translatedCoreString(id);
        const char* english = coreString(id);
        if (english != nullptr && std::atoi(text.c_str()) != std::atoi(english))
            text = english;
        return text;
    });
}

std::string codepageName(int codepage) {
    for (const ListedCodepage& entry : listedCodepages())
        if (entry.number == codepage)
            return entry.name;
    return std::to_string(codepage);
}

std::string shownCodepageName(int codepage) {
    for (const ListedCodepage& entry : shownCodepages())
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
