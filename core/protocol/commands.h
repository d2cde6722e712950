// Commands through the server that the connection itself needs.
#pragma once

#include "telvo/session.h"

namespace telvo::protocol {

constexpr uint16_t kCmdBasicInfoRequest = 1120;
constexpr uint16_t kCmdInfoService = 1610;

// Timer, once a second while logged on: the first contact that needs its basic
// information and has no request pending.
void requestNextBasicInfo(ICQSession* session);
// The security-settings number of "AUTHORIZE", "WEBPRES", "HIDEIP".
int32_t securityNumber(ICQSession* session);

}  // namespace telvo::protocol
