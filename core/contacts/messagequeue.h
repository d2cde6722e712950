// Message records in the user queues and the system queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "telvo/message.h"
#include "telvo/session.h"
#include "telvo/user.h"

namespace telvo::contacts {

// Blink pair and title of a message type: position in the title table (0-15,
// or -1 for unknown types), its string id and the two bitmap numbers.
struct TypeInfo {
    int index;
    int titleId;
    uint16_t icon;
    uint16_t icon2;
};
TypeInfo typeInfo(uint16_t type);

// After every change of a user's queue: the pending flag and the icons.
void updatePendingState(ICQUser* user);
// After every change of the system queue: the session's pending flag and icons.
void updateSystemPending(ICQSession* session);

ICQMessage* firstMessage(ICQUser* user);
ICQSystemItem* firstSystemItem(ICQSession* session);

// Records a queue keeps in memory. What arrives beyond that stays in history
// when history is on (the window says how many more); otherwise it is not
// received: a peer gets the busy answer, the window says how many.
constexpr size_t kUserQueueBound = 1000;
constexpr size_t kSystemQueueBound = 1000;

// Where a delivered message went. Ignored: dropped on purpose, answered as always.
enum class Kept { InQueue, InHistory, Ignored, NotKept };

// Appends a copy of the record's bytes to the user's queue, made with the
// first message. Null when the queue is full (*full set) or memory ran out.
ICQMessage* appendToUserQueue(ICQSession* session, ICQUser* user, const std::string& bytes,
                              bool* full);
ICQSystemItem* appendToSystemQueue(ICQSession* session, const std::string& bytes, bool* full);
// After a record left a user's queue: an empty queue leaves the record.
void queueShrank(ICQSession* session, ICQUser* user);
// A record going away (purge, stop) lets go of its queue.
void dropUserQueue(ICQSession* session, ICQUser* user);
// Counts a message beyond the bound of uin's queue (0: the system queue).
void countBeyondBound(ICQSession* session, uint32_t uin, Kept where);
// Messages beyond the bound since the queue was last empty.
struct BeyondBound {
    uint32_t inHistory = 0;
    uint32_t notReceived = 0;
};
BeyondBound beyondBound(ICQSession* session, uint32_t uin);
// UINs whose queues hold messages.
std::vector<uint32_t> pendingUins(ICQSession* session);
bool anyPending(ICQSession* session);
// The minute tick: queues emptied two minutes ago are freed.
void freeLeftQueues(ICQSession* session);

// A filled record in a heap buffer, ready to be copied into a list.
struct RecordBuffer {
    std::string bytes;
    ICQMessage* message() { return reinterpret_cast<ICQMessage*>(bytes.data() + m_offset); }
    size_t m_offset = 0;
};
// header: bytes before the message record (the system item's UIN).
// original and codepage: the bytes as they arrived and what they were decoded as.
RecordBuffer buildRecord(size_t header, uint16_t type, uint16_t flags, uint32_t sequence,
                         const DateTime& when, const std::string& text,
                         std::string_view original = {}, uint32_t codepage = 0);

}  // namespace telvo::contacts
