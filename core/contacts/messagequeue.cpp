// The user and system queues: pending state, reading on and deleting.
#include "core/contacts/messagequeue.h"

#include <cstring>
#include <new>

#include "common/lockedlist.h"
#include "core/contacts/contactstate.h"
#include "core/contacts/deliveryhooks.h"
#include "core/contacts/unread.h"
#include "core/contacts/userrecord.h"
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

// The counts beyond the bound last until the queue is read empty.
void systemShrank(ICQSession* session) {
    ContactState* state = contactState(session);
    if (!state || listCount(session->systemEvents) > 0)
        return;
    std::lock_guard lock(state->queueMutex);
    state->overflow.erase(0);
}

void closeWindow(TelvoWindow window) {
    platform::postMessage(window, TELVO_WM_CLOSE, 0, 0);
}

bool readNextOfUser(ICQSession* session, ICQUser* user, TelvoWindow window) {
    ICQMessage* shown = user->shownMessage.load();
    LockedList* queue = queueOf(user);
    if (!shown || !queue)
        return false;
    auto* next = static_cast<ICQMessage*>(listNext(queue, shown));
    shown->window.store(0);
    if (next)
        showRecord(session, window, user, nullptr, next);
    else {
        user->shownMessage.store(nullptr);
        closeWindow(window);
    }
    listRemove(queue, shown);
    queueShrank(session, user);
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
    systemShrank(session);
    updateSystemPending(session);
    systemUnreadChanged(session);
    return true;
}

void setQueue(ICQUser* user, LockedList* queue) {
    std::atomic_ref<LockedList*>(user->messageQueue).store(queue, std::memory_order_release);
}

// Caller holds the queue lock.
void letGo(ContactState* state, ICQUser* user) {
    LockedList* queue = queueOf(user);
    if (!queue)
        return;
    setQueue(user, nullptr);
    state->leaving.push_back(queue);
    state->pending.erase(user->uin.load());
    state->overflow.erase(user->uin.load());
}

}  // namespace

ICQMessage* appendToUserQueue(ICQSession* session, ICQUser* user, const std::string& bytes,
                              bool* full) {
    *full = false;
    ContactState* state = contactState(session);
    if (!state)
        return nullptr;
    bool first = false;
    void* message = nullptr;
    {
        std::lock_guard lock(state->queueMutex);
        LockedList* queue = queueOf(user);
        if (queue && listCount(queue) >= kUserQueueBound) {
            *full = true;
            return nullptr;
        }
        if (!queue) {
            if (createList(&session->memory, &queue) != 0)
                return nullptr;
            setQueue(user, queue);
        }
        message = listAppend(queue, bytes.size(), bytes.data());
        if (message)
            first = state->pending.insert(user->uin.load()).second;
    }
    if (first)
        wakeTimerOf(session);  // its icon starts to blink
    return static_cast<ICQMessage*>(message);
}

ICQSystemItem* appendToSystemQueue(ICQSession* session, const std::string& bytes, bool* full) {
    *full = session->systemEvents && listCount(session->systemEvents) >= kSystemQueueBound;
    if (*full)
        return nullptr;
    bool first = listCount(session->systemEvents) == 0;
    void* item = listAppend(session->systemEvents, bytes.size(), bytes.data());
    if (item && first)
        wakeTimerOf(session);
    return static_cast<ICQSystemItem*>(item);
}

void queueShrank(ICQSession* session, ICQUser* user) {
    ContactState* state = contactState(session);
    if (!state)
        return;
    std::lock_guard lock(state->queueMutex);
    LockedList* queue = queueOf(user);
    if (queue && listCount(queue) == 0)
        letGo(state, user);
}

void dropUserQueue(ICQSession* session, ICQUser* user) {
    ContactState* state = contactState(session);
    if (!state)
        return;
    std::lock_guard lock(state->queueMutex);
    letGo(state, user);
}

void countBeyondBound(ICQSession* session, uint32_t uin, Kept where) {
    ContactState* state = contactState(session);
    if (!state)
        return;
    std::lock_guard lock(state->queueMutex);
    ContactState::Overflow& counts = state->overflow[uin];
    if (where == Kept::InHistory)
        ++counts.inHistory;
    else if (where == Kept::NotKept)
        ++counts.notReceived;
}

BeyondBound beyondBound(ICQSession* session, uint32_t uin) {
    ContactState* state = contactState(session);
    if (!state)
        return {};
    std::lock_guard lock(state->queueMutex);
    auto found = state->overflow.find(uin);
    if (found == state->overflow.end())
        return {};
    return {found->second.inHistory, found->second.notReceived};
}

std::vector<uint32_t> pendingUins(ICQSession* session) {
    ContactState* state = contactState(session);
    if (!state)
        return {};
    std::lock_guard lock(state->queueMutex);
    return {state->pending.begin(), state->pending.end()};
}

bool anyPending(ICQSession* session) {
    ContactState* state = contactState(session);
    if (!state)
        return false;
    std::lock_guard lock(state->queueMutex);
    return !state->pending.empty();
}

void freeLeftQueues(ICQSession* session) {
    ContactState* state = contactState(session);
    if (!state)
        return;
    std::vector<LockedList*> old;
    {
        std::lock_guard lock(state->queueMutex);
        old.swap(state->left);
        state->left.swap(state->leaving);
    }
    for (LockedList* queue : old) destroyList(&queue);
}

ICQMessage* firstMessage(ICQUser* user) {
    LockedList* queue = queueOf(user);
    return queue ? static_cast<ICQMessage*>(listFirst(queue)) : nullptr;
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
        auto icon = static_cast<uint16_t>(ICQQueryModeBitmap(user->mode.load()));
        user->modeIcon.store(icon);
        // the blink step walks only queues that hold messages: this icon is final
        user->shownIcon.store(icon);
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
                         const DateTime& when, const std::string& text, std::string_view original,
                         uint32_t codepage) {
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
            listRemove(queueOf(user), message);
            queueShrank(session, user);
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
            systemShrank(session);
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
