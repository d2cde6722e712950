#include "tools-cli/telvo-ctl/unreadcommand.h"

#include <cstdio>

#include "platform/commandchannel.h"
#include "tools-cli/telvo-ctl/ctljson.h"

namespace telvo::ctl {

namespace {

constexpr uint8_t kUnreadType = 7;
constexpr size_t kEntries = 7;
constexpr size_t kEntryHead = 9;

uint32_t get32(const std::vector<uint8_t>& block, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(block[at + i]) << (8 * i);
    return value;
}

// A nick comes from the network: control characters never reach the terminal.
std::string plainNick(const std::string& nick) {
    std::string out = nick;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return out;
}

}  // namespace

bool parseUnread(const std::vector<std::string>& options, CtlRequest& request, std::string* error) {
    for (const std::string& option : options) {
        if (option != "--json") {
            *error = "unread takes only --json";
            return false;
        }
        request.json = true;
    }
    request.request = 5;
    request.block.assign(platform::kMaxCommandData, 0);
    request.block[2] = kUnreadType;
    return true;
}

bool printsJsonLines(const CtlRequest& request) {
    return request.block.size() > 2 && request.block[2] == kUnreadType;
}

std::string describeUnread(const std::vector<uint8_t>& block, bool json) {
    if (block.size() < kEntries)
        return {};
    size_t written = block[3] | block[4] << 8;
    std::string out;
    size_t at = kEntries;
    for (size_t i = 0; i < written && at + kEntryHead <= block.size(); ++i) {
        size_t length = block[at + 8];
        if (at + kEntryHead + length > block.size())
            break;
        uint32_t uin = get32(block, at);
        uint32_t count = get32(block, at + 4);
        std::string nick(reinterpret_cast<const char*>(block.data() + at + kEntryHead), length);
        at += kEntryHead + length;
        if (json)
            out += "{\"uin\":" + std::to_string(uin) + ",\"count\":" + std::to_string(count) +
                   ",\"nick\":" + jsonString(nick) + "}\n";
        else
            out += std::to_string(uin) + " " + std::to_string(count) + " " + plainNick(nick) + "\n";
    }
    return out;
}

}  // namespace telvo::ctl
