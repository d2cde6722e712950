// Profile reads shared by notify, history and extensions: text is stored
// without a terminating zero, numbers as signed decimal text.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/profile/profilestore.h"
#include "telvo/session.h"

namespace telvo::notify {

inline std::string uinApplicationName(uint32_t uin) {
    return std::to_string(static_cast<int32_t>(uin));
}

// The value up to its first zero byte, at most maxLength bytes; fallback when unset.
inline std::string profileText(TelvoProfile profile, const std::string& application,
                               const std::string& key, const std::string& fallback,
                               size_t maxLength = 255) {
    platform::ProfileStore* store = platform::profileStore(profile);
    if (store == nullptr)
        return fallback;
    std::optional<std::string> value = store->read(application, key);
    if (!value)
        return fallback;
    std::string text = value->substr(0, value->find('\0'));
    if (text.size() > maxLength)
        text.resize(maxLength);
    return text;
}

inline int32_t profileNumber(TelvoProfile profile, const std::string& application,
                             const std::string& key, int32_t fallback) {
    platform::ProfileStore* store = platform::profileStore(profile);
    if (store == nullptr)
        return fallback;
    std::optional<std::string> value = store->read(application, key);
    if (!value)
        return fallback;
    return static_cast<int32_t>(std::strtoll(value->c_str(), nullptr, 10));
}

inline std::string sessionText(ICQSession* session, const std::string& key,
                               const std::string& fallback = std::string(),
                               size_t maxLength = 255) {
    return profileText(session->profile, uinApplicationName(session->uin), key, fallback,
                       maxLength);
}

// A folder setting of "MAIN" with "/" at its end; backslashes become "/".
inline std::string mainFolder(ICQSession* session, const std::string& key, size_t maxLength) {
    std::string folder = profileText(session->profile, "MAIN", key, "./", maxLength);
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    if (folder.empty())
        folder = "./";
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

}  // namespace telvo::notify
