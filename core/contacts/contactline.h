// One line of the contact file: parsing and formatting, no I/O.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace telvo::contacts {

constexpr int kContactFields = 8;
// Longer lines are cut here and their tail dropped, never read as a line.
constexpr size_t kMaxContactLine = 65535;

struct ContactLine {
    uint32_t uin = 0;  // 0: not a contact line (comment, empty, bad number)
    std::string nick;
    std::string email;
    uint32_t flags = 0;  // from the letters; 0x1 added when 0x8 is not set
    int32_t savedValue = 0;
    std::string firstName;
    std::string lastName;
    std::string sound;
};

// Parses one line (without its line end). Cut at the first control character;
// ';' starts a comment; fields end at commas outside double quotes, the quotes
// are dropped and missing fields are empty; numbers are their leading digits.
ContactLine parseContactLine(std::string_view line);

// A contact line's fields, its strings kept as places in the text it was
// parsed from: what a load copies into records, with no string of its own.
struct ContactFields {
    const char* line = nullptr;
    uint32_t uin = 0;  // 0: not a contact line
    uint32_t flags = 0;
    int32_t savedValue = 0;
    std::array<uint32_t, 5> offset{};  // nick, e-mail, first name, last name, sound
    std::array<uint32_t, 5> length{};

    std::string_view string(size_t i) const { return {line + offset[i], length[i]}; }
};

// parseContactLine in place: the quotes are dropped by moving the text within
// the line, and the strings point into it. line[length] must be a line end
// (a byte below 0x20), so the reading needs no other bound.
ContactFields parseContactFields(char* line, size_t length);

// The letters of the saved flags, in table order.
std::string flagLetters(uint32_t flags);
// Flags of a letters field; unknown letters are ignored.
uint32_t flagsFromLetters(std::string_view letters);

// One line with its "\n". A double quote inside a string is written as a single
// quote and a control character as a space, so the line keeps its eight fields.
std::string formatContactLine(uint32_t uin, const std::string& nick, const std::string& email,
                              uint32_t flags, int32_t savedValue, const std::string& firstName,
                              const std::string& lastName, const std::string& sound);

extern const char kContactFileHeader[];

}  // namespace telvo::contacts
