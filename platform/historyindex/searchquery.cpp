/*
 * Splits a query into terms and turns each into text that FTS5 takes as a string. parseSearchQuery
 * cuts at white space and quotes and hands every piece to addTerm, which drops those without a
 * word character and decides by script whether the term is matched as a substring. The search
 * relies on that flag, and on codePointCount, to pick the way it looks a term up. No state is kept
 * between calls.
 */
#include "platform/historyindex/searchquery.h"

#include <cstdint>

namespace telvo::platform {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Bytes of multi-byte UTF-8 count as letters: the tokenizer decides for them.
bool hasWordCharacter(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return true;
    return false;
}

// Decodes one code point at i (advancing i); invalid bytes decode as themselves.
uint32_t nextCodePoint(std::string_view text, size_t& i) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // A stray continuation byte or a sequence cut off by the end of the text yields the byte
    // itself, below 0x100 and so outside the ranges of isUnspaced. i still advances, so callers'
    // loops end.
    if (lead < 0xC0 || i + extra >= text.size()) {
        ++i;
        return lead;
    }
    // For 中 (E4 B8 AD) extra is 2: the lead gives 4, then 0x138, then 0x4E2D, which is Han.
    uint32_t value = lead & (0x3F >> extra);
    for (size_t k = 1; k <= extra; ++k)
        value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += extra + 1;
    return value;
}

bool isUnspaced(uint32_t c) {
    return (c >= 0x0E00 && c <= 0x0E7F) ||  // Thai
           (c >= 0x3040 && c <= 0x30FF) ||  // hiragana, katakana
           (c >= 0x3400 && c <= 0x4DBF) ||  // Han extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||  // Han
           (c >= 0xAC00 && c <= 0xD7AF) ||  // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||  // Han compatibility
           (c >= 0xFF66 && c <= 0xFF9F) ||  // half-width katakana
           (c >= 0x20000 && c <= 0x3FFFF);  // Han extensions B and on
}

void addTerm(std::vector<SearchTerm>& terms, SearchTerm::Kind kind, std::string text) {
    if (!hasWordCharacter(text))
        return;
    SearchTerm term;
    term.kind = kind;
    // Must come before the move, which leaves text unspecified.
    term.substring = hasUnspacedScript(text);
    term.text = std::move(text);
    terms.push_back(std::move(term));
}

}  // namespace

bool hasUnspacedScript(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        if (isUnspaced(nextCodePoint(text, i)))
            return true;
    }
    return false;
}

size_t codePointCount(std::string_view text) {
    size_t count = 0;
    // Counts the bytes that start a character, so 東京 is 2 although it takes 6 bytes.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

std::vector<SearchTerm> parseSearchQuery(std::string_view query) {
    std::vector<SearchTerm> terms;
    size_t i = 0;
    while (i < query.size()) {
        if (isSpace(query[i])) {
            ++i;
            continue;
        }
        if (query[i] == '"') {
            size_t end = query.find('"', i + 1);
            // An unclosed quote runs to the end of the query.
            if (end == std::string_view::npos)
                end = query.size();
            addTerm(terms, SearchTerm::Kind::Phrase, std::string(query.substr(i + 1, end - i - 1)));
            i = end + 1;
            continue;
        }
        size_t end = i;
        while (end < query.size() && !isSpace(query[end]) && query[end] != '"') ++end;
        std::string word(query.substr(i, end - i));
        SearchTerm::Kind kind = SearchTerm::Kind::Word;
        // A lone '*' stays a word and "**" is stripped to nothing; addTerm drops both.
        if (word.size() > 1 && word.back() == '*') {
            kind = SearchTerm::Kind::Prefix;
            while (!word.empty() && word.back() == '*') word.pop_back();
        }
        addTerm(terms, kind, std::move(word));
        i = end;
    }
    return terms;
}

std::string fts5Quoted(const SearchTerm& term) {
    std::string out = "\"";
    for (char c : term.text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    if (term.kind == SearchTerm::Kind::Prefix)
        out += '*';
    return out;
}

}  // namespace telvo::platform
