// telvo-ctl UIN unread [--json]: the contacts with unread messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools-cli/telvo-ctl/ctlrequest.h"

namespace telvo::ctl {

// The request for "unread" with its options (arguments after the command).
bool parseUnread(const std::vector<std::string>& options, CtlRequest& request, std::string* error);

// True for the requests whose answers print JSON themselves (one object a line).
bool printsJsonLines(const CtlRequest& request);

// "UIN COUNT NICK" lines, or one JSON object a line.
std::string describeUnread(const std::vector<uint8_t>& block, bool json);

}  // namespace telvo::ctl
