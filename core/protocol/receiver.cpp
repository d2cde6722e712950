#include "core/protocol/receiver.h"

#include <arpa/inet.h>

#include "common/lockedlist.h"
#include "core/protocol/codec/bytes.h"
#include "core/protocol/codec/v5codec.h"
#include "core/protocol/dispatch.h"
#include "core/protocol/dump.h"
#include "core/protocol/logon.h"
#include "core/protocol/protocolstate.h"
#include "core/protocol/transport.h"
#include "core/session/sessionwait.h"
#include "platform/windowregistry.h"
#include "telvo/core.h"
#include "telvo/net.h"
#include "telvo/peer.h"
#include "telvo/protocol.h"
#include "telvo/wm.h"

namespace telvo::protocol {

namespace {

constexpr int kOpenRetryMs = 1000;
// 500 rounds of 10 ms: the logon waits at most about 5 seconds for the contact list.
constexpr int kListLoadedRounds = 500;
constexpr int kListLoadedRoundMs = 10;
constexpr uint16_t kOldVersion = 3;
constexpr uint16_t kOldRejection = 100;
constexpr int kTrafficIndication = 5;

Clock* clockOf(ICQSession* session) {
    return session->timeSource != nullptr ? session->timeSource : systemClock();
}

bool fromServer(ICQSession* session, uint32_t address, uint16_t port) {
    return address == session->serverAddress.load() && port == session->serverPort.load();
}

// Tries until a socket is open and bound, and returns false only when the session was stopped. The
// port is read from the profile on each try, so a changed UDPPORT counts from the next one. A
// socket that cannot be bound is closed before the pause, so failed tries do not pile up open
// sockets.
bool openSocket(ICQSession* session) {
    Clock* clock = clockOf(session);
    while (session->running.load() == 1) {
        session->mode.store(-1);
        int32_t socket = ICQOpenUDP();
        if (socket > 0) {
            uint16_t port = static_cast<uint16_t>(loadLong(session, "UDPPORT", 0));
            if (ICQBindSocket(socket, port) == 0) {
                session->udpSocket.store(socket);
                return true;
            }
            ICQCloseSocket(socket);
        }
        session->udpSocket.store(0);
        // a real pause: a manual clock must not make this spin
        for (int waited = 0; waited < kOpenRetryMs && session->running.load() == 1; waited += 10)
            clock->sleepMs(10);
    }
    return false;
}

// The listener has its port already (startListener waits for it): the logon
// waits only for the contact list, which goes out with it.
void automaticLogon(ICQSession* session) {
    int32_t wanted = loadLong(session, "MODE", -1);
    session->wantedMode.store(wanted);
    if (wanted == -1)
        return;
    auto listReady = [session] {
        return (session->flags.load() & SF_LIST_LOADED) != 0 || session->running.load() != 1;
    };
    if (clockOf(session) == systemClock()) {
        session::waitForSessionChange(
            listReady, std::chrono::milliseconds(kListLoadedRounds * kListLoadedRoundMs));
    } else {
        // a clock a test moves by hand: its rounds, not real time
        for (int round = 0; round < kListLoadedRounds && !listReady(); ++round)
            clockOf(session)->sleepMs(kListLoadedRoundMs);
    }
    ICQSetMode(session, wanted);
}

constexpr uint16_t kCmdMessage = 260;
constexpr uint16_t kCmdStoredMessage = 220;

bool isMessage(uint16_t command) {
    return command == kCmdMessage || command == kCmdStoredMessage;
}

// A message is acknowledged only once it was filed; the rest of what the
// server sends is acknowledged before it is handled.
bool carriesMessage(const uint8_t* data, size_t length, uint16_t command) {
    if (command != kCmdCombined)
        return isMessage(command);
    v5::Reader reader(data, length);
    reader.skip(v5::kServerHeaderSize);
    uint8_t parts = 0;
    if (!reader.u8(parts))
        return false;
    for (uint8_t part = 0; part < parts; ++part) {
        uint16_t size = 0;
        const uint8_t* start = nullptr;
        if (!reader.u16(size) || !reader.bytes(size, start))
            return false;
        if (size >= v5::kServerHeaderSize && isMessage(v5::get16(start + 7)))
            return true;
    }
    return false;
}

// The parts handled when the server sent this packet before are skipped.
void splitCombined(ICQSession* session, const HandlingPacket& handling, PartlyHandled* record,
                   const uint8_t* data, size_t length, uint32_t address, uint16_t port,
                   uint32_t pair) {
    PartlyHandled unrecorded;
    PartlyHandled& partly = record != nullptr ? *record : unrecorded;
    uint32_t sessionId = v5::get32(data + 3);
    if (partly.sessionId != sessionId || partly.pair != pair) {
        partly.sessionId = sessionId;
        partly.pair = pair;
        partly.handled.reset();
    }
    v5::Reader reader(data, length);
    reader.skip(v5::kServerHeaderSize);
    uint8_t parts = 0;
    if (!reader.u8(parts)) {
        fatal(session, 7507, 210, "PROCPCK");
        return;
    }
    for (uint8_t part = 0; part < parts; ++part) {
        uint16_t size = 0;
        const uint8_t* start = nullptr;
        if (!reader.u16(size) || !reader.bytes(size, start)) {
            fatal(session, 7507, 210, "PROCPCK");
            return;
        }
        if (partly.handled[part])
            continue;
        if (size < v5::kServerHeaderSize) {
            dumpPacket(session, nullptr, "Invalid packet size", size, start, address, port);
            partly.handled.set(part);
            continue;
        }
        int notKeptBefore = handling.notKeptCount();
        dispatchPacket(session, start, size, address, port);
        if (handling.notKeptCount() == notKeptBefore)
            partly.handled.set(part);
    }
}

// The socket failed under the receiver: go offline as after a lost server and
// listen on a new socket; the reconnect delay then logs on again. Only the
// first error of a run alerts, and a run of them is paced.
void recoverFromReceiveError(ICQSession* session, int error, int failures) {
    if (failures == 1)
        netError(session, 16392, 61, error);
    ICQWriteSysLog(session, "Receive error %d, opening the socket again", error);
    // Closing takes the socket lock alone, so a send still in progress finishes first. The first
    // failure reopens at once, later ones in a row wait about a second. The result of openSocket
    // can be ignored: it fails only on a stop, which also ends the receive loop.
    ICQSetMode(session, -1);
    closeUdpSocket(session);
    if (failures > 1) {
        Clock* clock = clockOf(session);
        for (int waited = 0; waited < kOpenRetryMs && session->running.load() == 1; waited += 10)
            clock->sleepMs(10);
    }
    openSocket(session);
}

}  // namespace

void dispatchPacket(ICQSession* session, const uint8_t* packet, size_t length, uint32_t address,
                    uint16_t port) {
    uint16_t command = v5::get16(packet + 7);
    if (command == kCmdAck) {
        acknowledged(session, v5::get32(packet + 3), v5::get16(packet + 9), v5::get16(packet + 11));
        return;
    }
    const uint8_t* parameters = packet + v5::kServerHeaderSize;
    size_t count = length - v5::kServerHeaderSize;
    if (!dispatchCommand(session, command, parameters, count, address, port))
        dumpPacket(session, nullptr, "Unknown UDP command", length, packet, address, port);
}

void processDatagram(ICQSession* session, const uint8_t* data, size_t length, uint32_t address,
                     uint16_t port) {
    if (length >= 4 && v5::get16(data) == kOldVersion && v5::get16(data + 2) == kOldRejection) {
        // carries no session number: only the login server itself is believed
        if (fromServer(session, address, port))
            passwordRejected(session);
        return;
    }
    if (length < v5::kServerHeaderSize) {
        dumpPacket(session, nullptr, "Invalid packet size", length, data, address, port);
        return;
    }
    v5::ServerHeader header;
    v5::parseServerHeader(data, length, header);
    if (header.sessionId != session->sessionId.load() || header.sessionId == kNoSession) {
        dumpPacket(session, nullptr, "Invalid session number received", length, data, address,
                   port);
        return;
    }
    if (header.uin != session->uin) {
        dumpPacket(session, nullptr, "Invalid UIN number received", length, data, address, port);
        return;
    }
    // our own packets coming back are ignored, but a server on this host is not
    if (address == session->hostAddress.load() && !fromServer(session, address, port))
        return;
    session->silentMinutes.store(0);
    ProtocolState* protocol = state(session);
    if (protocol != nullptr) {
        protocol->unansweredRounds.store(0);
        ++protocol->heard;
    }
    if (header.command == kCmdAck) {
        acknowledged(session, header.sessionId, header.sequence1, header.sequence2);
        return;
    }
    postToMain(session, UM_PACKET, kTrafficIndication, static_cast<TelvoParam>(length));
    // a repeat (its acknowledgement was lost) is acknowledged again, handled once;
    // only this thread reads packets, so the window needs no lock
    uint32_t both = v5::get32(data + 9);
    session->lastReceived.store(both);
    if (protocol != nullptr && protocol->received.seen(header.sessionId, both)) {
        sendAck(session, address, port, header.sequence1, header.sequence2);
        return;
    }
    // nothing is acknowledged that was not kept: a message that found its
    // queue full comes again
    bool afterFiling = carriesMessage(data, length, header.command);
    if (!afterFiling)
        sendAck(session, address, port, header.sequence1, header.sequence2);
    bool kept = true;
    {
        HandlingPacket handling(header.sessionId);
        if (header.command == kCmdCombined)
            splitCombined(session, handling,
                          protocol != nullptr ? &protocol->partlyHandled : nullptr, data, length,
                          address, port, both);
        else
            dispatchPacket(session, data, length, address, port);
        kept = handling.notKeptCount() == 0;
    }
    if (afterFiling && !kept)
        return;
    if (protocol != nullptr)
        protocol->received.admit(header.sessionId, both);
    if (afterFiling)
        sendAck(session, address, port, header.sequence1, header.sequence2);
}

void udpReceiverMain(ICQSession* session) {
    if (session->pendingPackets == nullptr)
        createList(&session->memory, &session->pendingPackets);
    if (session->transfers == nullptr)
        createList(&session->memory, &session->transfers);
    state(session);
    // running is set by whoever starts this thread; a stop that came first
    // must end it at once, so it is never set here

    if (openSocket(session)) {
        // the listener attaches the peer state itself: nothing else does before it
        if ((session->flags.load() & SF_PEER) != 0)
            peer::startListener(session);
        else
            session->tcpThread.store(-1);
        automaticLogon(session);
        if (session->mainWindow.load() != 0)
            raiseEvent(session, 10);
    }
    postToMain(session, UM_RECEIVER, 1, 0);

    uint8_t buffer[v5::kMaxDatagram];
    int failures = 0;  // receive errors in a row
    while (session->running.load() == 1) {
        uint32_t address = 0;
        uint16_t port = 0;
        int got = ICQRecvFrom(session->udpSocket.load(), &address, &port, buffer, sizeof buffer);
        if (session->running.load() != 1)
            break;
        if (got < 0) {
            int error = ICQGetSockError();
            if (error == ICQ_SOCKERR_INTERRUPTED)
                continue;
            recoverFromReceiveError(session, error, ++failures);
            continue;
        }
        failures = 0;
        // an empty datagram is nobody's packet; it does not end the session
        if (got == 0)
            continue;
        if (ProtocolState* protocol = state(session))
            ++protocol->datagramsReceived;
        processDatagram(session, buffer, static_cast<size_t>(got), address, port);
    }

    postToMain(session, UM_RECEIVER, 0, 0);
    // a list change of the last packets stays, for the stop to save
    session->flags.fetch_and(SF_LIST_CHANGED);
    session->running.store(0);
    ICQCancelSocket(session->tcpSocket.load());
    if (ProtocolState* protocol = state(session))
        ++protocol->logonGeneration;
    closeUdpSocket(session);
    if (TelvoWindow system = session->systemWindow.load())
        platform::postMessage(system, TELVO_WM_CLOSE, 0, 0);
}

}  // namespace telvo::protocol
