#pragma once

#include <string>

#include "telvo/types.h"

namespace telvo::kit {

// "db." + the user's UIN (the own UIN for a null user).
std::string userApplication(const ICQSession* session, const ICQUser* user);
// The session's profile, or the user's session's when no session is given.
TelvoProfile userProfile(const ICQSession* session, const ICQUser* user);

}  // namespace telvo::kit
