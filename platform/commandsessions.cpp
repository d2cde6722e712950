/*
 * Lists a folder for names made of digits plus ".ICQ", reads each as a UIN and sends it a session
 * query through sendRequest. A UIN counts as running only when that call reports Sent, so a
 * leftover file alone proves nothing. The queries go out one after another, so many silent files
 * add up their waits.
 */
#include "platform/commandsessions.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/commandchannel.h"

namespace telvo::platform {

namespace {
// the block of a session query: result, type 5, connecting, mode
constexpr size_t kSessionQuery = 8;
constexpr uint8_t kSessionType = 5;
}  // namespace

std::vector<uint32_t> runningSessions(int timeoutMs, const std::string& folder) {
    std::vector<uint32_t> running;
    std::string base = folder.empty() ? commandChannelFolder() : folder;
    std::error_code error;
    if (base.empty())
        return running;
    // With the error_code form, a folder that cannot be opened gives an empty loop and not an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
        const std::string name = entry.path().filename().string();
        // "<UIN>.ICQ"; a socket file left by a crash answers nothing
        if (name.size() < 5 || name.size() > 14 || name.compare(name.size() - 4, 4, ".ICQ") != 0)
            continue;
        const std::string digits = name.substr(0, name.size() - 4);
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // The length check leaves at most 10 digits, so this cannot overflow; 4294967295 still
        // passes below and 4294967296 is dropped.
        unsigned long long uin = std::strtoull(digits.c_str(), nullptr, 10);
        if (uin == 0 || uin > 0xFFFFFFFFull)
            continue;
        std::vector<uint8_t> query(kSessionQuery, 0), answer;
        query[2] = kSessionType;
        if (sendRequest(static_cast<uint32_t>(uin), query, &answer, timeoutMs, base) ==
            CommandResult::Sent)
            running.push_back(static_cast<uint32_t>(uin));
    }
    // Directory order is unspecified.
    std::sort(running.begin(), running.end());
    return running;
}

}  // namespace telvo::platform
