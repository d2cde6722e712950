#include "core/protocol/logon.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/lockedlist.h"
#include "core/protocol/codec/bytes.h"
#include "core/protocol/commands.h"
#include "core/protocol/connectionstate.h"
#include "core/protocol/dump.h"
#include "core/protocol/protocolstate.h"
#include "core/protocol/transport.h"
#include "core/session/sessionthreads.h"
#include "telvo/contacts.h"
#include "telvo/core.h"
#include "telvo/events.h"
#include "telvo/history.h"
#include "telvo/net.h"
#include "telvo/peer.h"
#include "telvo/protocol.h"
#include "telvo/wm.h"

namespace telvo::protocol {

namespace {

constexpr const char* kDefaultServer = "localhost";
constexpr int32_t kDefaultPort = 4000;
constexpr int kLogonPauseMs = 5;
constexpr size_t kPasswordMax = 9;

std::vector<uint32_t> contactsWith(ICQSession* session, uint32_t flag) {
    std::vector<uint32_t> uins;
    LockedList* list = session->contacts;
    if (list == nullptr)
        return uins;
    ListWalk walk(list);
    for (void* element = listFirst(list); element != nullptr; element = listNext(list, element)) {
        auto* user = static_cast<ICQUser*>(element);
        uint32_t uin = user->uin.load();
        uint32_t flags = user->flags.load();
        // The flags were read once above, so both tests judge the same snapshot even if another
        // thread changes them.
        if (uin != 0 && (flags & UF_DELETED) == 0 && (flags & flag) != 0)
            uins.push_back(uin);
    }
    return uins;
}

// 1100 has done its part once the chain went on: a server that never
// acknowledges it would otherwise hear it every second for a minute.
void forgetPendingCompletion(ICQSession* session) {
    LockedList* list = session->pendingPackets;
    if (list == nullptr)
        return;
    ListWalk walk(list);
    for (void* element = listFirst(list); element != nullptr; element = listNext(list, element)) {
        if (static_cast<PendingPacket*>(element)->command == kCmdLogonCompletion) {
            listRemove(list, element);
            return;
        }
    }
}

// Sends a list in packets of at most 100 UINs, a window of them at a time (the
// rest leave as acknowledgements come); false when there was nothing to send.
bool sendList(ICQSession* session, uint16_t command, uint32_t flag) {
    std::vector<uint32_t> uins = contactsWith(session, flag);
    if (uins.empty())
        return false;
    std::vector<std::vector<uint8_t>> packets;
    for (size_t start = 0; start < uins.size(); start += kListUinsPerPacket) {
        size_t count = std::min(kListUinsPerPacket, uins.size() - start);
        std::vector<uint8_t>& parameters = packets.emplace_back();
        v5::Writer out(parameters);
        out.u8(static_cast<uint8_t>(count));
        for (size_t i = 0; i < count; ++i) out.u32(uins[start + i]);
    }
    ProtocolState* protocol = state(session);
    std::lock_guard<std::mutex> sending(protocol->chainSendMutex);
    std::vector<std::vector<uint8_t>> first;
    {
        std::lock_guard<std::mutex> lock(protocol->chainMutex);
        size_t now = std::min(kListWindow, packets.size());
        first.assign(packets.begin(), packets.begin() + static_cast<std::ptrdiff_t>(now));
        protocol->chain.command = command;
        protocol->chain.outstanding = static_cast<int>(packets.size());
        protocol->chain.packets = std::move(packets);
        protocol->chain.nextUnsent = now;
    }
    for (const auto& parameters : first)
        sendCommand(session, command, parameters.data(), parameters.size());
    return true;
}

// True when this acknowledgement was the last one of its list; otherwise the
// next waiting packet of the list takes the acknowledged one's place.
bool listDone(ICQSession* session, uint16_t command) {
    ProtocolState* protocol = state(session);
    std::lock_guard<std::mutex> sending(protocol->chainSendMutex);
    std::vector<uint8_t> next;
    {
        std::lock_guard<std::mutex> lock(protocol->chainMutex);
        ChainStep& chain = protocol->chain;
        if (chain.command != command)
            return false;
        protocol->chainMoved.store(true);
        if (--chain.outstanding <= 0) {
            chain = {};
            return true;
        }
        if (chain.nextUnsent >= chain.packets.size())
            return false;
        next = std::move(chain.packets[chain.nextUnsent++]);
    }
    sendCommand(session, command, next.data(), next.size());
    return false;
}

// Going offline ends any list under way and lets go of its packets.
void dropChain(ICQSession* session) {
    if (ProtocolState* protocol = session->protocol) {
        std::lock_guard<std::mutex> lock(protocol->chainMutex);
        protocol->chain = {};
    }
}

void finishLogon(ICQSession* session) {
    // At most one of these three runs. A pending basic-info update outranks a pending authorize
    // update, and with neither stored the SEARCH default of 1 asks for the user's own basic info.
    if (session->profile != 0) {
        if (loadLong(session, "updt:BasicInfo", 0) != 0)
            ICQSendBasicInfo(session);
        else if (loadLong(session, "updt:Authorize", 0) != 0)
            ICQSendSecurity(session);
        else if (loadLong(session, "SEARCH", 1) != 0)
            ICQRequestBasicInfo(session, 0, session->uin);
    }
    // a status chosen while the logon waited is sent now
    sendStatus(session, false);
    raiseEvent(session, ICQ_EVENT_LOGON_COMPLETE);
    ICQSendSecurity(session);
}

void afterContactList(ICQSession* session);

// An empty list sends no packet and so brings no acknowledgement to wait for; the next stage has
// to be called directly or the logon would stop here.
void afterVisibleList(ICQSession* session) {
    if (!sendList(session, kCmdInvisibleList, UF_INVISIBLE))
        finishLogon(session);
}

// Same rule as afterVisibleList, one stage earlier: with no visible and no invisible contacts,
// this call runs straight through to finishLogon.
void afterContactList(ICQSession* session) {
    if (!sendList(session, kCmdVisibleList, UF_VISIBLE))
        afterVisibleList(session);
}

std::vector<uint8_t> logonParameters(ICQSession* session, uint32_t tcpPort) {
    // strnlen stops after nine bytes, so a password that fills the field without a terminating
    // zero is still read within bounds.
    std::string password(session->password, strnlen(session->password, kPasswordMax));
    std::vector<uint8_t> parameters;
    v5::Writer out(parameters);
    auto now = std::chrono::system_clock::now().time_since_epoch();
    out.u32(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count()));
    out.u32(tcpPort);
    out.string(password);
    out.u32(0x000000D5);
    out.raw32(session->hostAddress.load());
    out.u8(tcpPort != 0 ? 4 : 0);
    // The word sent here is kept in toldWord, and sendStatus later compares against it to see
    // whether the server needs a new status.
    int32_t word = session->mode.load();
    if (ProtocolState* protocol = state(session))
        protocol->toldWord.store(word);
    out.u32(static_cast<uint32_t>(word));
    out.u32(3).u32(0).u32(0x00D50008).u32(0x00000050).u32(3).u32(0x01002900);
    return parameters;
}

// Seconds of the logon resends (each interval twice the last), and how long
// an attempt waits for any answer before it plans the next one.
constexpr int kFirstLogonResend = 1;
constexpr int kLogonGiveUp = 15;
constexpr uint16_t kFirstRetryDelay = 4;

// Called with the connection lock held; true when generation is no longer
// the attempt under way.
bool staleAttempt(ICQSession* session, ProtocolState* protocol, uint32_t generation) {
    return protocol->logonGeneration.load() != generation || session->running.load() != 1 ||
           (session->flags.load() & SF_CONNECTING) == 0;
}

void abandonLogon(ICQSession* session, ProtocolState* protocol, uint32_t generation,
                  const std::string& why) {
    auto lock = lockConnection(session);
    if (staleAttempt(session, protocol, generation))
        return;
    session->flags.fetch_and(~SF_CONNECTING);
    session->logonThread.store(-1);
    endConnection(session, Ending::NetworkError, why);
}

// Only the slow look-up runs unlocked; every write checks the attempt is still
// the current one, so a thread of an older attempt changes nothing.
void logonThreadMain(ICQSession* session, uint32_t generation) {
    ProtocolState* protocol = state(session);
    std::string server = loadString(session, "SERVER", "", 256);
    if (server.empty()) {
        warning(session, 0, 11, 266, "SETMOD");
        server = kDefaultServer;
    }
    noteServer(session, server);
    uint32_t address = ICQGetHostByName(server.c_str());
    if (address != 0)
        saveLong(session, "SRV_ADDR", static_cast<int32_t>(address));
    else
        address = static_cast<uint32_t>(loadLong(session, "SRV_ADDR", 0));
    if (address == 0) {
        abandonLogon(session, protocol, generation, "can't find the server " + server);
        return;
    }
    uint32_t tcpPort = 0;
    if (session->tcpSocket.load() > 0 && (session->flags.load() & SF_PEER) != 0) {
        int32_t port = ICQGetPort(session->tcpSocket.load());
        if (port <= 0) {
            abandonLogon(session, protocol, generation, "no port for direct connections");
            return;
        }
        tcpPort = static_cast<uint32_t>(port);
    }
    Clock* clock = session->timeSource != nullptr ? session->timeSource : systemClock();
    clock->sleepMs(kLogonPauseMs);
    // kept for profiles that look for it; nothing is drawn from it
    saveLong(session, "RANDSEED", static_cast<int32_t>(systemRandom(session) & 0x7FFFFFFF));
    auto lock = lockConnection(session);
    if (staleAttempt(session, protocol, generation))
        return;
    session->serverPort.store(static_cast<uint32_t>(loadLong(session, "SRVPort", kDefaultPort)));
    session->serverAddress.store(address);
    session->hostAddress.store(ICQGetHostIDFor(address));
    std::vector<uint8_t> parameters = logonParameters(session, tcpPort);
    sendCommand(session, kCmdLogon, parameters.data(), parameters.size());
    protocol->logonSeconds = 0;
    protocol->logonResendAt = kFirstLogonResend;
    protocol->logonInterval = kFirstLogonResend;
    session->logonThread.store(-1);
}

// A new attempt: a new generation, session id and sequence numbers, drawn
// here, before anything can arrive for it. Connection lock held.
void startLogonThread(ICQSession* session) {
    ProtocolState* protocol = state(session);
    if (protocol == nullptr)
        return;
    uint32_t generation = ++protocol->logonGeneration;
    protocol->refused.store(false);
    clearPending(session);
    {
        std::lock_guard<std::mutex> lock(protocol->sequenceMutex);
        session->sessionId.store(systemRandom(session) & 0x7FFFFFFFu);
        session->packetSequence.store(static_cast<uint16_t>(systemRandom(session) % 65535));
        session->messageSequence.store(0);
    }
    session->flags.fetch_and(~(SF_LOGGED_ON | SF_LIST_SENT | SF_LOGON_ACKED));
    session->resendCount.store(0);
    session->serverPort.store(static_cast<uint32_t>(loadLong(session, "SRVPort", kDefaultPort)));
    protocol->logonSeconds = -1;
    protocol->unansweredRounds.store(0);
    session->logonThread.store(1 + static_cast<int32_t>(generation & 0x3FFFFFFF));
    raiseEvent(session, ICQ_EVENT_CONNECTING);
    ++protocol->threadsAlive;
    try {
        std::thread([session, generation, protocol] {
            logonThreadMain(session, generation);
            --protocol->threadsAlive;
        }).detach();
    } catch (...) {
        --protocol->threadsAlive;
        session->logonThread.store(-1);
        session->flags.fetch_and(~SF_CONNECTING);
    }
}

// The logon thread cannot be killed: a new generation makes it give up.
void dropLogonThread(ICQSession* session) {
    if (ProtocolState* protocol = state(session)) {
        ++protocol->logonGeneration;
        protocol->logonSeconds = -1;
    }
    session->logonThread.store(-1);
    session->flags.fetch_and(~SF_CONNECTING);
}

// An attempt that heard nothing: the next one after a growing pause.
void attemptUnanswered(ICQSession* session, ProtocolState* protocol) {
    ICQWriteSysLog(session, "No answer from server");
    int failed = std::min(protocol->failedAttempts++, 8);
    int32_t most = std::max<int32_t>(loadLong(session, "RECONNECT", 120), 1);
    auto delay = static_cast<uint16_t>(std::min<int32_t>(kFirstRetryDelay << failed, most));
    endConnection(session, Ending::NoAnswer);
    session->reconnectDelay.store(delay);
}

// Once a second while a logon waits: resends it, or gives the attempt up
// (true; the pause before the next one starts with the next second).
bool logonSecond(ICQSession* session) {
    ProtocolState* protocol = state(session);
    if (protocol == nullptr || (session->flags.load() & SF_CONNECTING) == 0 ||
        protocol->logonSeconds < 0)
        return false;
    int now = ++protocol->logonSeconds;
    if (now >= kLogonGiveUp) {
        attemptUnanswered(session, protocol);
        return true;
    }
    if (now >= protocol->logonResendAt) {
        protocol->logonInterval *= 2;
        protocol->logonResendAt = now + protocol->logonInterval;
        resendCommand(session, kCmdLogon);
    }
    return false;
}

void markContactsOffline(ICQSession* session) {
    std::vector<ICQUser*> changed;
    LockedList* list = session->contacts;
    if (list == nullptr)
        return;
    {
        ListWalk walk(list);
        for (void* element = listFirst(list); element != nullptr;
             element = listNext(list, element)) {
            auto* user = static_cast<ICQUser*>(element);
            if (user->uin.load() == 0)
                continue;
            // exchange sets -1 and returns the former mode in one step. Contacts that were offline
            // already get no event and cause no redraw.
            if (user->mode.exchange(-1) != -1) {
                uint16_t icon = static_cast<uint16_t>(ICQQueryModeBitmap(-1));
                user->modeIcon.store(icon);
                user->shownIcon.store(icon);
                history::closeUserFiles(user);
                changed.push_back(user);
            }
        }
        // The events follow in a second pass, so a handler finds the whole list marked offline,
        // not half of it.
        for (ICQUser* user : changed) notify::userEvent(session, 2, user);
    }
    if (!changed.empty())
        ICQRedrawUsers(session);
}

void goOffline(ICQSession* session) {
    session->retryCount.store(static_cast<uint16_t>(loadLong(session, "retry:Offline", 3)));
    dropLogonThread(session);
    dropChain(session);
    // nothing of this session leaves after its goodbye
    clearPending(session);
    markContactsOffline(session);
    sendDisconnectNotice(session);
    {
        ProtocolState* protocol = state(session);
        std::unique_lock<std::mutex> lock;
        if (protocol != nullptr)
            lock = std::unique_lock<std::mutex>(protocol->sequenceMutex);
        session->sessionId.store(kNoSession);
        session->messageSequence.store(0);
    }
    session->mode.store(-1);
    session->flags.fetch_and(~(SF_LOGGED_ON | SF_CONNECTING));
    raiseEvent(session, ICQ_EVENT_OFFLINE);
    broadcast(session, UM_ONLINE, 0, -1);
    session->reconnectDelay.store(static_cast<uint16_t>(loadLong(session, "RECONNECT", 120)));
}

}  // namespace

