// Message records in the user queues and the system queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
