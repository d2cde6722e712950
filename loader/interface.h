// The interface the loader brings up after the session started. Today it is
// the temporary main window; the gui library's ICQRegisterClasses,
// ICQChatInitialize and ICQCreateMainWindow take these places when it exists.
#pragma once

#include "telvo/types.h"

namespace telvo::loader {

// Fills the core's seams towards the dialog library (start-up step, away
// window); call before ICQStart. Nothing without the dialog library.
void wireLibraries();
// The desktop lock watch behind automatic away; call once the application
// object exists. Nothing without the desktop bus support.
void watchDesktopLock();
// 0 on success, as the interface libraries answer.
int registerInterfaceClasses();
int initializeChatWindows();
// The main window (it registered itself with ICQRegister), or 0.
TelvoWindow createMainWindow(ICQSession* session, TelvoProfile profile);
// Lets go of the session's chat and transfer windows before ICQStop frees
// the records they point to.
void closeSessionWindows(ICQSession* session);
// Destroys what createMainWindow made, after ICQStop.
void destroyMainWindow(TelvoWindow window);

}  // namespace telvo::loader
