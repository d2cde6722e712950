// Any line parses without a fault, and a line written from the parsed fields
// reads back with the same eight fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/contacts/contactline.h"

using telvo::contacts::ContactLine;
using telvo::contacts::formatContactLine;
using telvo::contacts::parseContactLine;

namespace {

// Gives the text a field should have after one write and read: a double quote becomes an
// apostrophe and a byte below 0x20 a space, so a"b followed by a tab compares as a'b followed by a
// space.
std::string cleaned(std::string text) {
    for (char& c : text) {
        if (c == '"')
            c = '\'';
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and would
        // be blanked too.
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    ContactLine parsed = parseContactLine(line);
    // A line that yields UIN 0 has no contact to write back, so the round trip is skipped.
    if (parsed.uin == 0)
        return 0;
    std::string written =
        formatContactLine(parsed.uin, parsed.nick, parsed.email, parsed.flags, parsed.savedValue,
                          parsed.firstName, parsed.lastName, parsed.sound);
    written.pop_back();  // the line end
    ContactLine again = parseContactLine(written);
    // Only the text fields go through cleaned(); the numbers must come back exactly.
    if (again.uin != parsed.uin || again.nick != cleaned(parsed.nick) ||
        again.email != cleaned(parsed.email) || again.flags != parsed.flags ||
        again.savedValue != parsed.savedValue || again.firstName != cleaned(parsed.firstName) ||
        again.lastName != cleaned(parsed.lastName) || again.sound != cleaned(parsed.sound))
        std::abort();
    return 0;
}
