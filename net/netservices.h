// Services the core lends the network library (it sits below the core).
#pragma once

#include <string>

#include "telvo/net.h"

namespace telvo::net {

int32_t loadLong(ICQSession* session, const char* key, int32_t fallback);
std::string loadString(ICQSession* session, const char* key, const char* fallback, int size);
void writeLog(ICQSession* session, const char* line);

}  // namespace telvo::net