int32_t buildStatusWord(ICQSession* session, int32_t requested) {
    // Returns before anything is stored, so wantedMode and "MODE" keep the last online status for
    // a later logon.
    if (requested == -1)
        return -1;
    // Keeps the low nine bits and drops flag bits, so a complete word can be passed in again and
    // gets its flags anew. A request of 0x20 with SF_WEBPRES set and HIDEIP on, but neither
    // birthday nor NAT, becomes 0x00030020.
    int32_t word = requested & 0x1FF;
    uint32_t flags = session->flags.load();
    if ((flags & SF_WEBPRES) != 0)
        word |= 0x00010000;
    if (loadLong(session, "HIDEIP", 1) != 0)
        word |= 0x00020000;
    if ((flags & SF_BIRTHDAY) != 0)
        word |= 0x00080000;
    if ((flags & SF_BEHIND_NAT) != 0)
        word |= 0x00100000;
    session->wantedMode.store(word);
    // Only the plain status is saved; the flag bits depend on settings that may differ at the next
    // logon.
    saveLong(session, "MODE", requested & 0x1FF);
    return word;
}

void sendStatus(ICQSession* session, bool unconditional) {
    auto lock = lockConnection(session);
    if ((session->flags.load() & SF_CONNECTING) != 0 || session->mode.load() == -1)
        return;
    ProtocolState* protocol = state(session);
    int32_t word = buildStatusWord(session, session->mode.load());
    int32_t told = protocol != nullptr ? protocol->toldWord.load() : -1;
    if (!unconditional && word == told)
        return;
    session->mode.store(word);
    if (protocol != nullptr)
        protocol->toldWord.store(word);
    std::vector<uint8_t> parameters;
    v5::Writer(parameters).u32(static_cast<uint32_t>(word));
    sendCommand(session, kCmdStatus, parameters.data(), parameters.size());
    raiseEvent(session, ICQ_EVENT_STATUS);
    broadcast(session, UM_ONLINE, 1, word & 0x1FF);
}

