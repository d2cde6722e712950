// Tools-library exports the window jobs read (the core links the tools
// library), with the short names the jobs use.
#pragma once

#include "telvo/contacts.h"
#include "telvo/kit.h"
#include "telvo/peer.h"
#include "telvo/strings.h"

namespace telvo::windows {

inline const char* nickOf(const ICQUser* user) {
    return ICQQueryUserNick(user);
}
inline int32_t loadLong(ICQSession* session, const char* key, int32_t fallback) {
    return ICQLoadLong(session, key, fallback);
}
inline int32_t reserved(ICQSession* session, const char* key) {
    return ICQQueryReserved(session, key);
}

}  // namespace telvo::windows
