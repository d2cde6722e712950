// Fills a window with the data of a user (or of a bare UIN).
#include <cstdio>
#include <string>

#include "core/windows/kitcalls.h"
#include "core/windows/windowjobs.h"
#include "telvo/windows.h"
#include "telvo/wm.h"

namespace telvo::windows {

namespace {

// Bit in a user's mode that replaces both address fields with "N/A", unless the ShowIP setting is
// nonzero.
constexpr uint32_t kHideIp = 0x20000;

// Reads the bytes in memory order, which is network order, so the host's byte order doesn't
// matter. Four numbers of three digits, the separators and a ten-digit port make 26 characters,
// within the 32. A zero address gives an empty text.
std::string dotted(uint32_t networkOrder, uint32_t port) {
    if (networkOrder == 0)
        return {};
    const auto* b = reinterpret_cast<const uint8_t*>(&networkOrder);
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", b[0], b[1], b[2], b[3], port);
    return text;
}

// The window learns its session and user first, then gets its fields, and UM_CONFIG comes last.
// With a null user the bare uin fills the fields instead.
void configure(ICQSession* session, ICQUser* user, uint32_t uin, TelvoWindow window) {
    const uint32_t flags = session->flags.load();
    // A logon still in progress counts as offline here, even if SF_LOGGED_ON is already set.
    const bool loggedOn = (flags & SF_LOGGED_ON) && !(flags & SF_CONNECTING);
    send(window, UM_USERCHANGED, reinterpret_cast<TelvoParam>(session),
         reinterpret_cast<TelvoParam>(user));
    send(window, UM_ONLINE, loggedOn ? 1 : 0, session->mode.load());
    send(window, UM_ENABLE, 132, 0);
    if (user != nullptr) {
        const uint32_t userFlags = user->flags.load();
        sendText(window, 251, std::to_string(user->uin.load()));
        const bool member = (userFlags & UF_CONFIRMED) != 0;
        // Controls 109 and 117 are enabled just for a user without UF_CONFIRMED.
        send(window, UM_ENABLE, 109, member ? 0 : 1);
        send(window, UM_ENABLE, 117, member ? 0 : 1);
        // A null getter gives an empty text; one that exists must return a non-null pointer, since
        // a std::string is built from it.
        auto text = [](const char* (*get)(const ICQUser*), const ICQUser* u) {
            return get != nullptr ? std::string(get(u)) : std::string();
        };
        sendText(window, 250, text(ICQQueryUserNick, user));
        sendText(window, 252, text(ICQQueryUserEmail, user));
        sendText(window, 260, text(ICQQueryUserFirstName, user));
        sendText(window, 261, text(ICQQueryUserLastName, user));
        sendText(window, 265, text(ICQQueryUserSound, user));
        // Read once, so that the status text, the address test and UM_USERSTATUS agree. The
        // offline value -1 has all bits set, kHideIp included, which is why it is ruled out by
        // name below.
        const int32_t mode = user->mode.load();
        if (reserved(session, "ShowMode") != 0) {
            char status[16];
            std::snprintf(status, sizeof status, "0x%08x", uint32_t(mode));
            sendText(window, 267, status);
        }
        // An offline user (-1) has no status flags, so its addresses show as they are.
        if (mode != -1 && (uint32_t(mode) & kHideIp) && reserved(session, "ShowIP") == 0) {
            sendText(window, 263, "N/A");
            sendText(window, 264, "N/A");
        } else {
            sendText(window, 263, dotted(user->ip.load(), user->port.load()));
            sendText(window, 264, dotted(user->realIp.load(), user->port.load()));
        }
        send(window, UM_AUTHREQUIRED, (userFlags & UF_NEEDAUTH) ? 1 : 0);
        send(window, UM_USERSTATUS, user->peerSocket.load() > 0 ? 1 : 0, mode);
    } else {
        const std::string number = std::to_string(uin);
        sendText(window, 251, number);
        // With no user record the number also serves as the nick.
        sendText(window, 250, number);
        send(window, UM_ENABLE, 118, 0);
        send(window, UM_ENABLE, 109, 1);
        send(window, UM_ENABLE, 117, 1);
        // Emptied so that a window which showed another user before doesn't keep that user's
        // details.
        sendText(window, 252, "");
        sendText(window, 260, "");
        sendText(window, 261, "");
        send(window, UM_USERSTATUS, 0, -1);
    }
    send(window, UM_CONFIG, reinterpret_cast<TelvoParam>(session), TelvoParam(session->profile));
}

}  // namespace

}  // namespace telvo::windows

extern "C" int ICQConfigureWindow(ICQSession* session, ICQUser* user, uint32_t uin,
                                  TelvoWindow window) {
    try {
        if (session == nullptr || window == 0)
            return 0;
        // The lambda carries plain pointers, so session and user must still exist when it runs.
        telvo::windows::runOnInterface(
            [=] { telvo::windows::configure(session, user, uin, window); });
    } catch (...) {
    }
    // The result is 0 on success and failure alike, so callers learn nothing from it.
    return 0;
}
