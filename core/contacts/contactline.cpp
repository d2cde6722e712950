#include "core/contacts/contactline.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "telvo/user.h"

namespace telvo::contacts {

const char kContactFileHeader[] =
    ";This is an automatically generated file.\n;It will be read and overwritten.\n;Do Not "
    "Edit!\n";

namespace {

// What a byte means to the splitting of a line.
enum : unsigned char { kPlain, kQuote, kComma, kLineEnd };
constexpr std::array<unsigned char, 256> kByteKinds = [] {
    std::array<unsigned char, 256> kinds{};
    for (int c = 0; c < 0x20; ++c) kinds[static_cast<size_t>(c)] = kLineEnd;
    kinds['"'] = kQuote;
    kinds[','] = kComma;
    return kinds;
}();

struct FlagLetter {
    uint32_t bit;
    char letter;
};

// Scanned in this order when writing.
constexpr FlagLetter kLetters[] = {
    {UF_WAITAUTH, 'w'},    {UF_KEPT, 'p'},        {UF_NOTICE, 'n'},     {UF_REFUSED, 'r'},
    {UF_IGNORE, 'i'},      {UF_AUTOOPEN, 'a'},    {UF_INCOMPLETE, 'R'}, {UF_NEEDAUTH, 'A'},
    {UF_HIDDEN, 'H'},      {UF_LOG, 'l'},         {UF_INVISIBLE, 'I'},  {UF_VISIBLE, 'V'},
    {UF_SCRIPTS, 'S'},     {UF_NOAWAYSHOW, 'm'},  {UF_NOAWAYSEND, 'o'}, {UF_HISTORY, 'h'},
    {UF_ACCEPTFILES, 'F'}, {UF_RESUMEFILES, 'f'},
};

// The value is held in 64 bits and checked after each digit, so it cannot wrap: "4294967295" is
// accepted, "4294967296" gives 0 and "12ab" gives 12.
uint32_t leadingUnsigned(std::string_view text) {
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > 0xFFFFFFFFull)
            return 0;  // not a UIN
    }
    return static_cast<uint32_t>(value);
}

// The magnitude may reach 0x80000000 so that "-2147483648" survives; without the minus the same
// digits fail the second check and give 0.
int32_t leadingSigned(std::string_view text) {
    bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.remove_prefix(1);
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > 0x80000000ll)
            return 0;
    }
    if (negative)
        value = -value;
    if (value > 0x7FFFFFFFll)
        return 0;
    return static_cast<int32_t>(value);
}

std::string cleanField(const std::string& text) {
    std::string out = text;
    // The parser knows no escape, so a quote inside a field would end it early. The unsigned cast
    // keeps bytes from 0x80 up, which a signed char would make negative and turn into spaces.
    for (char& c : out) {
        if (c == '"')
            c = '\'';
        else if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    }
    return out;
}

// A field's text between its separators, its quotes dropped: mostly a part of
// it as it stands, moved together only when a quote sits inside.
std::string_view fieldText(char* start, char* stop, size_t quotes) {
    size_t size = static_cast<size_t>(stop - start);
    if (quotes == 0)
        return {start, size};
    if (start[0] == '"' && (quotes == 1 || (quotes == 2 && size >= 2 && stop[-1] == '"')))
        return {start + 1, size - quotes};
    char* out = start;
    for (const char* at = start; at != stop; ++at)
        if (*at != '"')
            *out++ = *at;
    return {start, static_cast<size_t>(out - start)};
}

using Fields = std::array<std::string_view, kContactFields>;

// The length up to the first control character (a byte below 0x20), eight
// bytes at a time: a byte below 0x20 sets its high bit in the mask, and the
// lowest one set is always a true one.
size_t firstLineEnd(const char* line, size_t length) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t bytes;
        std::memcpy(&bytes, line + i, 8);
        uint64_t below = (bytes - 0x20 * kOnes) & ~bytes & 0x80 * kOnes;
        if (below != 0)
            return i + static_cast<size_t>(__builtin_ctzll(below)) / 8;
    }
    for (; i < length; ++i)
        if (static_cast<unsigned char>(line[i]) < 0x20)
            return i;
    return length;
}

