/*
 * Expands percent codes in a script's text with values from a ScriptContext. substitute walks the
 * text, asks codeValue what a letter stands for and sends the value through neutralize, so the
 * characters in kShellSpecial can reach the result only from the script itself. Case matters: %N
 * is the own nick, %n the contact's.
 */
#include <cctype>
#include <cstring>

#include <arpa/inet.h>

#include "telvo/scripts.h"

namespace telvo::scripts {

namespace {

// Characters /bin/sh gives a meaning, besides control characters.
constexpr const char* kShellSpecial = "|&;<>()$\"'*?[]{}~#!`\\^";

std::string dotted(uint32_t networkAddress) {
    in_addr address{};
    // The address is already in network byte order, so it is stored without a swap.
    address.s_addr = networkAddress;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// What one code inserts; values from others are neutralized by the caller.
// nullopt-like: false when the letter is unknown (nothing inserted).
bool codeValue(char code, const ScriptContext& c, std::string& value) {
    switch (code) {
        case 'A':
            value = c.ownEmail;
            return true;
        case 'F':
            value = c.ownFirstName;
            return true;
        case 'L':
            value = c.ownLastName;
            return true;
        case 'N':
            value = c.ownNick;
            return true;
        case 'U':
            value = std::to_string(c.ownUin);
            return true;
        case 'I':
            value = dotted(c.ownAddress);
            return true;
        case 'M':
            value = std::to_string(c.ownStatus);
            return true;
        case 'E':
        case 'T':
        case 'e':
        case 't':
            value = std::to_string(c.event);
            return true;
        case 'P':
            value = c.extra;
            return true;
        case 'd':
            value = std::to_string(c.hasUser && c.userDirect ? 1 : 0);
            return true;
        default:
            break;
    }
    // Without a contact its codes are still known but insert nothing. Unknown letters insert
    // nothing either, so in both cases the code vanishes from the text.
    if (!c.hasUser) {
        value.clear();
        return std::strchr("unflaim", code) != nullptr;
    }
    switch (code) {
        case 'u':
            value = std::to_string(c.userUin);
            return true;
        case 'n':
            value = c.userNick;
            return true;
        case 'f':
            value = c.userFirstName;
            return true;
        case 'l':
            value = c.userLastName;
            return true;
        case 'a':
            value = c.userEmail;
            return true;
        case 'i':
            value = c.userAddress != 0 ? dotted(c.userAddress) : std::string();
            return true;
        case 'm':
            value = std::to_string(c.userStatus);
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string scriptKey(char letter, int number) {
    char key[32];
    // Letter A with number 7 gives "Rexx:A0007".
    std::snprintf(key, sizeof key, "Rexx:%c%04d", letter, number);
    return key;
}

std::string neutralize(const std::string& value) {
    std::string out = value;
    for (char& ch : out) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters without this cast. Each replaced character becomes one space, so "a;b" turns
        // into "a b" and the length stays the same.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || std::strchr(kShellSpecial, ch) != nullptr)
            ch = ' ';
    }
    return out;
}

std::string substitute(const std::string& script, const ScriptContext& context, size_t room) {
    std::string out;
    auto add = [&](const std::string& text) {
        // A value is cut to the space left: with room 10 and 8 bytes written, 2 more fit. The loop
        // runs only while out is shorter than room, so the subtraction cannot wrap.
        size_t take = std::min(text.size(), room - out.size());
        out.append(text.data(), take);
    };
    for (size_t at = 0; at < script.size() && out.size() < room; ++at) {
        char c = script[at];
        // A percent sign without a letter behind it is plain text, so "50%" stays as it is. In
        // "%%n" the first sign is copied and the second starts the code.
        if (c == '%' && at + 1 < script.size() &&
            std::isalpha(static_cast<unsigned char>(script[at + 1]))) {
            std::string value;
            if (codeValue(script[++at], context, value))
                add(neutralize(value));
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace telvo::scripts
