// What the server knows of one logged-on client.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <deque>
#include <optional>
#include <unordered_set>
#include <vector>

#include "server/passwordchecks.h"

namespace telvo::server {

using Clock = std::chrono::steady_clock;

// A packet waiting for its turn: one at a time is unacknowledged.
struct Outgoing {
    uint16_t command = 0;
    std::vector<uint8_t> parameters;
    int64_t messageId = 0;  // the stored message it carries, 0 none
    bool logonReply = false;
};

struct Session {
    uint32_t uin = 0;
    uint32_t sessionId = 0;
    uint32_t address = 0;     // network order
    uint16_t port = 0;        // host order
    uint32_t tcpPort = 0;     // of its peer listener, 0 when it takes no peer connections
    uint32_t ownAddress = 0;  // what it calls its own address, network order
    uint8_t direct = 0;       // its direct-connection flag
    PeerFields peerFields{};
    int32_t status = 0;
    std::vector<uint32_t> contacts;
    std::unordered_set<uint32_t> visibleTo;   // its visible list
    std::unordered_set<uint32_t> hiddenFrom;  // its invisible list
    bool announced = false;                   // its watchers have been told it is here
    Clock::time_point announceAfter;
    uint16_t sequence = 0;
    int packets = 0;
    Clock::time_point lastSeen;
    std::time_t since = 0;

    std::deque<Outgoing> queue;
    std::unordered_set<int64_t> messagesQueued;  // queued or in flight
    bool inFlight = false;
    bool flightHasLogonReply = false;
    bool established = false;  // its logon reply was acknowledged
    uint16_t flightSequence = 0;
    std::vector<uint8_t> flightBytes;
    std::vector<int64_t> flightMessages;
    int resendsLeft = 0;
    bool dirty = false;  // has a queue to start at the end of the batch

    // notices of messages to UINs without an account, this minute
    Clock::time_point noticeMinute{};
    int notices = 0;
    // The client's (first, second) sequence pairs handled lately, oldest
    // first: a repeat is acknowledged again, not handled again.
    std::deque<uint32_t> handledOrder;
    std::unordered_set<uint32_t> handled;

    // A newcomer for the same UIN waits while this session is asked whether it lives.
    bool probing = false;
    std::optional<LogonRequest> held;
};

}  // namespace telvo::server
