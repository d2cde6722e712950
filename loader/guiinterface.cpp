// The interface library's own main window.
#include "loader/interface.h"
#include "loader/logonagain.h"
#include "telvo/gui.h"
#ifdef TELVO_HAVE_CHAT_WINDOWS
#include "telvo/chatwin.h"
#endif

namespace telvo::loader {

int registerInterfaceClasses() {
    return ICQRegisterClasses(nullptr);
}

int initializeChatWindows() {
#ifdef TELVO_HAVE_CHAT_WINDOWS
    return ICQChatInitialize(nullptr);
#else
    return 0;
#endif
}

TelvoWindow createMainWindow(ICQSession* session, TelvoProfile profile) {
    ICQSetLogonAgainHook(&logonAgain);
    return ICQCreateMainWindow(session, profile);
}

void closeSessionWindows(ICQSession* session) {
#ifdef TELVO_HAVE_CHAT_WINDOWS
    ICQChatCloseSession(session);
#else
    (void)session;
#endif
}

// The main window belongs to the interface library, which destroys it.
void destroyMainWindow(TelvoWindow) {}

}  // namespace telvo::loader
