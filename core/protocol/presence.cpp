// Contacts going online, offline and changing status; messages through the server.
#include <string>

#include "core/protocol/codec/bytes.h"
#include "core/protocol/dispatch.h"
#include "core/protocol/protocolstate.h"
#include "core/protocol/transport.h"
#include "telvo/contacts.h"
#include "telvo/core.h"
#include "telvo/events.h"
#include "telvo/history.h"
#include "telvo/kit.h"
#include "telvo/net.h"

namespace telvo::protocol {

namespace {

constexpr uint32_t kUnknownModeBits = 0x7FC0FE00u;
constexpr size_t kNickInLog = 80;
constexpr uint16_t kCmdStoredReceived = 1090;
constexpr int kUserOnline = 1;
constexpr int kUserOffline = 2;
constexpr int kUserStatus = 3;
constexpr int kStoredEndEvent = 16;
constexpr int kListProcessedEvent = 11;

void logUnknownMode(ICQSession* session, ICQUser* user, int32_t mode) {
    if ((static_cast<uint32_t>(mode) & kUnknownModeBits) == 0)
        return;
    std::string nick = ICQQueryUserNick(user);
    if (nick.size() > kNickInLog)
        nick.resize(kNickInLog);
    ICQWriteSysLog(session, "Unknown mode %08x in %s", static_cast<unsigned>(mode), nick.c_str());
}

// Keeps the mode and both icons in step; a mode of -1 selects the icon for offline.
void showMode(ICQUser* user, int32_t mode) {
    user->mode.store(mode);
    uint16_t icon = static_cast<uint16_t>(ICQQueryModeBitmap(mode));
    user->modeIcon.store(icon);
    user->shownIcon.store(icon);
}

}  // namespace

void onUserOnline(const Incoming& packet) {
    v5::Reader reader(packet.parameters, packet.length);
    uint32_t uin = 0, ip = 0, port = 0, realIp = 0, mode = 0, online = 0;
    reader.u32(uin);
    reader.raw32(ip);
    reader.u32(port);
    reader.raw32(realIp);
    reader.skip(1);
    reader.u32(mode);
    // the online value is there only when the server passes the peer fields on
    reader.skip(41 - 21);
    reader.u32(online);
    ICQUser* user = ICQQueryUser(packet.session, uin);
    if (user == nullptr)
        return;
    user->idleMinutes.store(0);
    user->ip.store(ip);
    user->port.store(port);
    user->realIp.store(realIp);
    user->onlineValue.store(online);
    user->flags.fetch_and(~(UF_RECENT | UF_PEERONLY));
    int32_t word = static_cast<int32_t>(mode);
    // The address, port and flags above are refreshed even when the mode is unchanged; only the
    // icons, redraw and event are left out.
    if (word == user->mode.load())
        return;
    logUnknownMode(packet.session, user, word);
    showMode(user, word);
    ICQRedrawUsers(packet.session);
    notify::userEvent(packet.session, kUserOnline, user);
}

void onStatusChanged(const Incoming& packet) {
    // Needs at least 8 bytes of parameters: the UIN, then the new mode at offset 4.
    uint32_t uin = v5::get32(packet.parameters);
    int32_t word = static_cast<int32_t>(v5::get32(packet.parameters + 4));
    ICQUser* user = ICQQueryUser(packet.session, uin);
    if (user == nullptr)
        return;
    user->idleMinutes.store(0);
    if (word == user->mode.load())
        return;
    showMode(user, word);
    ICQRedrawUsers(packet.session);
    notify::userEvent(packet.session, kUserStatus, user);
    logUnknownMode(packet.session, user, word);
}

void onUserOffline(const Incoming& packet) {
    ICQUser* user = ICQQueryUser(packet.session, v5::get32(packet.parameters));
    if (user == nullptr)
        return;
    user->idleMinutes.store(0);
    user->flags.fetch_or(UF_RECENT);
    // A repeated offline notice stops here, after renewing UF_RECENT, so the event and the closing
    // of files happen once.
    if (user->mode.load() == -1)
        return;
    // Set before the socket is cancelled, so the peer thread finds the contact offline when it
    // wakes.
    showMode(user, -1);
    user->port.store(0);
    // the peer connection's thread owns the socket; it is only woken here
    ICQCancelSocket(user->peerSocket.load());
    user->ip.store(0);
    user->realIp.store(0);
    history::closeUserFiles(user);
    ICQRedrawUsers(packet.session);
    notify::userEvent(packet.session, kUserOffline, user);
}

void onListProcessed(const Incoming& packet) {
    ICQRedrawUsers(packet.session);
    raiseEvent(packet.session, kListProcessedEvent);
}

void onStoredMessage(const Incoming& packet) {
    const uint8_t* p = packet.parameters;
    DateTime sent;
    sent.year = v5::get16(p + 4);
    sent.month = p[6];
    sent.day = p[7];
    sent.hours = p[8];
    sent.minutes = p[9];
    sent.seconds = 0;
    uint16_t type = v5::get16(p + 10);
    bool kept = false;
    contacts::deliverMessage(packet.session, v5::get32(p), type, &sent, packet.length - 14,
                             reinterpret_cast<const char*>(p + 14), 0, 0, &kept);
    if (!kept)
        HandlingPacket::notKept();
}

void onMessage(const Incoming& packet) {
    const uint8_t* p = packet.parameters;
    uint16_t type = v5::get16(p + 4);
    bool kept = false;
    contacts::deliverMessage(packet.session, v5::get32(p), type, nullptr, packet.length - 8,
                             reinterpret_cast<const char*>(p + 8), 0, 0, &kept);
    if (!kept)
        HandlingPacket::notKept();
}

void onStoredEnd(const Incoming& packet) {
    // without the server's 4 bytes the answer carries filler, as any short command does
    bool echoed = packet.length >= 4;
    sendCommand(packet.session, kCmdStoredReceived, echoed ? packet.parameters : nullptr,
                echoed ? 4 : 0);
    raiseEvent(packet.session, kStoredEndEvent);
}

}  // namespace telvo::protocol
