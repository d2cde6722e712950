// The interface library's own main window.
#include "loader/interface.h"
#include "telvo/gui.h"

namespace telvo::loader {

int registerInterfaceClasses() {
    return ICQRegisterClasses(nullptr);
}

// The chat window library has no start-up step of its own yet.
int initializeChatWindows() {
    return 0;
}

TelvoWindow createMainWindow(ICQSession* session, TelvoProfile profile) {
    return ICQCreateMainWindow(session, profile);
}

// The main window belongs to the interface library, which destroys it.
void destroyMainWindow(TelvoWindow) {}

}  // namespace telvo::loader