bool isChainList(uint16_t command) {
    return command == kCmdContactList || command == kCmdVisibleList || command == kCmdInvisibleList;
}

void logonChain(ICQSession* session, uint16_t command) {
    switch (command) {
        case kCmdLogon:
            if ((session->flags.fetch_or(SF_LOGON_ACKED) & SF_LOGON_ACKED) == 0)
                raiseEvent(session, ICQ_EVENT_CONTACTED);
            break;
        case kCmdLogonCompletion:
            if ((session->flags.load() & SF_LOGGED_ON) == 0)
                break;
            if ((session->flags.fetch_or(SF_LIST_SENT) & SF_LIST_SENT) == 0) {
                forgetPendingCompletion(session);
                // a new user without contacts still completes the logon
                if (!sendList(session, kCmdContactList, UF_CONFIRMED))
                    afterContactList(session);
            }
            break;
        case kCmdContactList:
            if (listDone(session, command))
                afterContactList(session);
            break;
        case kCmdVisibleList:
            if (listDone(session, command))
                afterVisibleList(session);
            break;
        case kCmdInvisibleList:
            if (listDone(session, command))
                finishLogon(session);
            break;
        default:
            break;
    }
}

void logonAccepted(ICQSession* session, const uint8_t* parameters, size_t length) {
    auto lock = lockConnection(session);
    // a late reply for an attempt that was given up, or a second reply for
    // this one, is not a logon
    if ((session->flags.load() & SF_CONNECTING) == 0)
        return;
    ProtocolState* protocol = state(session);
    if (protocol == nullptr || protocol->logonSeconds < 0)
        return;
    // a server that does not say how it sees us leaves our own idea
    uint32_t address = session->hostAddress.load();
    v5::Reader reader(parameters, length);
    reader.skip(12);
    reader.raw32(address);
    session->publicAddress.store(address);
    switch (loadLong(session, "NATCHECK", 2)) {
        case 0:
            if (chkForNat(session, address) == 1)
                session->flags.fetch_or(SF_BEHIND_NAT);
            else
                session->flags.fetch_and(~SF_BEHIND_NAT);
            break;
        case 1:
            session->flags.fetch_or(SF_BEHIND_NAT);
            break;
        case 2:
            session->flags.fetch_and(~SF_BEHIND_NAT);
            break;
        default:
            break;
    }
    dropLogonThread(session);
    // the reply answers the logon whether or not its acknowledgement came
    removePending(session, kCmdLogon);
    protocol->failedAttempts = 0;
    session->flags.fetch_or(SF_LOGGED_ON);
    session->retryCount.store(static_cast<uint16_t>(loadLong(session, "retry:Offline", 60)));
    session->reconnectDelay.store(0);
    sendCommand(session, kCmdLogonCompletion, nullptr, 0);
    if (session->mode.load() == -1) {
        int32_t mode = session->wantedMode.load();
        if (mode == -1)
            mode = loadLong(session, "MODE", 0);
        if (mode == -1)
            mode = 0;
        session->mode.store(mode);
    }
    raiseEvent(session, ICQ_EVENT_ONLINE);
    broadcast(session, UM_ONLINE, 1, session->mode.load());
}

