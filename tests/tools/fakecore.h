#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "telvo/types.h"

// What the tests' stand-in core received.
extern std::vector<std::pair<ICQSession*, int32_t>> g_setModeCalls;
extern std::vector<std::string> g_sysLogLines;
