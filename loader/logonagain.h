// After the server refused the password: the logon dialog again, for the
// running session.
#pragma once

#include "telvo/types.h"

namespace telvo::loader {

// Opens "Telvo Startup" with the reason and the UIN; Logon takes the new
// password and logs on with the status the user asked for, Cancel closes the
// main window (and so the program). Returns at once.
void logonAgain(ICQSession* session);

}  // namespace telvo::loader
