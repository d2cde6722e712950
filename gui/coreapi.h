// The core and tools exports the interface calls. Each one is weak, so this
// library loads and its tests run while a part of the core is still missing;
// callers check available() first and report what is not there.
#pragma once

#include <dlfcn.h>

#include "telvo/contacts.h"
#include "telvo/core.h"
#include "telvo/events.h"
#include "telvo/kit.h"
#include "telvo/peer.h"
#include "telvo/plugin.h"
#include "telvo/protocol.h"
#include "telvo/scripts.h"
#include "telvo/sound.h"
#include "telvo/strings.h"
#include "telvo/transfer.h"
#include "telvo/windows.h"

#pragma weak ICQRegister
#pragma weak ICQDeRegister
#pragma weak ICQSetHandle
#pragma weak ICQWinBroadcast
#pragma weak ICQPostMessage
#pragma weak ICQRedrawUsers
#pragma weak ICQSetFilter
#pragma weak ICQQueryUser
#pragma weak ICQDeleteUser
#pragma weak ICQSaveContactList
#pragma weak ICQSetUserFlags
#pragma weak ICQQueryMsgTitle
#pragma weak ICQSetWindowTitle
#pragma weak ICQReadNext
#pragma weak ICQDeleteMessage
#pragma weak ICQQueryModeName
#pragma weak ICQLoadLong
#pragma weak ICQLoadString
#pragma weak ICQQueryReserved
#pragma weak ICQQueryPrfString
#pragma weak ICQQueryProfileString
#pragma weak ICQQueryUserNick
#pragma weak ICQQueryUserSound
#pragma weak ICQLoadMsg
#pragma weak TelvoSndSound
#pragma weak ICQProcessSound
#pragma weak ICQSetMode
#pragma weak ICQGoOffline
#pragma weak ICQDisconnect
#pragma weak ICQReAskAut
#pragma weak ICQRequestBasicInfo
#pragma weak ICQMsgServer
#pragma weak ICQMsgDirect
#pragma weak ICQRequestFile
#pragma weak ICQAcceptRequest
#pragma weak ICQRejectRequest
#pragma weak ICQCanConnect
#pragma weak ICQQueryUserIP
#pragma weak ICQAuthorize
#pragma weak ICQRefuse
#pragma weak ICQRequestAut
#pragma weak ICQAddNewUser
#pragma weak ICQExecuteScript
#pragma weak ICQExecPluginOption
#pragma weak ICQPAddMsgButtons
#pragma weak ICQPSetButtonFactory
#pragma weak ICQCreateURLObject
#pragma weak ICQOpenURL
#pragma weak ICQAllocMemory
#pragma weak ICQFreeMemory
#pragma weak ICQUserClick
#pragma weak ICQSystemClick
#pragma weak ICQEditMsg
#pragma weak ICQStoreWindowPos
#pragma weak ICQRestoreWindowPos
#pragma weak ICQSetFont
#pragma weak ICQQueryUnread
#pragma weak ICQWriteSysLogRaw

namespace telvo::gui {

template <typename F>
inline bool available(F* function) {
    return function != nullptr;
}

// An export that no published header declares yet, looked up by name.
template <typename F>
inline F* lookup(const char* name) {
    return reinterpret_cast<F*>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace telvo::gui
