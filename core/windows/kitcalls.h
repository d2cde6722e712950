// Tools-library exports the window jobs read; weak so the core's tests run
// without the tools library, where the defaults apply.
#pragma once

#include "telvo/contacts.h"
#include "telvo/kit.h"
#include "telvo/peer.h"
#include "telvo/strings.h"

#pragma weak ICQLoadLong
#pragma weak ICQLoadString
#pragma weak ICQQueryReserved
#pragma weak ICQQueryUserNick
#pragma weak ICQQueryUserEmail
#pragma weak ICQQueryUserFirstName
#pragma weak ICQQueryUserLastName
#pragma weak ICQQueryUserSound
#pragma weak ICQQueryModeFlag
#pragma weak ICQCanConnect

namespace telvo::windows {

inline const char* nickOf(const ICQUser* user) {
    return ICQQueryUserNick != nullptr ? ICQQueryUserNick(user) : "";
}
inline int32_t loadLong(ICQSession* session, const char* key, int32_t fallback) {
    return ICQLoadLong != nullptr ? ICQLoadLong(session, key, fallback) : fallback;
}
inline int32_t reserved(ICQSession* session, const char* key) {
    return ICQQueryReserved != nullptr ? ICQQueryReserved(session, key) : 0;
}

}  // namespace telvo::windows
