// telvo-ctl: what a command line asks of a running session, and how the
// answer reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace telvo::ctl {

struct CtlRequest {
    uint32_t uin = 0;
    uint32_t request = 0;        // 1 to 5
    int64_t value = 0;           // request 4's status
    std::vector<uint8_t> block;  // request 5's shared block
    bool json = false;           // answers printed as JSON objects, one a line
    bool waitDelivery = false;   // send --wait: until the server acknowledged
};

// Parses argv (without the program name); nullopt and a reason on bad usage.
std::optional<CtlRequest> parseCommand(const std::vector<std::string>& arguments,
                                       std::string* error);

// Status names (online, away, na, busy, dnd, ffc, invisible, offline) or a number.
std::optional<int64_t> parseMode(const std::string& text);

// The printed form of a request 5 answer; returns the session's 16-bit result.
int16_t describeAnswer(const std::vector<uint8_t>& block, std::string* output, bool json = false);

// Why the session refused (result not 0), for the standard error stream.
std::string refusal(const std::vector<uint8_t>& block);

std::string usage();

}  // namespace telvo::ctl
