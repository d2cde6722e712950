// Why the connection ended and what the user reads about it.
#pragma once

#include <cstdint>
#include <string>

#include "telvo/session.h"

namespace telvo::protocol {

// Recorded with each going offline; the state is derived from it while offline.
enum class Ending : uint8_t {
    UserChose,
    NoAnswer,
    SentAway,
    NetworkError,
    TryAgain,
    Rejected,
    Asleep,  // the machine went to sleep
};

// Resend rounds (one a second) without a word from the server before a
// logged-on session says the server is not answering; the resends go on.
constexpr int kStalledAfterRounds = 10;

// Records why, then goes offline (the detail is the network error's text).
void endConnection(ICQSession* session, Ending ending, const std::string& detail = {});
// Records why only: the caller goes offline itself.
void noteEnding(ICQSession* session, Ending ending, const std::string& detail = {});
// The server a logon goes to, for "Connecting to HOST:PORT".
void noteServer(ICQSession* session, const std::string& host);

// ICQ_CONNECTION_* and the seconds to the next automatic logon.
int connectionState(ICQSession* session, int32_t* retryIn);
std::string connectionText(ICQSession* session);
// Logs on now when a lost or waiting connection has a logon planned.
bool retryNow(ICQSession* session);

}  // namespace telvo::protocol
