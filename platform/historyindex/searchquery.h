// The small query language of history search: words in any order, a word
// ending in '*' as a prefix, a double-quoted phrase. Nothing else is syntax.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace telvo::platform {

struct SearchTerm {
    enum class Kind { Word, Prefix, Phrase };
    Kind kind = Kind::Word;
    std::string text;  // without the quotes or the '*'
    // Holds characters of a script written without spaces (Han, kana,
    // Hangul, Thai): matched as a substring of the text.
    bool substring = false;
};

// The terms of a query; terms without a letter or digit are dropped.
std::vector<SearchTerm> parseSearchQuery(std::string_view query);

// True when the UTF-8 text holds a character of a script without spaces.
bool hasUnspacedScript(std::string_view text);
// Number of code points of valid UTF-8 text.
size_t codePointCount(std::string_view text);

// One term as an FTS5 string: always double-quoted with quotes doubled inside,
// so the user's text is data; a prefix gets its '*' outside the quotes.
std::string fts5Quoted(const SearchTerm& term);

}  // namespace telvo::platform
