// The program links the dialog library; the core reaches it only through
// seams that stay empty unless someone fills them. They are filled here,
// before the first session starts.
#include "core/session/sessionhooks.h"
#include "loader/interface.h"
#include "telvo/contacts.h"
#include "telvo/dialogs.h"
#include "telvo/events.h"
#include "telvo/options.h"
#include "telvo/peer.h"

namespace telvo::loader {

namespace {

// A peer's away text, shown in the dialog library's away window. The user
// record may be gone when the window opens; the window copes with none.
void showAwayMessage(ICQSession* session, uint32_t uin, const char* text, int, int code) {
    ICQAwayMsg(session, ICQQueryUser(session, uin), 0, code, text);
}

void showCoreMessage(ICQSession* session, int textId) {
    ICQMessageBox(session, 0, ICQ_MODULE_CORE, textId, ICQ_MB_OK | ICQ_MB_INFORMATION);
}

void openOptions(ICQSession* session) {
    ICQOpenConfigDlg(session);
}

}  // namespace

void wireLibraries() {
    SessionHooks& hooks = sessionHooks();
    hooks.messageBox = &showCoreMessage;
    hooks.openOptions = &openOptions;
    hooks.terminateDialogs = &ICQDlgTerminate;
    notify::startupSteps().initializeDialogs = [](ICQSession* session) {
        return ICQDlgInitialize(session, nullptr);
    };
    ICQSetAwayMsgHandler(&showAwayMessage);
}

}  // namespace telvo::loader
