// The sessions of this user that listen on a command channel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace telvo::platform {

// UINs whose channel answers a session query (request 5, type 5) within
// timeoutMs each, in increasing order. folder: empty for commandChannelFolder().
std::vector<uint32_t> runningSessions(int timeoutMs, const std::string& folder = {});

}  // namespace telvo::platform
