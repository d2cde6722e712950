#include "core/protocol/connectionstate.h"

#include <cstring>
#include <mutex>

#include "core/protocol/logon.h"
#include "core/protocol/protocolstate.h"
#include "telvo/protocol.h"
#include "telvo/strings.h"

namespace telvo::protocol {

namespace {

// Texts of the core's table; a translation may move the inserts around.
constexpr int kTextOnline = 1005, kTextOffline = 1007;
constexpr int kTextConnecting = 3010, kTextConnectingTo = 3011, kTextRejected = 3012,
              kTextBusy = 3013, kTextNetworkError = 3014, kTextSentAway = 3015,
              kTextNoAnswer = 3016, kTextRetrying = 3017, kTextSuspended = 3018;

// The text with its first marker ("%s", "%d") replaced by insert.
std::string fill(std::string text, const char* marker, const std::string& insert) {
    const size_t at = text.find(marker);
    if (at != std::string::npos)
        text.replace(at, 2, insert);
    return text;
}

std::string retrying(int id, int32_t retryIn) {
    if (retryIn <= 0)
        return translatedCoreString(id);
    return fill(fill(translatedCoreString(kTextRetrying), "%s", translatedCoreString(id)), "%d",
                std::to_string(retryIn));
}

}  // namespace

void noteEnding(ICQSession* session, Ending ending, const std::string& detail) {
    ProtocolState* protocol = state(session);
    if (protocol == nullptr)
        return;
    // Ending and detail change under one lock, so connectionText cannot pair a new ending with an
    // old detail. The ending is atomic as well because connectionState reads it without the lock.
    std::lock_guard<std::mutex> lock(protocol->connectionMutex);
    protocol->ending.store(static_cast<uint8_t>(ending));
    protocol->endingDetail = detail;
}

void endConnection(ICQSession* session, Ending ending, const std::string& detail) {
    // The reason goes in before the mode drops to -1, so a reader that sees the session offline
    // finds the ending already recorded.
    noteEnding(session, ending, detail);
    setMode(session, -1);
}

void noteServer(ICQSession* session, const std::string& host) {
    if (ProtocolState* protocol = state(session)) {
        std::lock_guard<std::mutex> lock(protocol->connectionMutex);
        protocol->serverName = host;
    }
}

int connectionState(ICQSession* session, int32_t* retryIn) {
    int32_t retry = 0;
    int result = ICQ_CONNECTION_OFFLINE;
    uint32_t flags = session->flags.load();
    int32_t mode = session->mode.load();
    if ((flags & SF_LOGGED_ON) != 0 && mode != -1) {
        ProtocolState* protocol = session->protocol;
        bool silent =
            protocol != nullptr && protocol->unansweredRounds.load() >= kStalledAfterRounds;
        result = silent ? ICQ_CONNECTION_STALLED : ICQ_CONNECTION_ONLINE;
    } else if ((flags & SF_CONNECTING) != 0 || mode != -1 || session->logonThread.load() > 0) {
        result = ICQ_CONNECTION_CONNECTING;
    } else {
        retry = session->reconnectDelay.load();
        // a query never makes the state: a session that never connected has none
        ProtocolState* protocol = session->protocol;
        auto ending =
            protocol != nullptr ? static_cast<Ending>(protocol->ending.load()) : Ending::UserChose;
        switch (ending) {
            case Ending::UserChose:
                result = ICQ_CONNECTION_OFFLINE;
                break;
            case Ending::Rejected:
                result = ICQ_CONNECTION_REJECTED;
                break;
            case Ending::TryAgain:
                result = ICQ_CONNECTION_WAITING;
                break;
            default:
                result = ICQ_CONNECTION_LOST;
                break;
        }
    }
    if (retryIn != nullptr)
        *retryIn = retry;
    return result;
}

std::string connectionText(ICQSession* session) {
    int32_t retryIn = 0;
    int now = connectionState(session, &retryIn);
    ProtocolState* protocol = session->protocol;
    std::string server;
    std::string detail;
    Ending ending = Ending::UserChose;
    if (protocol != nullptr) {
        std::lock_guard<std::mutex> lock(protocol->connectionMutex);
        server = protocol->serverName;
        detail = protocol->endingDetail;
        ending = static_cast<Ending>(protocol->ending.load());
    }
    switch (now) {
        case ICQ_CONNECTION_ONLINE:
            return translatedCoreString(kTextOnline);
        case ICQ_CONNECTION_CONNECTING:
            // the logon thread names the server a moment after it starts
            if (server.empty() || session->serverPort.load() == 0)
                return translatedCoreString(kTextConnecting);
            return fill(translatedCoreString(kTextConnectingTo), "%s",
                        server + ":" + std::to_string(session->serverPort.load()));
        case ICQ_CONNECTION_REJECTED:
            return translatedCoreString(kTextRejected);
        case ICQ_CONNECTION_STALLED:
            return translatedCoreString(kTextNoAnswer);
        case ICQ_CONNECTION_WAITING:
            return retrying(kTextBusy, retryIn);
        case ICQ_CONNECTION_LOST:
            if (ending == Ending::NetworkError)
                return fill(translatedCoreString(kTextNetworkError), "%s", detail);
            if (ending == Ending::Asleep)
                return retrying(kTextSuspended, retryIn);
            return retrying(ending == Ending::SentAway ? kTextSentAway : kTextNoAnswer, retryIn);
        default:
            return translatedCoreString(kTextOffline);
    }
}

bool retryNow(ICQSession* session) {
    int32_t retryIn = 0;
    int now = connectionState(session, &retryIn);
    // A delay of 0 means no logon is planned, so there is nothing to bring forward.
    if ((now != ICQ_CONNECTION_LOST && now != ICQ_CONNECTION_WAITING) || retryIn == 0)
        return false;
    int32_t wanted = session->wantedMode.load();
    if (wanted == -1)
        return false;
    // With the delay at 0, a second call returns false at the check above until a new delay is
    // set.
    session->reconnectDelay.store(0);
    setMode(session, wanted);
    return true;
}

}  // namespace telvo::protocol

using namespace telvo::protocol;

extern "C" int ICQConnectionState(ICQSession* session, int32_t* retryIn) {
    // Cleared before the null check, so a caller without a session still reads 0 seconds.
    if (retryIn != nullptr)
        *retryIn = 0;
    if (session == nullptr)
        return ICQ_CONNECTION_OFFLINE;
    try {
        return connectionState(session, retryIn);
    } catch (...) {
        return ICQ_CONNECTION_OFFLINE;
    }
}

// Returns the bytes written without the terminator. Text that does not fit is shortened, not
// refused.
extern "C" int ICQConnectionText(ICQSession* session, char* buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    // Terminated before anything can fail, so a later return of 0 leaves an empty string in the
    // buffer.
    buffer[0] = 0;
    if (session == nullptr)
        return 0;
    try {
        std::string text = connectionText(session);
        // One byte is kept for the terminator. "Connecting…" takes 13 bytes in UTF-8; with size 12
        // the length starts at 11, inside the ellipsis, and steps back to 10, leaving
        // "Connecting".
        size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
        // never cut a UTF-8 sequence
        while (length > 0 && length < text.size() &&
               (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
        std::memcpy(buffer, text.data(), length);
        buffer[length] = 0;
        return static_cast<int>(length);
    } catch (...) {
        return 0;
    }
}

extern "C" int ICQRetryNow(ICQSession* session) {
    if (session == nullptr)
        return 0;
    try {
        return retryNow(session) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
