// read: the contact's oldest pending message, printed and taken from the
// queue as reading it in its window does.
#include <algorithm>
#include <string>

#include "common/lockedlist.h"
#include "core/control/controlrequests.h"
#include "core/control/requestblock.h"
#include "telvo/contacts.h"
#include "telvo/message.h"
#include "telvo/user.h"

namespace telvo::control {

// Answer: type, year, month, day, hour, minute, second, then the text (fields
// split by 0xFE), cut to the frame.
int readMessage(ICQSession* session, std::vector<uint8_t>& block) {
    uint32_t uin = subjectOf(block);
    ICQUser* user = ICQQueryUser(session, uin);
    if (user == nullptr)
        return kNotContact;
    auto* message = static_cast<ICQMessage*>(listFirst(userQueue(user)));
    if (message == nullptr)
        return kNothingPending;
    AnswerWriter answer(block);
    answer.u16(message->type.load());
    answer.u16(message->year);
    answer.u8(message->month);
    answer.u8(message->day);
    answer.u8(message->hour);
    answer.u8(message->minute);
    answer.u8(message->second);
    std::string text = message->text;
    text.resize(std::min(text.size(), answer.room() - 1));
    answer.text(text);
    TelvoWindow shown = message->window.load();
    if (shown == 0) {
        ICQDeleteMessage(session, user, 0, message, 0);
        return 0;
    }
    // its window moves on to the next message, or closes
    runOnInterface([session, uin, message, shown] {
        ICQUser* live = ICQQueryUser(session, uin);
        if (live != nullptr && listFirst(userQueue(live)) == message &&
            message->window.load() == shown)
            ICQReadNext(session, live, shown);
    });
    return 0;
}

}  // namespace telvo::control
