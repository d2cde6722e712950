#pragma once

#include "telvo/session.h"
#include "telvo/user.h"

namespace telvo::contacts {

// Category 0 to 7 of a user in the list display, -1 for none (deleted, hidden).
int userCategory(ICQUser* user);
// Posts the whole display to the main window (5202, 5298, 5297, 5202, 5257).
void rebuildList(ICQSession* session);
// One blink step of every user's icon; true when a shown icon changed.
bool blinkUsers(ICQSession* session);

}  // namespace telvo::contacts