// The usual line, as the program writes it: each field quoted whole or not at
// all, no quote inside one. False for any other; splitAnyLine reads those.
bool splitUsualLine(char* line, char* end, Fields& fields) {
    char* at = line;
    for (size_t field = 0; field < kContactFields; ++field) {
        if (at < end && *at == '"') {
            auto* close =
                static_cast<char*>(std::memchr(at + 1, '"', static_cast<size_t>(end - at - 1)));
            if (close == nullptr || (close + 1 != end && close[1] != ','))
                return false;
            fields[field] = {at + 1, static_cast<size_t>(close - at - 1)};
            at = close + 1;
        } else {
            char* stop = at;
            while (stop < end && *stop != ',' && *stop != '"') ++stop;
            if (stop < end && *stop == '"')
                return false;
            fields[field] = {at, static_cast<size_t>(stop - at)};
            at = stop;
        }
        if (at == end)
            return true;
        ++at;  // the comma
    }
    return true;
}

// Any line: fields end at commas outside double quotes, the quotes are
// dropped. line's end is its first control character.
void splitAnyLine(char* line, Fields& fields) {
    char* at = line;
    bool quoted = false;
    for (size_t field = 0;;) {
        char* start = at;
        size_t quotes = 0;
        unsigned char kind;
        for (;;) {
            while (kByteKinds[static_cast<unsigned char>(*at)] == kPlain) ++at;
            kind = kByteKinds[static_cast<unsigned char>(*at)];
            if (kind == kQuote) {
                quoted = !quoted;
                ++quotes;
            } else if (kind != kComma || !quoted) {
                break;
            }
            ++at;
        }
        fields[field] = fieldText(start, at, quotes);
        if (kind != kComma || ++field == kContactFields)
            break;
        ++at;
    }
}

}  // namespace

ContactFields parseContactFields(char* line, size_t length) {
    ContactFields result;
    if (length == 0 || line[0] == ';')
        return result;
    Fields fields;
    if (!splitUsualLine(line, line + firstLineEnd(line, length), fields)) {
        fields = {};
        splitAnyLine(line, fields);
    }
    result.uin = leadingUnsigned(fields[0]);
    if (result.uin == 0)
        return result;
    result.flags = flagsFromLetters(fields[3]);
    // "r" alone is a contact who refused: kept, but not on the server's list
    if (!(result.flags & (UF_WAITAUTH | UF_REFUSED)))
        result.flags |= UF_CONFIRMED;
    result.savedValue = leadingSigned(fields[4]);
    result.line = line;
    const std::string_view strings[] = {fields[1], fields[2], fields[5], fields[6], fields[7]};
    for (size_t i = 0; i < 5; ++i) {
        // a missing field is empty at the line's start
        result.offset[i] = strings[i].data() ? static_cast<uint32_t>(strings[i].data() - line) : 0;
        result.length[i] = static_cast<uint32_t>(strings[i].size());
    }
    return result;
}

ContactLine parseContactLine(std::string_view line) {
    std::string text(line);  // ends in its NUL, a line end
    ContactFields fields = parseContactFields(text.data(), text.size());
    ContactLine result;
    if (fields.uin == 0)
        return result;
    result.uin = fields.uin;
    result.flags = fields.flags;
    result.savedValue = fields.savedValue;
    result.nick = fields.string(0);
    result.email = fields.string(1);
    result.firstName = fields.string(2);
    result.lastName = fields.string(3);
    result.sound = fields.string(4);
    return result;
}

std::string flagLetters(uint32_t flags) {
    std::string letters;
    for (const auto& entry : kLetters)
        if (flags & entry.bit)
            letters += entry.letter;
    return letters;
}

uint32_t flagsFromLetters(std::string_view letters) {
    static constexpr std::array<uint32_t, 256> kBits = [] {
        std::array<uint32_t, 256> bits{};
        for (const auto& entry : kLetters)
            bits[static_cast<unsigned char>(entry.letter)] |= entry.bit;
        return bits;
    }();
    uint32_t flags = 0;
    for (char c : letters) flags |= kBits[static_cast<unsigned char>(c)];
    return flags;
}

std::string formatContactLine(uint32_t uin, const std::string& nick, const std::string& email,
                              uint32_t flags, int32_t savedValue, const std::string& firstName,
                              const std::string& lastName, const std::string& sound) {
    std::string line = std::to_string(uin);
    auto quoted = [&line](const std::string& text) {
        line += ",\"";
        line += text;
        line += '"';
    };
    // Uin 5 with nick Al and UF_WAITAUTH gives 5,"Al","","w","0","","","" when the rest is empty
    // or zero.
    quoted(cleanField(nick));
    quoted(cleanField(email));
    quoted(flagLetters(flags));
    quoted(std::to_string(savedValue));
    quoted(cleanField(firstName));
    quoted(cleanField(lastName));
    quoted(cleanField(sound));
    line += '\n';
    return line;
}

}  // namespace telvo::contacts
