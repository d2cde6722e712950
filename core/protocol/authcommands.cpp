// Authorization requests and refusals, each with a reason the user confirms.
#include <string>

#include <dlfcn.h>

#include "core/protocol/commands.h"
#include "core/protocol/protocolstate.h"
#include "telvo/contacts.h"
#include "telvo/kit.h"
#include "telvo/protocol.h"

namespace telvo::protocol {

namespace {

constexpr uint16_t kTypeAuthRequest = 6;
constexpr uint16_t kTypeRefused = 7;
constexpr int kReasonSize = 256;
constexpr int kQueryRequest = 0;
constexpr int kQueryReAsk = 1;
constexpr int kQueryRefuse = 2;

using QueryWindow = int (*)(ICQSession*, uint32_t, TelvoWindow, int, const char*, int, char*);

// The dialog library sits above the core; its query window is found at run time.
// Without it a question counts as cancelled.
bool askReason(ICQSession* session, uint32_t uin, TelvoWindow owner, int type, const char* nick,
               std::string& reason) {
    // Looked up once, at the first question, and a null result is kept too. The dialog library
    // therefore has to be loaded before any question is asked.
    static QueryWindow query =
        reinterpret_cast<QueryWindow>(dlsym(RTLD_DEFAULT, "ICQDlgOpenQueryWindow"));
    if (query == nullptr)
        return false;
    char buffer[kReasonSize] = {};
    // Only a result of 1 counts as confirmed; any other leaves reason untouched.
    if (query(session, uin, owner, type, nick != nullptr ? nick : "", sizeof buffer, buffer) != 1)
        return false;
    // Ends the text whatever the dialog wrote, so a reason has at most 255 bytes.
    buffer[kReasonSize - 1] = 0;
    reason = buffer;
    return true;
}

}  // namespace

int requestAuthorization(ICQSession* session, TelvoWindow window, uint32_t uin,
                         const AskedUser& asked, const char* reason) {
    if (sendUserDetails(session, window, uin, kTypeAuthRequest, reason) != 0)
        return -1;
    ICQUser* user = ICQQueryUser(session, uin);
    if (user != nullptr)
        user->flags.fetch_or(UF_WAITAUTH);
    else
        ICQAddUser(session, uin, asked.nick, asked.email, asked.firstName, asked.lastName, nullptr,
                   UF_WAITAUTH);
    session->flags.fetch_or(SF_LIST_CHANGED);
    ICQRedrawUsers(session);
    return 0;
}

int refuseAuthorization(ICQSession* session, TelvoWindow window, uint32_t uin, const char* reason) {
    return ICQMsgServer(session, window, uin, kTypeRefused, reason, nullptr);
}

}  // namespace telvo::protocol

using namespace telvo::protocol;

// A cancelled question and a sent request both return 0; -1 means not connected. The contact's
// flags are not changed here, unlike in ICQRequestAut.
extern "C" int ICQReAskAut(ICQSession* session, TelvoWindow window, ICQUser* user) {
    if (session == nullptr || user == nullptr)
        return 0;
    try {
        std::string reason;
        if (!askReason(session, user->uin.load(), window, kQueryReAsk, ICQQueryUserNick(user),
                       reason))
            return 0;
        return sendUserDetails(session, window, user->uin.load(), kTypeAuthRequest, reason.c_str());
    } catch (...) {
        return 0;
    }
}

extern "C" int ICQRequestAut(ICQSession* session, TelvoWindow window, uint32_t uin,
                             const char* nick, const char* email, const char* firstName,
                             const char* lastName) {
    if (session == nullptr)
        return 0;
    try {
        std::string reason;
        if (!askReason(session, uin, window, kQueryRequest, nick, reason))
            return 0;
        return requestAuthorization(session, window, uin, {nick, email, firstName, lastName},
                                    reason.c_str());
    } catch (...) {
        return 0;
    }
}

extern "C" int ICQRefuse(ICQSession* session, TelvoWindow window, uint32_t uin, const char* nick) {
    if (session == nullptr)
        return 0;
    try {
        std::string reason;
        if (!askReason(session, uin, window, kQueryRefuse, nick, reason))
            return 0;
        return refuseAuthorization(session, window, uin, reason.c_str());
    } catch (...) {
        return 0;
    }
}
