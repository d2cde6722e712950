// Unread messages per contact, counted from the message queues every time, so
// the tray, the title, notifications and the command channel never disagree.
#include "core/contacts/unread.h"

#include <cstring>

#include "common/lockedlist.h"
#include "core/contacts/contactstate.h"
#include "core/contacts/userrecord.h"
#include "telvo/contacts.h"
#include "telvo/wm.h"

namespace telvo::contacts {

namespace {

// Copies at most size - 1 bytes without splitting a UTF-8 sequence.
void copyNick(const char* nick, char* out, size_t size) {
    size_t length = strnlen(nick, size - 1);
    if (length == size - 1 && nick[length] != 0)
        while (length > 0 && (static_cast<unsigned char>(nick[length]) & 0xC0) == 0x80) --length;
    std::memcpy(out, nick, length);
    out[length] = 0;
}

}  // namespace

void unreadChanged(ICQSession* session, ICQUser* user) {
    if (session && user)
        ICQPostMessage(session, UM_UNREAD, user->uin.load(), 0);
}

void systemUnreadChanged(ICQSession* session) {
    if (session)
        ICQPostMessage(session, UM_UNREAD, 0, 0);
}

}  // namespace telvo::contacts

using namespace telvo::contacts;

extern "C" int ICQQueryUnread(ICQSession* session, ICQUnread* items, int capacity) {
    if (!session)
        return 0;
    try {
        int found = 0;
        forEachUser(session, [&](ICQUser* user) {
            if (user->flags.load() & UF_DELETED)
                return false;  // a refresh's old record carries no queue any more
            telvo::LockedList* queue = queueOf(user);
            size_t count = queue ? listCount(queue) : 0;
            if (count == 0)
                return false;
            if (items && found < capacity) {
                ICQUnread& item = items[found];
                item.uin = user->uin.load();
                item.count = static_cast<uint32_t>(count);
                copyNick(userString(user, USER_NICK), item.nick, sizeof item.nick);
            }
            ++found;
            return false;
        });
        return found;
    } catch (...) {
        return 0;
    }
}
