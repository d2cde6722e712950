// One line of the contact file: parsing and formatting, no I/O.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace telvo::contacts {

constexpr int kContactFields = 8;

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
