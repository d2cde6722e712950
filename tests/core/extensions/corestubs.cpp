// Stand-ins for core parts that are not in the build yet, linked only with
// the stand-in registry.
#include "telvo/codepage.h"

namespace telvo::codepage {

void loadCodepageSettings(ICQSession*) {}

// Copies the text byte for byte, so a test reads back exactly what it stored, whatever separator
// mode was asked for.
std::string toLocal(ICQSession*, std::string_view text, Separators) {
    return std::string(text);
}

}  // namespace telvo::codepage

// The tools library's profile exports, reading the real store.
#include <cstdio>
#include <cstring>

#include "core/notify/profileaccess.h"

extern "C" {

char* ICQQueryPrfString(TelvoProfile profile, const char* application, const char* key,
                        const char* defaultText, char* buffer, int size) {
    std::string value =
        telvo::notify::profileText(profile, application, key, defaultText ? defaultText : "");
    // Cuts the value to fit: at most size - 1 characters and a terminator, so "History" with size
    // 5 comes back as "Hist".
    std::snprintf(buffer, static_cast<size_t>(size), "%s", value.c_str());
    return buffer;
}

char* ICQLoadString(ICQSession* session, const char* key, int size, char* buffer,
                    const char* defaultText) {
    // The section name is the session's uin in decimal, such as "4711", the same section the
    // fixture's setKey() writes to.
    return ICQQueryPrfString(session->profile, std::to_string(session->uin).c_str(), key,
                             defaultText, buffer, size);
}

// Hands the text back without storing it, so a later ICQLoadString still answers from the profile.
const char* ICQSaveString(ICQSession*, const char*, const char* text) {
    return text;
}

int32_t ICQLoadLong(ICQSession* session, const char* key, int32_t defaultValue) {
    return telvo::notify::profileNumber(session->profile, std::to_string(session->uin), key,
                                        defaultValue);
}

// As with ICQSaveString, nothing reaches the profile.
int32_t ICQSaveLong(ICQSession*, const char*, int32_t value) {
    return value;
}
int32_t ICQQueryReserved(ICQSession*, const char*) {
    return 0;
}
const char* ICQSaveUserDB(ICQSession*, ICQUser*, const char*, const char* text) {
    return text;
}

}  // extern "C"
