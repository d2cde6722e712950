// Allocation, lookup and release of user records.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/contacts/contactline.h"
#include "core/contacts/nickorder.h"
#include "telvo/session.h"
#include "telvo/user.h"

namespace telvo::contacts {

// A refresh hands the queue to the new record while the timer thread reads
// the old one: the field is read once, atomically, and then used.
inline telvo::LockedList* queueOf(ICQUser* user) {
    return userQueue(user);
}

// nick, e-mail, first name, last name, sound file.
using UserStrings = std::array<std::string, 5>;

// Where a new record goes: sorted by nick (case-insensitive) after records with
// an equal nick or in front of them, or at the end (for a caller that inserts
// in nick order already).
enum class InsertAt { AfterEqual, BeforeEqual, End };

// Inserts a new record, initialised as a new record with the strings copied.
// headFrom, when given, hands its fields over (refresh). flags and savedValue
// are stored, then uin last, which makes the record visible to lookups. Null
// when out of memory.
ICQUser* insertUser(ICQSession* session, uint32_t uin, const UserStrings& strings, uint32_t flags,
                    int32_t savedValue, ICQUser* headFrom = nullptr,
                    InsertAt at = InsertAt::AfterEqual);

// A load into an empty list: records made a batch of lines at a time, in file
// order, from large blocks of the pool, and filled while no one can see them;
// finish() puts them into the list in nick order under one lock (the order
// inserting them one by one would give) and makes them visible to lookups.
class BulkLoad {
  public:
    explicit BulkLoad(ICQSession* session);
    void reserve(size_t lines);
    // Records for these lines; their text may go after the call. A line whose
    // strings do not fit a record is skipped, as insertUser skips it.
    void add(std::span<const ContactFields> lines);
    // The number of live records it put in the list.
    size_t finish();

  private:
    ICQSession* m_session;
    NickOrder m_order;
    std::vector<NickKey> m_keys;
    std::vector<ICQUser*> m_users;     // in file order, as the keys' indexes
    std::vector<uint32_t> m_liveUins;  // 0 for a deleted record
};

// The record with that UIN that is not deleted (no check of running), through
// the UIN index: O(1), without a lock.
ICQUser* findLiveUser(ICQSession* session, uint32_t uin);

// After UF_DELETED was set or cleared: lookups find the record or no longer do.
void userLiveChanged(ICQSession* session, ICQUser* user);

// Unlinks and frees a record; its message queue is let go.
void freeUser(ICQSession* session, ICQUser* user);

UserStrings stringsOf(const ICQUser* user);

// Calls visit(user) for every complete record in list order; visit returns
// true to stop. Safe against removal by other threads.
template <typename Visit>
ICQUser* forEachUser(ICQSession* session, Visit&& visit);

}  // namespace telvo::contacts

#include "common/lockedlist.h"

template <typename Visit>
ICQUser* telvo::contacts::forEachUser(ICQSession* session, Visit&& visit) {
    if (!session->contacts)
        return nullptr;
    ListWalk walk(session->contacts);
    for (void* at : walk.elements()) {
        auto* user = static_cast<ICQUser*>(at);
        if (user->uin.load(std::memory_order_acquire) == 0)
            continue;
        if (visit(user))
            return user;
    }
    return nullptr;
}
