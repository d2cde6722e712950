#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "telvo/types.h"

namespace telvo::kit {

// Runs body; no exception leaves a C export.
template <typename Result, typename Body>
Result guarded(Result fallback, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return fallback;
    }
}

template <typename Body>
void guardedVoid(Body&& body) noexcept {
    try {
        body();
    } catch (...) {
    }
}

// Signed decimal, as application names and number values are written.
std::string decimal(int32_t value);
// Leading blanks, optional sign, digits up to the first non-digit; 0 without
// digits. Wraps modulo 2^32 so "4294967295" reads as -1.
int32_t parseNumber(const char* text);

// Copies text into buffer, cut to size - 1 bytes and terminated.
void copyText(std::string_view text, char* buffer, int size);
// At most maxBytes of text, never ending inside a UTF-8 sequence.
std::string_view cutUtf8(std::string_view text, size_t maxBytes);

// Reads a stored text into buffer (cut, terminated; a stored zero ends it).
// False, buffer untouched, when the profile, application or key is missing.
bool readText(TelvoProfile profile, std::string_view application, std::string_view key,
              char* buffer, int size);
bool writeText(TelvoProfile profile, std::string_view application, std::string_view key,
               std::string_view text);
bool removeKey(TelvoProfile profile, std::string_view application, std::string_view key);

TelvoProfile sessionProfile(const ICQSession* session);
uint32_t sessionUin(const ICQSession* session);

}  // namespace telvo::kit
