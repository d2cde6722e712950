// Commands through the server that the connection itself needs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "telvo/session.h"

namespace telvo::protocol {

constexpr uint16_t kCmdBasicInfoRequest = 1120;
constexpr uint16_t kCmdInfoService = 1610;

// Timer, once a second while logged on: the first contact that needs its basic
// information and has no request pending.
void requestNextBasicInfo(ICQSession* session);
// The own details as a user-details message (type 6 authorization request or
// 12 "you were added") with a reason: 0 sent, -1 not connected (alert posted).
int sendUserDetails(ICQSession* session, TelvoWindow window, uint32_t uin, uint16_t type,
                    const char* reason);
// An authorization request or refusal with its reason given (the exports ask
// the user for it first). Request: 0 sent, -1 not connected; the contact is
// marked as waiting, or added with what is known of it. Refusal: as ICQMsgServer.
struct AskedUser {
    const char* nick = nullptr;
    const char* email = nullptr;
    const char* firstName = nullptr;
    const char* lastName = nullptr;
};
int requestAuthorization(ICQSession* session, TelvoWindow window, uint32_t uin,
                         const AskedUser& asked, const char* reason);
int refuseAuthorization(ICQSession* session, TelvoWindow window, uint32_t uin, const char* reason);

// Bytes a message through the server may take with its zero ("SRVMsgMax").
size_t serverMessageLimit(ICQSession* session);

// The security-settings number of "AUTHORIZE", "WEBPRES", "HIDEIP".
int32_t securityNumber(ICQSession* session);

}  // namespace telvo::protocol