void serverGoAway(ICQSession* session, int event, uint16_t delay) {
    auto lock = lockConnection(session);
    // an answer to a packet that was on its way when the session went offline
    // has nothing left to end, and must not move a reconnect already planned
    if (session->mode.load() == -1 && !(session->flags.load() & SF_CONNECTING))
        return;
    raiseEvent(session, event);
    endConnection(session, event == ICQ_EVENT_TRY_AGAIN ? Ending::TryAgain : Ending::SentAway);
    session->reconnectDelay.store(delay);
}

void passwordRejected(ICQSession* session) {
    // a repeated refusal of the same attempt is not a second alert
    ProtocolState* protocol = state(session);
    if (protocol == nullptr || protocol->refused.exchange(true))
        return;
    noteEnding(session, Ending::Rejected);
    raiseEvent(session, ICQ_EVENT_REJECTED);
    // the saved password stays: a server at fault would otherwise cost every user
    // theirs; the logon dialog replaces it when the user saves a new one
    // the alert follows once offline, so whoever reads the state meanwhile reads "rejected"
    leaveRejected(session);
}

void announceRejection(ICQSession* session) {
    notify::waitForMainWindow(session);
    fatal(session, 7502, 644, "PROCPCK");
}

void protocolSecond(ICQSession* session) {
    auto lock = lockConnection(session);
    uint32_t flags = session->flags.load();
    if ((flags & SF_CONNECTING) == 0 && session->mode.load() != -1)
        resendPending(session);
    else if (logonSecond(session))
        return;
    if (session->mode.load() == -1 && session->reconnectDelay.load() != 0) {
        uint16_t left = static_cast<uint16_t>(session->reconnectDelay.load() - 1);
        session->reconnectDelay.store(left);
        if (left == 0)
            ICQSetMode(session, session->wantedMode.load());
        return;
    }
    bool loggedOn = (session->flags.load() & SF_LOGGED_ON) != 0;
    lock.unlock();
    if (loggedOn)
        requestNextBasicInfo(session);
}

