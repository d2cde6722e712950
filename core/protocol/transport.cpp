#include "core/protocol/transport.h"

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <arpa/inet.h>

#include "common/lockedlist.h"
#include "core/protocol/codec/bytes.h"
#include "core/protocol/codec/v5codec.h"
#include "core/protocol/connectionstate.h"
#include "core/protocol/logon.h"
#include "core/protocol/protocolstate.h"
#include "platform/windowregistry.h"
#include "telvo/contacts.h"
#include "telvo/core.h"
#include "telvo/history.h"
#include "telvo/net.h"
#include "telvo/protocol.h"
#include "telvo/user.h"
#include "telvo/wm.h"

namespace telvo::protocol {

// The port is in network order here, while sendTo and sendAck take it in host order and convert
// it. Returns 0 on success, otherwise the socket error.
int sendDatagram(ICQSession* session, uint32_t address, uint16_t port, const uint8_t* bytes,
                 size_t length) {
    ProtocolState* protocol = state(session);
    if (protocol == nullptr)
        return ICQSendTo(session->udpSocket.load(), address, port, bytes, static_cast<int>(length));
    std::shared_lock lock(protocol->udpSocketMutex);
    return ICQSendTo(session->udpSocket.load(), address, port, bytes, static_cast<int>(length));
}

void closeUdpSocket(ICQSession* session) {
    ProtocolState* protocol = state(session);
    std::unique_lock<std::shared_mutex> lock;
    if (protocol != nullptr)
        lock = std::unique_lock(protocol->udpSocketMutex);
    // The number is swapped for -1 while no sender holds the lock, so a later send cannot use the
    // closed socket.
    ICQCloseSocket(session->udpSocket.exchange(-1));
}

namespace {

constexpr int kNotifyDefault = 6;
constexpr uint16_t kCmdOnlineMessage = 270;
constexpr uint16_t kCmdOfflineMessage = 1110;
// With this many resends left and nothing heard since it left, a message asks
// with a keep-alive whether the server is still there.
constexpr int16_t kProbeResendsLeft = 5;
thread_local uint32_t t_lastMessage = 0;

bool isMessage(uint16_t command) {
    return command == kCmdOnlineMessage || command == kCmdOfflineMessage;
}

void noteDelivery(ProtocolState* protocol, uint32_t id, Delivery state) {
    std::lock_guard<std::mutex> lock(protocol->deliveryMutex);
    if (state == Delivery::Delivered)
        protocol->sentMessages.erase(id);
    for (auto& [known, was] : protocol->deliveries)
        if (known == id) {
            if (was == static_cast<uint8_t>(Delivery::Waiting))
                was = static_cast<uint8_t>(state);
            return;
        }
    protocol->deliveries.emplace_back(id, static_cast<uint8_t>(state));
    if (protocol->deliveries.size() > kDeliveriesKept)
        protocol->deliveries.pop_front();
    while (protocol->sentMessages.size() > kDeliveriesKept)
        protocol->sentMessages.erase(protocol->sentMessages.begin());
}

// The contact and type from a message's parameters (UIN, type, ...).
void rememberMessage(ProtocolState* protocol, uint32_t id, const void* parameters, size_t length) {
    if (parameters == nullptr || length < 6)
        return;
    const auto* bytes = static_cast<const uint8_t*>(parameters);
    ProtocolState::SentMessage sent;
    for (int i = 0; i < 4; ++i) sent.uin |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    sent.type = static_cast<uint16_t>(bytes[4] | bytes[5] << 8);
    std::lock_guard<std::mutex> lock(protocol->deliveryMutex);
    protocol->sentMessages[id] = std::move(sent);
}

std::optional<ProtocolState::SentMessage> takeMessage(ProtocolState* protocol, uint32_t id) {
    std::lock_guard<std::mutex> lock(protocol->deliveryMutex);
    auto found = protocol->sentMessages.find(id);
    if (found == protocol->sentMessages.end())
        return std::nullopt;
    ProtocolState::SentMessage sent = std::move(found->second);
    protocol->sentMessages.erase(found);
    return sent;
}

// A following record in the contact's history and a word to its window; the
// system log line says it for every message.
void markNotDelivered(ICQSession* session, ProtocolState* protocol, uint32_t id, const char* why) {
    ICQWriteSysLog(session, "Message not delivered: %s", why);
    std::optional<ProtocolState::SentMessage> sent = takeMessage(protocol, id);
    if (!sent || sent->uin == 0)
        return;
    ICQUser* user = ICQQueryUser(session, sent->uin);
    if (user == nullptr)
        return;
    history::recordNotDelivered(session, user, sent->text.c_str());
    TelvoWindow window = user->messageWindow.load();
    // a refresh replacing the record meanwhile takes the window along
    if (window == 0)
        if (ICQUser* current = ICQQueryUser(session, sent->uin))
            window = current->messageWindow.load();
    if (window)
        platform::postMessage(window, UM_NOTDELIVERED, static_cast<TelvoParam>(sent->uin),
                              static_cast<TelvoParam>(id));
}
constexpr int kNotifyGapMs = 5;

// Holds values and no pointer to the list element, because an acknowledgement may remove the
// element as soon as the walk ends.
struct Copy {
    uint32_t id;
    uint32_t address;
    uint16_t port;
    uint16_t command;
    bool firstResend;
    std::vector<uint8_t> bytes;
};

std::atomic_ref<int16_t> retriesOf(PendingPacket* pending) {
    return std::atomic_ref<int16_t>(pending->retries);
}

// Stands in for missing parameters, so that the length encodePacket divides by is not 0.
std::vector<uint8_t> filler(ICQSession* session) {
    std::vector<uint8_t> bytes(v5::kFillerSize);
    uint32_t value = draw(session);
    v5::put32(bytes.data(), value);
    return bytes;
}

std::vector<uint8_t> encodePacket(ICQSession* session, uint16_t command, uint16_t first,
                                  uint16_t second, const uint8_t* parameters, size_t length) {
    v5::ClientHeader header{session->uin, session->sessionId.load(), command, first, second};
    uint32_t total = static_cast<uint32_t>(v5::kClientHeaderSize + length);
    // The remainder is taken by the parameter length, so r1 points into the parameters: with 4
    // bytes of them it is the header size plus 0 to 3. The length must not be 0.
    uint32_t r1 = draw(session) % (total - v5::kClientHeaderSize) + v5::kClientHeaderSize;
    uint32_t r2 = draw(session) % 255;
    return v5::encodeWith(header, parameters, length, r1, r2);
}

void goOfflineOnNetwork(ICQSession* session, const char* text) {
    // The event is raised only if the session was online; a failure while connecting ends the
    // attempt without it.
    if ((session->flags.load() & SF_CONNECTING) == 0 && session->mode.load() != -1)
        raiseEvent(session, ICQ_EVENT_NETWORK_ERROR);
    ICQWriteSysLog(session, "%s", text);
    endConnection(session, Ending::NetworkError, text);
}

// One transmission; false when the session went offline over it.
bool transmit(ICQSession* session, uint32_t address, uint16_t port,
              const std::vector<uint8_t>& bytes) {
    // Without a known server nothing is sent, but the packet stays in the list and the session
    // stays as it is.
    if (address == 0 || port == 0)
        return true;
    int error = sendDatagram(session, address, port, bytes.data(), bytes.size());
    if (error == 0) {
        if (ProtocolState* protocol = state(session))
            ++protocol->packetsSent;
        return true;
    }
    switch (error) {
        case ICQ_SOCKERR_NOBUFS:
            return true;  // the next resend tries again
        case ICQ_SOCKERR_NETDOWN:
            goOfflineOnNetwork(session, "Network down");
            return false;
        case ICQ_SOCKERR_NETUNREACH:
            goOfflineOnNetwork(session, "Network is unreachable");
            return false;
        case ICQ_SOCKERR_HOSTUNREACH:
            goOfflineOnNetwork(session, "No route to host");
            return false;
        default:
            netError(session, 16385, 208, error);
            endConnection(session, Ending::NetworkError, "socket error " + std::to_string(error));
            return false;
    }
}

bool queueAndSend(ICQSession* session, uint32_t address, uint16_t port, uint16_t command,
                  const void* parameters, size_t length, bool countSecond) {
    std::vector<uint8_t> fill;
    const uint8_t* bytes = static_cast<const uint8_t*>(parameters);
    if (bytes == nullptr || length == 0) {
        fill = filler(session);
        bytes = fill.data();
        length = fill.size();
    }
    auto lock = lockConnection(session);
    // an ended session sends nothing more; the next attempt draws a new id
    uint32_t sessionId = session->sessionId.load();
    uint32_t handling = HandlingPacket::current();
    if (sessionId == kNoSession || (handling != kNoSession && handling != sessionId))
        return false;
    uint16_t first = 0;
    uint16_t second = 0;
    nextSequences(session, countSecond, first, second);
    std::vector<uint8_t> packet = encodePacket(session, command, first, second, bytes, length);

    ProtocolState* protocol = state(session);
    if (session->pendingPackets == nullptr || protocol == nullptr) {
        fatal(session, 7501, 166, "SEND");
        return false;
    }
    // the element is complete before the list shows it: an acknowledgement or
    // going offline may remove it at once
    size_t size = offsetof(PendingPacket, packet) + packet.size();
    std::vector<uint8_t> element(size, 0);
    auto* filled = reinterpret_cast<PendingPacket*>(element.data());
    filled->address = address;
    filled->port = htons(port);
    filled->secondSequence = second;
    filled->firstSequence = first;
    filled->sessionId = sessionId;
    filled->heardAtSend = protocol->heard.load();
    filled->command = command;
    filled->length = static_cast<uint32_t>(packet.size());
    filled->id = protocol->nextPacketId++;
    std::memcpy(filled->packet, packet.data(), packet.size());
    // the first transmission below uses one of the packet's sends
    int16_t retries = static_cast<int16_t>(session->retryCount.load());
    filled->retries = static_cast<int16_t>(retries - 1);
    if (retries <= 0)
        session->flags.fetch_or(SF_RESENDS_OUT);
    if (listAppend(session->pendingPackets, size, element.data()) == nullptr) {
        fatal(session, 7501, 166, "SEND");
        return false;
    }
    if (isMessage(command)) {
        noteDelivery(protocol, filled->id, Delivery::Waiting);
        rememberMessage(protocol, filled->id, parameters, length);
        t_lastMessage = filled->id;
    }
    transmit(session, address, htons(port), packet);
    return true;
}

}  // namespace

bool sendTo(ICQSession* session, uint32_t address, uint16_t port, uint16_t command,
            const void* parameters, size_t length) {
    if (length > v5::kMaxParameters) {
        fatal(session, 7507, 125, "SEND");
        return false;
    }
    return queueAndSend(session, address, port, command, parameters, length, true);
}

bool sendCommand(ICQSession* session, uint16_t command, const void* parameters, size_t length) {
    return sendTo(session, session->serverAddress.load(),
                  static_cast<uint16_t>(session->serverPort.load()), command, parameters, length);
}

// Does the same as sendCommand but without the kMaxParameters limit, for callers whose parameters
// may be longer.
bool sendLong(ICQSession* session, uint16_t command, const void* parameters, size_t length) {
    return queueAndSend(session, session->serverAddress.load(),
                        static_cast<uint16_t>(session->serverPort.load()), command, parameters,
                        length, true);
}

// Does not count as a message: the second sequence number is 0 and messageSequence stays where it
// is. The null parameters are replaced by filler.
bool sendKeepAlive(ICQSession* session) {
    return queueAndSend(session, session->serverAddress.load(),
                        static_cast<uint16_t>(session->serverPort.load()), kCmdKeepAlive, nullptr,
                        0, false);
}

// Returns the sequence numbers of the received packet instead of drawing new ones, so the server
// can match it. A failed send is reported but does not end the connection.
void sendAck(ICQSession* session, uint32_t address, uint16_t port, uint16_t sequence1,
             uint16_t sequence2) {
    std::vector<uint8_t> fill = filler(session);
    std::vector<uint8_t> packet =
        encodePacket(session, kCmdAck, sequence1, sequence2, fill.data(), fill.size());
    int error = sendDatagram(session, address, htons(port), packet.data(), packet.size());
    if (error != 0)
        netError(session, 16385, 501, error);
}

void sendDisconnectNotice(ICQSession* session) {
    // Clears the flag and reads its old value in one step. Nothing is sent unless the logon was
    // acknowledged or completed, because the server then has no session to end.
    uint32_t before = session->flags.fetch_and(~SF_LOGON_ACKED);
    if ((before & (SF_LOGON_ACKED | SF_LOGGED_ON)) == 0)
        return;
    static const char kText[] = "B_USER_DISCONNECTED";
    std::vector<uint8_t> parameters;
    v5::Writer out(parameters);
    // sizeof counts the terminator: the length is 20, then come the 20 bytes and the number 5,
    // together 24 bytes.
    out.u16(sizeof kText).bytes(kText, sizeof kText).u16(5);
    uint16_t first = 0;
    uint16_t second = 0;
    nextSequences(session, false, first, second);
    std::vector<uint8_t> packet =
        encodePacket(session, kCmdDisconnect, first, second, parameters.data(), parameters.size());
    int times = loadLong(session, "NOTIFY:OFF", kNotifyDefault);
    Clock* clock = session->timeSource != nullptr ? session->timeSource : systemClock();
    // The same encoded packet goes out each time, with the same sequence numbers, since nothing
    // waits for an answer. The default of 6 sends has five pauses of 5 ms; 0 sends none, and the
    // first error stops the rest.
    for (int i = 0; i < times; ++i) {
        if (sendDatagram(session, session->serverAddress.load(),
                         htons(static_cast<uint16_t>(session->serverPort.load())), packet.data(),
                         packet.size()) != 0)
            break;
        if (i + 1 < times)
            clock->sleepMs(kNotifyGapMs);
    }
}

void acknowledged(ICQSession* session, uint32_t sessionId, uint16_t firstSequence,
                  uint16_t secondSequence) {
    LockedList* list = session->pendingPackets;
    if (list == nullptr)
        return;
    auto lock = lockConnection(session);
    if (ProtocolState* protocol = session->protocol)
        protocol->unansweredRounds.store(0);
    uint16_t command = 0;
    uint32_t id = 0;
    bool found = false;
    {
        ListWalk walk(list);
        for (void* element = listFirst(list); element != nullptr;
             element = listNext(list, element)) {
            auto* pending = static_cast<PendingPacket*>(element);
            if (pending->sessionId == sessionId && pending->firstSequence == firstSequence &&
                pending->secondSequence == secondSequence) {
                command = pending->command;
                id = pending->id;
                found = listRemove(list, element) == 0;
                break;
            }
        }
    }
    if (!found)
        return;
    if (isMessage(command) && session->protocol != nullptr)
        noteDelivery(session->protocol, id, Delivery::Delivered);
    logonChain(session, command);
}

void resendCommand(ICQSession* session, uint16_t command) {
    LockedList* list = session->pendingPackets;
    if (list == nullptr)
        return;
    auto lock = lockConnection(session);
    std::vector<Copy> copies;
    {
        ListWalk walk(list);
        for (void* element = listFirst(list); element != nullptr;
             element = listNext(list, element)) {
            auto* pending = static_cast<PendingPacket*>(element);
            if (pending->command == command && pending->sessionId == session->sessionId.load())
                copies.push_back(
                    {pending->id, pending->address, static_cast<uint16_t>(pending->port),
                     pending->command, false,
                     std::vector<uint8_t>(pending->packet, pending->packet + pending->length)});
        }
    }
    for (const Copy& copy : copies) {
        session->resendCount.fetch_add(1);
        if (!transmit(session, copy.address, copy.port, copy.bytes))
            return;
    }
}

void removePending(ICQSession* session, uint16_t command) {
    LockedList* list = session->pendingPackets;
    if (list == nullptr)
        return;
    std::vector<void*> answered;
    ListWalk walk(list);
    for (void* element = listFirst(list); element != nullptr; element = listNext(list, element))
        if (static_cast<PendingPacket*>(element)->command == command)
            answered.push_back(element);
    for (void* element : answered) listRemove(list, element);
}

void resendPending(ICQSession* session) {
    LockedList* list = session->pendingPackets;
    if (list == nullptr)
        return;
    // held while sending too: going offline cannot slip between a copy and its send
    auto lock = lockConnection(session);
    std::vector<Copy> copies;
    std::vector<void*> givenUp;
    std::vector<uint32_t> refused;
    bool probe = false;
    // A list that still moves is only waiting for its window, not lost.
    ProtocolState* protocol = state(session);
    uint32_t heard = protocol != nullptr ? protocol->heard.load() : 0;
    bool chainMoved = protocol != nullptr && protocol->chainMoved.exchange(false);
    {
        // copied under the walk, sent outside it
        ListWalk walk(list);
        for (void* element = listFirst(list); element != nullptr;
             element = listNext(list, element)) {
            auto* pending = static_cast<PendingPacket*>(element);
            if (chainMoved && isChainList(pending->command))
                continue;
            int16_t before = retriesOf(pending).fetch_sub(1);
            bool firstResend = pending->resends++ == 0;
            if (before <= 0) {
                // servers that never acknowledge 1100 must not take the session offline
                if (pending->command == kCmdLogonCompletion) {
                    givenUp.push_back(element);
                    continue;
                }
                // the server spoke meanwhile: it refuses this message, and one
                // refused message does not cut the user off
                if (isMessage(pending->command) && pending->heardAtSend != heard) {
                    givenUp.push_back(element);
                    refused.push_back(pending->id);
                    continue;
                }
                session->flags.fetch_or(SF_RESENDS_OUT);
            } else if (before == kProbeResendsLeft && isMessage(pending->command) &&
                       pending->heardAtSend == heard) {
                probe = true;
            }
            copies.push_back(
                {pending->id, pending->address, static_cast<uint16_t>(pending->port),
                 pending->command, firstResend,
                 std::vector<uint8_t>(pending->packet, pending->packet + pending->length)});
        }
        for (void* element : givenUp) listRemove(list, element);
    }
    for (uint32_t id : refused) {
        noteDelivery(protocol, id, Delivery::NotDelivered);
        markNotDelivered(session, protocol, id, "the server did not take it");
    }
    if (probe)
        sendKeepAlive(session);
    if (!copies.empty() && protocol != nullptr)
        ++protocol->unansweredRounds;
    for (const Copy& copy : copies) {
        session->resendCount.fetch_add(1);
        if (!transmit(session, copy.address, copy.port, copy.bytes))
            return;
        if (copy.command == kCmdLogonCompletion && copy.firstResend)
            logonChain(session, kCmdLogonCompletion);
    }
    if ((session->flags.fetch_and(~SF_RESENDS_OUT) & SF_RESENDS_OUT) != 0) {
        ICQWriteSysLog(session, "Server not responding");
        endConnection(session, Ending::NoAnswer);
    }
}

void clearPending(ICQSession* session) {
    auto lock = lockConnection(session);
    // messages that leave unacknowledged with the session were not delivered:
    // no later attempt sends them again
    if (ProtocolState* protocol = session->protocol) {
        std::vector<uint32_t> waiting;
        {
            std::lock_guard<std::mutex> deliveries(protocol->deliveryMutex);
            for (auto& [id, was] : protocol->deliveries)
                if (was == static_cast<uint8_t>(Delivery::Waiting)) {
                    was = static_cast<uint8_t>(Delivery::NotDelivered);
                    waiting.push_back(id);
                }
        }
        for (uint32_t id : waiting)
            markNotDelivered(session, protocol, id, "the session went offline");
        std::lock_guard<std::mutex> deliveries(protocol->deliveryMutex);
        protocol->sentMessages.clear();
    }
    if (session->pendingPackets != nullptr)
        listClear(session->pendingPackets);
}

Delivery deliveryOf(ICQSession* session, uint32_t token) {
    ProtocolState* protocol = session->protocol;
    if (protocol == nullptr || token == 0)
        return Delivery::Unknown;
    std::lock_guard<std::mutex> lock(protocol->deliveryMutex);
    for (const auto& [id, state] : protocol->deliveries)
        if (id == token)
            return static_cast<Delivery>(state);
    return Delivery::Unknown;
}

uint32_t lastQueuedMessage() {
    return t_lastMessage;
}

void describeMessage(ICQSession* session, uint32_t token, const std::string& text) {
    ProtocolState* protocol = session->protocol;
    if (protocol == nullptr || token == 0)
        return;
    std::lock_guard<std::mutex> lock(protocol->deliveryMutex);
    auto found = protocol->sentMessages.find(token);
    if (found != protocol->sentMessages.end())
        found->second.text = text;
}

size_t pendingCount(ICQSession* session) {
    return session->pendingPackets != nullptr ? listCount(session->pendingPackets) : 0;
}

}  // namespace telvo::protocol
