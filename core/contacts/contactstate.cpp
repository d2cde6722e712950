#include "core/contacts/contactstate.h"

#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <mutex>
#include <new>

#include "core/session/timerwake.h"
#include "platform/profile/profilestore.h"
#include "telvo/core.h"
#include "telvo/events.h"
#include "telvo/kit.h"

namespace telvo::contacts {

namespace {

constexpr int kLongTextSize = 256;

// One mutex serves all sessions; it guards the creation of the state, not its contents.
std::mutex& stateMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

ContactState* contactState(ICQSession* session) {
    // made once: lookups read it without the lock
    if (ContactState* made =
            std::atomic_ref<ContactState*>(session->contactState).load(std::memory_order_acquire))
        return made;
    std::lock_guard lock(stateMutex());
    if (!session->contactState) {
        // freed with the record, before its pool, which the lists it keeps use
        auto* state = new (std::nothrow) ContactState();
        if (!state)
            return nullptr;
        session->contactStateOwner =
            std::shared_ptr<void>(state, [](void* p) { delete static_cast<ContactState*>(p); });
        std::atomic_ref<ContactState*>(session->contactState)
            .store(state, std::memory_order_release);
    }
    return session->contactState;
}

namespace {
constexpr int64_t kGiveBackDelayMs = 2000;
int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

void giveBackSoon(ICQSession* session) {
    if (ContactState* state = contactState(session))
        state->trimAt.store(steadyMs() + kGiveBackDelayMs);
}

void giveBackIfDue(ICQSession* session) {
    ContactState* state = contactState(session);
    if (!state)
        return;
    int64_t due = state->trimAt.load();
    if (due == 0 || steadyMs() < due || !state->trimAt.compare_exchange_strong(due, 0))
        return;
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void wakeTimerOf(ICQSession* session) {
    session::wakeTimer(session);
}

uint32_t defaultUserFlags(ICQSession* session) {
    constexpr auto kFreshFor = std::chrono::seconds(1);
    ContactState* state = contactState(session);
    if (!state)
        return static_cast<uint32_t>(loadLong(session, "usrFlags", 0));
    auto now = std::chrono::steady_clock::now();
    // Taken before the setting is read: a change that lands in between leaves an older count
    // stored, and the next call reads again.
    uint64_t changes = platform::profileChangeCount().load();
    std::lock_guard lock(state->defaultFlagsMutex);
    if (!state->defaultFlagsKnown || state->defaultFlagsChanges != changes ||
        now - state->defaultFlagsRead >= kFreshFor) {
        state->defaultFlags = loadLong(session, "usrFlags", 0);
        state->defaultFlagsChanges = changes;
        state->defaultFlagsRead = now;
        state->defaultFlagsKnown = true;
    }
    return static_cast<uint32_t>(state->defaultFlags);
}

bool waitForMainWindow(ICQSession* session) {
    return notify::waitForMainWindow(session) != 0;
}

// The texts lie one after another, each ended by a NUL. For "Al", "a@b" and index 1 the loop steps
// over three bytes. An index beyond the block gives "". The result points into the record and is
// no copy.
const char* userString(const ICQUser* user, int index) {
    if (!user)
        return "";
    const char* at = user->strings;
    const char* end = user->strings + user->stringsLength;
    for (int i = 0; i < index; ++i) {
        const void* zero = std::memchr(at, 0, static_cast<size_t>(end - at));
        if (!zero)
            return "";
        at = static_cast<const char*>(zero) + 1;
        if (at >= end)
            return "";
    }
    return at;
}

int32_t loadLong(ICQSession* session, const char* key, int32_t fallback) {
    return ICQLoadLong(session, key, fallback);
}

void saveLong(ICQSession* session, const char* key, int32_t value) {
    ICQSaveLong(session, key, value);
}

std::string loadString(ICQSession* session, const char* key, const char* fallback) {
    char buffer[kLongTextSize];
    ICQLoadString(session, key, sizeof buffer, buffer, fallback);
    return buffer;
}

void saveString(ICQSession* session, const char* key, const std::string& value) {
    ICQSaveString(session, key, value.c_str());
}

std::string loadMainString(ICQSession* session, const char* key, const char* fallback) {
    char buffer[kLongTextSize];
    ICQQueryPrfString(session->profile, "MAIN", key, fallback, buffer, sizeof buffer);
    return buffer;
}

int32_t reservedValue(ICQSession* session, const char* key) {
    return ICQQueryReserved(session, key);
}

void writeLog(ICQSession* session, const std::string& line) {
    // The line is passed as an argument, not as the format, so a percent sign in it stays plain
    // text.
    ICQWriteSysLog(session, "%s", line.c_str());
}

}  // namespace telvo::contacts
