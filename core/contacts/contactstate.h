// Internal helpers of the contact list shared by its source files.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/lockedlist.h"
#include "common/minutebudget.h"
#include "common/uinindex.h"
#include "telvo/session.h"
#include "telvo/user.h"

// What the contact list keeps per session beyond the session record's fields.
// It lives in the session's pool and goes with it.
struct ContactState {
    // The contact file could not be read: never overwrite it in this session.
    std::atomic<bool> loadFailed{false};
    // The last save failed; the reason was logged once.
    std::atomic<bool> saveFailed{false};
    // Records made for unknown senders ("ADD2LIST"): a flood of strangers
    // gets no more than this many a minute.
    telvo::MinuteBudget strangers{100};
    // "usrFlags" as last read, for adds that come in bulk.
    std::mutex defaultFlagsMutex;
    bool defaultFlagsKnown = false;
    int32_t defaultFlags = 0;
    uint64_t defaultFlagsChanges = 0;
    std::chrono::steady_clock::time_point defaultFlagsRead;

    // Message queues: a user's is made with its first message and leaves the
    // record with its last. Creating, appending and leaving happen under this
    // lock, so a message never lands in a queue that is being let go.
    std::mutex queueMutex;
    // UINs whose queue holds messages: the only ones that blink.
    std::unordered_set<uint32_t> pending;
    // Messages beyond a queue's bound (UIN 0: the system queue), until it empties.
    struct Overflow {
        uint32_t inHistory = 0;
        uint32_t notReceived = 0;
    };
    std::unordered_map<uint32_t, Overflow> overflow;
    // Emptied queues: another thread may still hold one for a moment, so they
    // are freed only at the minute after the next.
    std::vector<telvo::LockedList*> leaving;
    std::vector<telvo::LockedList*> left;

    // When the memory freed by a bulk load or rebuild is given back (steady
    // milliseconds, 0 none): a moment after, so the interface is done with it.
    std::atomic<int64_t> trimAt{0};

    // UIN to the live (not deleted) record, read without a lock.
    telvo::UinIndex live;

    // Rebuilds of the list display so far, and the count at the last walk
    // for incomplete details that found none.
    std::atomic<uint64_t> rebuilds{0};
    std::atomic<uint64_t> completeAt{UINT64_MAX};

    ~ContactState() {
        for (auto* lists : {&leaving, &left})
            for (telvo::LockedList* queue : *lists) telvo::destroyList(&queue);
    }
};

namespace telvo::contacts {

ContactState* contactState(ICQSession* session);

inline bool sessionRunning(ICQSession* session) {
    return session && session->running.load(std::memory_order_relaxed) != 0;
}
inline void markListChanged(ICQSession* session) {
    session->flags.fetch_or(SF_LIST_CHANGED);
}
void wakeTimerOf(ICQSession* session);
inline void markDisplayStale(ICQSession* session) {
    if (!(session->flags.fetch_or(SF_LIST_REBUILD) & SF_LIST_REBUILD))
        wakeTimerOf(session);
}
// Logged on: no logon in progress and a status.
inline bool loggedOn(ICQSession* session) {
    return !(session->flags.load() & SF_CONNECTING) && session->mode.load() != -1;
}

// A record that is complete and not deleted.
inline bool isLive(const ICQUser* user) {
    return user->uin.load(std::memory_order_acquire) != 0 && !(user->flags.load() & UF_DELETED);
}

// After a load or rebuild of at least kGiveBackAfter records, the heap they
// left free is given back to the system a moment later (once a second check).
constexpr size_t kGiveBackAfter = 10000;
void giveBackSoon(ICQSession* session);
void giveBackIfDue(ICQSession* session);

// The flags every added contact gets ("usrFlags"). Read again after a change
// through this process's profile, and at least once a second for changes by
// other processes.
uint32_t defaultUserFlags(ICQSession* session);

// Waits up to 400 times 10 ms for the main window; true when there is one.
bool waitForMainWindow(ICQSession* session);

// Text of the string block: 0 nick ... 4 sound.
const char* userString(const ICQUser* user, int index);

// Per-user settings (the UIN application) and reserved switches.
int32_t loadLong(ICQSession* session, const char* key, int32_t fallback);
void saveLong(ICQSession* session, const char* key, int32_t value);
std::string loadString(ICQSession* session, const char* key, const char* fallback);
void saveString(ICQSession* session, const char* key, const std::string& value);
std::string loadMainString(ICQSession* session, const char* key, const char* fallback);
int32_t reservedValue(ICQSession* session, const char* key);

// The data folder with its trailing "/" (empty without a profile).
std::string dataPath(ICQSession* session);

// The system log, when the session writes one.
void writeLog(ICQSession* session, const std::string& line);

// True when an unknown sender may get a record now; logs how many were
// refused once their minute is over (also from the minute tick).
bool strangerAllowed(ICQSession* session);
void settleStrangers(ICQSession* session);

}  // namespace telvo::contacts
