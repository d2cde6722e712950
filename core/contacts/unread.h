// The one count of unread messages: the users' message queues.
#pragma once

#include "telvo/types.h"

namespace telvo::contacts {

// Tells the main window that a user's queue changed (UM_UNREAD).
void unreadChanged(ICQSession* session, ICQUser* user);
// The same for the system queue (UM_UNREAD with UIN 0).
void systemUnreadChanged(ICQSession* session);

}  // namespace telvo::contacts
