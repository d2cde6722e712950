/*
 * Turns the raw type, text and date numbers of a message into the strings that the read and
 * history commands print, without keeping any state.
 */
#include "tools-cli/telvo-ctl/messagetext.h"

#include <cstdio>

namespace telvo::ctl {

std::string messageTypeName(uint16_t type) {
    // The top bit is ignored when naming, so 0x8001 is also "message". The fallback prints the
    // full value: 0x8005 gives "type 32773".
    switch (type & 0x7FFF) {
        case 1:
            return "message";
        case 2:
            return "chat";
        case 3:
            return "file";
        case 4:
            return "url";
        case 6:
            return "authorization-request";
        case 7:
            return "authorization-refused";
        case 8:
            return "authorization-granted";
        case 12:
            return "added";
        default:
            return "type " + std::to_string(type);
    }
}

std::vector<std::string> messageFields(const std::string& text) {
    // Starting with one field means an empty text yields one empty field, and a separator at the
    // end yields an empty last one.
    std::vector<std::string> fields(1);
    for (char c : text) {
        // Where char is signed, the byte 0xFE reads as -2 and would not match without the cast.
        if (static_cast<unsigned char>(c) == 0xFE)
            fields.emplace_back();
        else
            fields.back().push_back(c);
    }
    return fields;
}

std::string timestamp(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                      unsigned second) {
    char text[32];
    // The remainders hold each number to its width, so the result is 19 characters and fits the
    // buffer. They do not validate the date: month 13 prints as 13.
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", year % 10000, month % 100,
                  day % 100, hour % 100, minute % 100, second % 100);
    return text;
}

}  // namespace telvo::ctl
