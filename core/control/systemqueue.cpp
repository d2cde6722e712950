// system: the session's system queue (what came from strangers and the
// server: refusals, "you were added", requests from non-contacts), oldest first.
#include <algorithm>
#include <string>

#include "common/lockedlist.h"
#include "core/control/controlrequests.h"
#include "core/control/requestblock.h"
#include "telvo/message.h"
#include "telvo/session.h"

namespace telvo::control {

// Field: index of the first item wanted. Answer: the number of items, how many
// follow in this page, then each: type, sender UIN, year, month, day, hour,
// minute, second, text (fields split by 0xFE). Nothing is taken from the queue.
int readSystemQueue(ICQSession* session, std::vector<uint8_t>& block) {
    uint16_t first = 0;
    if (!BlockReader(block).u16(first))
        return -1;
    LockedList* queue = session->systemEvents;
    AnswerWriter answer(block);
    size_t totalAt = answer.size();
    answer.u16(0);
    size_t countAt = answer.size();
    answer.u16(0);
    uint16_t total = 0, count = 0;
    bool full = false;
    if (queue != nullptr) {
        ListWalk walk(queue);
        for (void* at = listFirst(queue); at != nullptr; at = listNext(queue, at), ++total) {
            if (total < first || full)
                continue;
            const auto* item = static_cast<const ICQSystemItem*>(at);
            const ICQMessage& message = item->message;
            size_t mark = answer.size();
            std::string text = message.text;
            bool written = answer.u16(message.type.load()) && answer.u32(item->uin) &&
                           answer.u16(message.year) && answer.u8(message.month) &&
                           answer.u8(message.day) && answer.u8(message.hour) &&
                           answer.u8(message.minute) && answer.u8(message.second) &&
                           answer.text(text);
            if (!written) {
                answer.truncate(mark);
                full = true;
                continue;
            }
            ++count;
        }
    }
    answer.patch16(totalAt, total);
    answer.patch16(countAt, count);
    return 0;
}

}  // namespace telvo::control
