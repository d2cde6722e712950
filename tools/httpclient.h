#pragma once

#include <cstdint>
#include <string>

#include "telvo/types.h"

namespace telvo::kit {

constexpr uint16_t kHttpPort = 80;
constexpr size_t kHttpRequestBuffer = 4096;

// The request text for host and path with the header values of the session's
// profile; empty when host or path holds CR or LF or the text does not fit
// the request buffer.
std::string buildHttpRequest(ICQSession* session, const char* host, const char* path);

// ICQSendHTTPRequest towards any port (tests use a local listener).
int32_t sendHttpRequest(ICQSession* session, const char* host, const char* path, uint32_t* address,
                        uint16_t port);

}  // namespace telvo::kit
