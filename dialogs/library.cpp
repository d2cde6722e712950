// Set-up of the library, and dialogs of any library run as window jobs.
#include "dialogs/dialogwindow.h"
#include "telvo/core.h"
#include "telvo/dialogs.h"
#include "telvo/session.h"
#include "telvo/windows.h"

extern "C" {

uint32_t ICQDlgInitialize(ICQSession*, void*) {
    // Qt's widgets need no classes registered; a non-zero handle says we are here.
    return 1;
}

void ICQDlgTerminate(ICQSession*, uint32_t) {}

int ICQProcessDialog(ICQSession* session, ICQUser* user, const char* name,
                     ICQWindowFunction function, void* argument) {
    try {
        if (session == nullptr || function == nullptr)
            return 0;
        // A window job never waits for the window: it is made on the interface
        // thread, at once when called there.
        if (ICQOpenWindow(session, user, session->mainWindow.load(), name, function, argument) ==
            0) {
            ICQWriteSysLog(session, "Internal failure on dialog box creation");
            return 0;
        }
        return 1;
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