void protocolMinute(ICQSession* session) {
    settleDumps(session);
    auto lock = lockConnection(session);
    if ((session->flags.load() & SF_LOGGED_ON) != 0) {
        sendKeepAlive(session);
        return;
    }
    uint8_t silent = static_cast<uint8_t>(session->silentMinutes.load() + 1);
    session->silentMinutes.store(silent);
    if (session->mode.load() != -1 && silent > 2) {
        session->silentMinutes.store(0);
        ICQWriteSysLog(session, "No answer from server");
        endConnection(session, Ending::NoAnswer);
    }
}

int threadsAlive(ICQSession* session) {
    ProtocolState* protocol = session->protocol;
    return protocol != nullptr ? protocol->threadsAlive.load() : 0;
}

// ---- exports ----

int setMode(ICQSession* session, int32_t requested) {
    auto lock = lockConnection(session);
    if (session->udpSocket.load() <= 0)
        return session->mode.load();
    if (requested == kOfflineRequest)
        requested = -1;
    if (requested == -1) {
        clearPending(session);
        session->messageSequence.store(0);
    }
    peer::modeRequested(session, requested);
    if (requested == session->mode.load())
        return requested;
    if (requested == -1) {
        goOffline(session);
    } else if (session->mode.load() != -1) {
        session->mode.store(buildStatusWord(session, requested));
        sendStatus(session, true);
    } else if ((session->flags.load() & SF_CONNECTING) == 0) {
        int32_t word = buildStatusWord(session, requested);
        session->wantedMode.store(word);
        session->mode.store(word);
        // marked before the thread runs, so a status change meanwhile sends nothing
        session->flags.fetch_or(SF_CONNECTING);
        startLogonThread(session);
    }
    return session->mode.load();
}

}  // namespace telvo::protocol

extern "C" int ICQSetMode(ICQSession* session, int32_t mode) {
    if (session == nullptr)
        return -1;
    try {
        auto lock = telvo::protocol::lockConnection(session);
        if (ProtocolState* protocol = session->protocol)
            ++protocol->asks;
        if ((mode == -1 || mode == telvo::protocol::kOfflineRequest) &&
            session->udpSocket.load() > 0)
            telvo::protocol::noteEnding(session, telvo::protocol::Ending::UserChose);
        return telvo::protocol::setMode(session, mode);
    } catch (...) {
        return -1;
    }
}
