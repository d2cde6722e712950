// The user and system queues: pending state, reading on and deleting.
#include "core/contacts/messagequeue.h"

#include <cstring>
#include <new>

#include "common/lockedlist.h"
#include "core/contacts/contactstate.h"
#include "core/contacts/deliveryhooks.h"
#include "core/contacts/unread.h"
#include "platform/windowregistry.h"
#include "telvo/contacts.h"
#include "telvo/wm.h"

namespace telvo::contacts {

namespace {

constexpr int kActionMask = 0xFFFF;

// Shows a record in a window; the window owner formats it when it is there.
void showRecord(ICQSession* session, TelvoWindow window, ICQUser* user, ICQSystemItem* item,
                ICQMessage* message) {
    message->window.store(window);
    if (user) {
        user->messageWindow.store(window);
        user->shownMessage.store(message);
    } else {
        session->systemShown.store(item);
    }
    if (auto show = contactHooks().showMessage)
        show(session, window, user ? user->uin.load() : (item ? item->uin : 0), message);
}

void closeWindow(TelvoWindow window) {
    platform::postMessage(window, TELVO_WM_CLOSE, 0, 0);
}

bool readNextOfUser(ICQSession* session, ICQUser* user, TelvoWindow window) {
    ICQMessage* shown = user->shownMessage.load();
    if (!shown || !user->messageQueue)
        return false;
    auto* next = static_cast<ICQMessage*>(listNext(user->messageQueue, shown));
    shown->window.store(0);
    if (next)
        showRecord(session, window, user, nullptr, next);
    else {
        user->shownMessage.store(nullptr);
        closeWindow(window);
    }
    listRemove(user->messageQueue, shown);
    updatePendingState(user);
    unreadChanged(session, user);
    ICQPostMessage(session, UM_LISTREPAINT, 0, 0);
    return true;
}

bool readNextOfSystem(ICQSession* session, TelvoWindow window) {
    auto* shown = static_cast<ICQSystemItem*>(session->systemShown.load());
    if (!shown || !session->systemEvents)
        return false;
    auto* next = static_cast<ICQSystemItem*>(listNext(session->systemEvents, shown));
    shown->message.window.store(0);
    if (next)
        showRecord(session, window, nullptr, next, &next->message);
    else {
        session->systemShown.store(nullptr);
        closeWindow(window);
    }
    listRemove(session->systemEvents, shown);
    updateSystemPending(session);
    systemUnreadChanged(session);
    return true;
}

}  // namespace

ICQMessage* firstMessage(ICQUser* user) {
    return user->messageQueue ? static_cast<ICQMessage*>(listFirst(user->messageQueue)) : nullptr;
}

ICQSystemItem* firstSystemItem(ICQSession* session) {
    return session->systemEvents ? static_cast<ICQSystemItem*>(listFirst(session->systemEvents))
                                 : nullptr;
}

void updatePendingState(ICQUser* user) {
    if (ICQMessage* oldest = firstMessage(user)) {
        user->flags.fetch_or(UF_PENDING);
        auto info = typeInfo(oldest->type.load());
        user->eventIcon.store(info.icon);
        user->eventIcon2.store(info.icon2);
    } else {
        user->flags.fetch_and(~(UF_PENDING | UF_BLINK));
        user->modeIcon.store(static_cast<uint16_t>(ICQQueryModeBitmap(user->mode.load())));
    }
}

void updateSystemPending(ICQSession* session) {
    if (ICQSystemItem* oldest = firstSystemItem(session)) {
        session->flags.fetch_or(SF_SYSTEM_WAITING);
        auto info = typeInfo(oldest->message.type.load());
        session->systemIcons[0].store(info.icon);
        session->systemIcons[1].store(info.icon2);
    } else {
        session->flags.fetch_and(~SF_SYSTEM_WAITING);
    }
}

RecordBuffer buildRecord(size_t header, uint16_t type, uint16_t flags, uint32_t sequence,
                         const DateTime& when, const std::string& text,
                         std::string_view original, uint32_t codepage) {
    RecordBuffer record;
    record.m_offset = header;
    record.bytes.assign(header + sizeof(ICQMessage) + text.size() + 1 + original.size() + 1, '\0');
    auto* message = new (record.bytes.data() + header) ICQMessage();
    message->type.store(type);
    message->msgFlags = flags;
    message->year = when.year;
    message->month = when.month;
    message->day = when.day;
    message->hour = when.hours;
    message->minute = when.minutes;
    message->second = when.seconds;
    message->sequence.store(sequence);
    std::memcpy(message->text, text.data(), text.size());
    message->codepage = codepage;
    message->originalLength = static_cast<uint32_t>(original.size());
    if (!original.empty())
        std::memcpy(message->text + text.size() + 1, original.data(), original.size());
    return record;
}

}  // namespace telvo::contacts

using namespace telvo::contacts;

extern "C" {

int ICQQueryMsgType(ICQSession* session, ICQUser* user) {
    if (user) {
        ICQMessage* oldest = firstMessage(user);
        return oldest ? oldest->type.load() : 0;
    }
    if (!session)
        return 0;
    ICQSystemItem* oldest = firstSystemItem(session);
    return oldest ? oldest->message.type.load() : 0;
}

int ICQReadNext(ICQSession* session, ICQUser* user, TelvoWindow window) {
    if (!session)
        return 0;
    try {
        if (user && readNextOfUser(session, user, window))
            return 0;
        if (readNextOfSystem(session, window))
            return 0;
        closeWindow(window);
    } catch (...) {
    }
    return 0;
}

int ICQDeleteMessage(ICQSession* session, ICQUser* user, TelvoWindow window, ICQMessage* message,
                     int action) {
    if (!session || !message)
        return 0;
    try {
        if (user) {
            if (firstMessage(user) != message)
                return 0;
            ICQMessage* expected = message;
            user->shownMessage.compare_exchange_strong(expected, nullptr);
            listRemove(user->messageQueue, message);
            updatePendingState(user);
            unreadChanged(session, user);
            ICQPostMessage(session, UM_LISTREPAINT, 0, 0);
        } else {
            ICQSystemItem* head = firstSystemItem(session);
            if (!head || &head->message != message)
                return 0;
            void* expected = head;
            session->systemShown.compare_exchange_strong(expected, nullptr);
            listRemove(session->systemEvents, head);
            updateSystemPending(session);
            systemUnreadChanged(session);
            ICQPostMessage(session, UM_SYSTEMICON, session->systemIcons[1].load(), 0);
        }
        if (window) {
            telvo::platform::sendMessage(window, UM_SHOWMSG, user ? user->uin.load() : 0, 0);
            telvo::platform::sendMessage(window, UM_DELETED, action & kActionMask, 0);
            if (user && (action & MSG_ACTION_COMPOSE))
                if (auto connect = contactHooks().connectPeer)
                    connect(session, user->uin.load());
        }
        markDisplayStale(session);
        return 1;
    } catch (...) {
        return 0;
    }
}

int ICQPostMessage(ICQSession* session, uint32_t message, TelvoParam first, TelvoParam second) {
    if (!session)
        return 0;
    return telvo::platform::postMessage(session->mainWindow.load(), message, first, second) ? 1 : 0;
}

}  // extern "C"
