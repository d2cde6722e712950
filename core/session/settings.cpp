/*
 * Reads and writes profile values as raw bytes, text or decimal numbers. Reads pass through
 * readValue and writes through writeBytes, which treat profile 0 or a missing store as an absent
 * value or a failed write, so callers need no check of their own. Text is stored without a
 * terminator.
 */
#include "core/session/settings.h"

#include <cctype>
#include <cstring>

#include "platform/profile/profilestore.h"

namespace telvo::session {

// The signed cast is part of the name: UIN 4294967295 gives "-1". Building the name without it
// would miss entries stored for UINs above 2147483647.
std::string uinApplication(uint32_t uin) {
    return std::to_string(static_cast<int32_t>(uin));
}

std::optional<std::string> readValue(TelvoProfile profile, const std::string& application,
                                     const std::string& key) {
    if (profile == 0)
        return std::nullopt;
    platform::ProfileStore* store = platform::profileStore(profile);
    if (store == nullptr)
        return std::nullopt;
    return store->read(application, key);
}

std::string readText(TelvoProfile profile, const std::string& application, const std::string& key,
                     const std::string& fallback, size_t maxLength) {
    auto value = readValue(profile, application, key);
    if (!value)
        return fallback;
    // Without a zero byte, find gives npos and substr keeps the whole value.
    std::string text = value->substr(0, value->find('\0'));
    if (text.size() > maxLength)
        text.resize(maxLength);
    return text;
}

// Stops at the first character that is not a digit, and text without digits gives 0. For example,
// " -12x" yields -12.
int32_t parseNumber(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    int64_t value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        value = value * 10 + (text[at++] - '0');
        // Leaves before value can overflow 64 bits. "4294967296" stops here, and its low 32 bits
        // give 0.
        if (value > 0xFFFFFFFFLL)
            break;
    }
    // 32-bit wrap-around, so "4294967295" and "-1" read alike
    uint32_t bits = static_cast<uint32_t>(value);
    if (negative)
        bits = 0u - bits;
    return static_cast<int32_t>(bits);
}

// The fallback covers only an absent value; one that is present but has no digits reads as 0.
int32_t readNumber(TelvoProfile profile, const std::string& application, const std::string& key,
                   int32_t fallback) {
    auto value = readValue(profile, application, key);
    if (!value)
        return fallback;
    return parseNumber(value->substr(0, value->find('\0')));
}

bool writeBytes(TelvoProfile profile, const std::string& application, const std::string& key,
                const void* data, size_t length) {
    if (profile == 0)
        return false;
    platform::ProfileStore* store = platform::profileStore(profile);
    if (store == nullptr)
        return false;
    // Stands in for null data while length passes unchanged, so null must come with a length of at
    // most 1.
    static const char kEmpty = 0;
    return store->write(application, key, data != nullptr ? data : &kEmpty, length);
}

bool writeText(TelvoProfile profile, const std::string& application, const std::string& key,
               const std::string& text) {
    return writeBytes(profile, application, key, text.data(), text.size());
}

bool deleteKey(TelvoProfile profile, const std::string& application, const std::string& key) {
    if (profile == 0)
        return false;
    platform::ProfileStore* store = platform::profileStore(profile);
    return store != nullptr && store->deleteKey(application, key);
}

}  // namespace telvo::session
