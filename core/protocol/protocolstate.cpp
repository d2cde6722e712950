#include "core/protocol/protocolstate.h"

#include <cerrno>
#include <new>

#include <sys/random.h>

#include "platform/profile/profilestore.h"
#include "telvo/alerts.h"
#include "telvo/events.h"
#include "telvo/kit.h"
#include "telvo/wm.h"

namespace telvo::protocol {

namespace {

std::mutex& creationMutex() {
    static std::mutex mutex;
    return mutex;
}

// The caller holds randomMutex, as draw and seedRandom do, because the source changes with each
// number taken.
v5::RandomSource& source(ProtocolState* protocol) {
    v5::RandomSource* chosen = protocol->random.load();
    return chosen != nullptr ? *chosen : protocol->defaultRandom;
}

thread_local uint32_t t_handling = kNoSession;
thread_local int t_notKept = 0;

}  // namespace

HandlingPacket::HandlingPacket(uint32_t sessionId)
    : m_before(t_handling), m_notKeptBefore(t_notKept) {
    t_handling = sessionId;
}

HandlingPacket::~HandlingPacket() {
    t_handling = m_before;
}

uint32_t HandlingPacket::current() {
    return t_handling;
}

void HandlingPacket::notKept() {
    ++t_notKept;
}

int HandlingPacket::notKeptCount() const {
    return t_notKept - m_notKeptBefore;
}

ProtocolState* state(ICQSession* session) {
    if (session->protocol != nullptr)
        return session->protocol;
    std::lock_guard<std::mutex> lock(creationMutex());
    // Tested again under the lock: of two threads that both saw null, the second must take the
    // first one's state instead of building another.
    if (session->protocol == nullptr) {
        // the pool releases the block with the session; releaseState ends what it owns
        void* block = session->memory.allocate(sizeof(ProtocolState));
        if (block == nullptr)
            return nullptr;
        session->protocol = new (block) ProtocolState();
    }
    return session->protocol;
}

void releaseState(ICQSession* session) {
    std::lock_guard<std::mutex> lock(creationMutex());
    if (session->protocol == nullptr)
        return;
    // The destructor is called by hand because the block came from the pool and must not go
    // through delete. Clearing the pointer makes a second call do nothing.
    session->protocol->~ProtocolState();
    session->protocol = nullptr;
}

bool ReceivedWindow::admit(uint32_t session, uint32_t pair) {
    if (session != sessionId) {
        reset();
        sessionId = session;
    }
    if (seen(session, pair))
        return false;
    pairs[next] = pair;
    next = (next + 1) % kSize;
    if (count < kSize)
        ++count;
    return true;
}

bool ReceivedWindow::seen(uint32_t session, uint32_t pair) const {
    if (session != sessionId)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (pairs[i] == pair)
            return true;
    return false;
}

std::unique_lock<std::recursive_mutex> lockConnection(ICQSession* session) {
    ProtocolState* protocol = state(session);
    if (protocol == nullptr)
        return {};
    return std::unique_lock<std::recursive_mutex>(protocol->connection);
}

uint32_t systemRandom(ICQSession* session) {
    uint32_t value = 0;
    ssize_t got = 0;
    do {
        got = ::getrandom(&value, sizeof value, 0);
    } while (got < 0 && errno == EINTR);
    // a kernel without it still gets a value, if a weaker one
    if (got != static_cast<ssize_t>(sizeof value))
        value ^= draw(session);
    return value;
}

uint32_t draw(ICQSession* session) {
    ProtocolState* protocol = state(session);
    if (protocol == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(protocol->randomMutex);
    return source(protocol).next();
}

void seedRandom(ICQSession* session, uint32_t seed) {
    ProtocolState* protocol = state(session);
    if (protocol == nullptr)
        return;
    std::lock_guard<std::mutex> lock(protocol->randomMutex);
    source(protocol).seed(seed);
}

void nextSequences(ICQSession* session, bool countSecond, uint16_t& first, uint16_t& second) {
    ProtocolState* protocol = state(session);
    std::unique_lock<std::mutex> lock;
    if (protocol != nullptr)
        lock = std::unique_lock<std::mutex>(protocol->sequenceMutex);
    // Load and store are separate steps, so the mutex keeps two senders from getting the same
    // number. The cast wraps 65535 to 0.
    first = static_cast<uint16_t>(session->packetSequence.load() + 1);
    session->packetSequence.store(first);
    second = 0;
    if (countSecond) {
        second = static_cast<uint16_t>(session->messageSequence.load() + 1);
        session->messageSequence.store(second);
    }
}

int32_t loadLong(ICQSession* session, const char* key, int32_t fallback) {
    if (session->profile == 0)
        return fallback;
    return ICQLoadLong(session, key, fallback);
}

void saveLong(ICQSession* session, const char* key, int32_t value) {
    if (session->profile != 0)
        ICQSaveLong(session, key, value);
}

std::string loadString(ICQSession* session, const char* key, const char* fallback, int size) {
    if (session->profile == 0)
        return fallback;
    // Room for size characters and the terminator: size 10 gives 11 bytes. The return copies up to
    // the first zero, so the padding is not part of the result.
    std::string buffer(static_cast<size_t>(size) + 1, '\0');
    ICQLoadString(session, key, size + 1, buffer.data(), fallback);
    return std::string(buffer.c_str());
}

// The section name is the UIN printed as a signed number: 3000000000 becomes "-1294967296".
void deleteKey(ICQSession* session, const char* key) {
    platform::ProfileStore* store = platform::profileStore(session->profile);
    if (store != nullptr)
        store->deleteKey(std::to_string(static_cast<int32_t>(session->uin)), key);
}

void raiseEvent(ICQSession* session, int event) {
    notify::systemEvent(session, event);
}

void broadcast(ICQSession* session, uint32_t message, TelvoParam first, TelvoParam second) {
    ICQWinBroadcast(session, message, first, second);
}

void postToMain(ICQSession* session, uint32_t message, TelvoParam first, TelvoParam second) {
    ICQPostMessage(session, message, first, second);
}

void warning(ICQSession* session, TelvoWindow window, int stringId, int location, const char* tag) {
    ICQPostWarning(window != 0 ? window : session->mainWindow.load(), stringId, location, tag);
}

void fatal(ICQSession* session, int stringId, int location, const char* tag) {
    ICQPostFatal(session->mainWindow.load(), stringId, location, tag);
}

void netError(ICQSession* session, int stringId, int location, int error) {
    ICQPostNetError(session->mainWindow.load(), stringId, location, error);
}

bool connected(ICQSession* session) {
    return (session->flags.load() & SF_CONNECTING) == 0 && session->mode.load() != -1;
}

}  // namespace telvo::protocol
