#include "core/contacts/contactline.h"

#include <array>

#include "telvo/user.h"

namespace telvo::contacts {

const char kContactFileHeader[] =
    ";This is an automatically generated file.\n;It will be read and overwritten.\n;Do Not "
    "Edit!\n";

namespace {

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
    for (char& c : out) {
        if (c == '"')
            c = '\'';
        else if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    }
    return out;
}

}  // namespace

ContactLine parseContactLine(std::string_view line) {
    ContactLine result;
    for (size_t i = 0; i < line.size(); ++i) {
        if (static_cast<unsigned char>(line[i]) < 0x20) {
            line = line.substr(0, i);
            break;
        }
    }
    if (line.empty() || line[0] == ';')
        return result;

    std::array<std::string, kContactFields> fields;
    size_t field = 0;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            if (++field == kContactFields)
                break;
        } else {
            fields[field] += c;
        }
    }
    result.uin = leadingUnsigned(fields[0]);
    result.nick = std::move(fields[1]);
    result.email = std::move(fields[2]);
    result.flags = flagsFromLetters(fields[3]);
    // "r" alone is a contact who refused: kept, but not on the server's list
    if (!(result.flags & (UF_WAITAUTH | UF_REFUSED)))
        result.flags |= UF_CONFIRMED;
    result.savedValue = leadingSigned(fields[4]);
    result.firstName = std::move(fields[5]);
    result.lastName = std::move(fields[6]);
    result.sound = std::move(fields[7]);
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
    uint32_t flags = 0;
    for (char c : letters)
        for (const auto& entry : kLetters)
            if (entry.letter == c)
                flags |= entry.bit;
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
