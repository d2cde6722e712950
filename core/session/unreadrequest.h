#pragma once

#include <cstdint>
#include <vector>

#include "telvo/types.h"

namespace telvo::session {

// Request type 7: the contacts with unread messages. The answer fills the
// block the caller sent: [3..4] entries written, [5..6] contacts with unread
// messages in all, then per entry UIN (4), count (4), nick length (1), nick.
int queryUnread(ICQSession* session, std::vector<uint8_t>& block);

}  // namespace telvo::session
