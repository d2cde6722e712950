#include "core/contacts/userrecord.h"

#include <cstring>
#include <mutex>
#include <strings.h>

#include "common/lockedlist.h"
#include "core/contacts/contactstate.h"
#include "core/contacts/messagequeue.h"
#include "telvo/contacts.h"
#include "telvo/history.h"

namespace telvo::contacts {

namespace {

// Inserts are filled outside the list's own lock; holding this one across
// insert and fill means the sorted insert only ever compares filled records.
std::mutex& insertMutex() {
    static std::mutex mutex;
    return mutex;
}

int compareNick(const void* element, const void* key) {
    return strcasecmp(userString(static_cast<const ICQUser*>(element), USER_NICK),
                      static_cast<const char*>(key));
}

// Equal nicks count as greater, so the new record goes in front of them.
int compareNickBefore(const void* element, const void* key) {
    return compareNick(element, key) >= 0 ? 1 : -1;
}

void moveHead(ICQUser* to, ICQUser* from) {
    to->mode.store(from->mode.load());
    to->ip.store(from->ip.load());
    to->realIp.store(from->realIp.load());
    to->port.store(from->port.load());
    to->onlineValue.store(from->onlineValue.load());
    to->shownIcon.store(from->shownIcon.load());
    to->modeIcon.store(from->modeIcon.load());
    to->eventIcon.store(from->eventIcon.load());
    to->eventIcon2.store(from->eventIcon2.load());
    to->idleMinutes.store(from->idleMinutes.load());
    to->pendingChat.store(from->pendingChat.load());
    // Handles have one owner: they move, the old record lets go of them.
    to->messageWindow.store(from->messageWindow.exchange(0));
    to->messageThread.store(from->messageThread.exchange(-1));
    to->shownMessage.store(from->shownMessage.exchange(nullptr));
    to->peerSocket.store(from->peerSocket.exchange(-1));
    to->peerThread.store(from->peerThread.exchange(0));
    {
        std::lock_guard lock(from->logMutex);
        to->logStream.store(from->logStream.exchange(nullptr));
    }
    to->historyFile.store(from->historyFile.exchange(-1));
    // under the queue lock, so no message lands in the old record's queue meanwhile
    ContactState* state = contactState(from->session);
    std::unique_lock<std::mutex> lock;
    if (state)
        lock = std::unique_lock<std::mutex>(state->queueMutex);
    std::atomic_ref<LockedList*>(to->messageQueue).store(queueOf(from), std::memory_order_release);
    std::atomic_ref<LockedList*>(from->messageQueue).store(nullptr, std::memory_order_release);
}

}  // namespace

ICQUser* insertUser(ICQSession* session, uint32_t uin, const UserStrings& strings, uint32_t flags,
                    int32_t savedValue, ICQUser* headFrom, InsertAt place) {
    if (!session->contacts || uin == 0)
        return nullptr;
    size_t block = 0;
    for (const auto& s : strings) block += s.size() + 1;
    if (block > 0xFFFF)
        return nullptr;

    std::lock_guard lock(insertMutex());
    size_t size = sizeof(ICQUser) + block;
    void* at =
        place == InsertAt::End
            ? listAppend(session->contacts, size, nullptr)
            : listInsertSorted(session->contacts, size, strings[USER_NICK].c_str(),
                               place == InsertAt::BeforeEqual ? compareNickBefore : compareNick);
    if (!at)
        return nullptr;
    // The pool hands out zero-filled blocks: fields not set here start at 0.
    auto* user = static_cast<ICQUser*>(at);
    char* out = user->strings;
    for (const auto& s : strings) {
        std::memcpy(out, s.c_str(), s.size() + 1);
        out += s.size() + 1;
    }
    user->stringsLength = static_cast<uint16_t>(block);
    user->session = session;
    if (headFrom) {
        moveHead(user, headFrom);
    } else {
        user->mode.store(-1);
        user->historyFile.store(-1);
        user->shownIcon.store(ICQ_BITMAP_OFFLINE);
        user->modeIcon.store(ICQ_BITMAP_OFFLINE);
        user->eventIcon.store(ICQ_BITMAP_OFFLINE);
        user->eventIcon2.store(ICQ_BITMAP_OFFLINE);
        // the message queue is made when the first message arrives
    }
    user->flags.store(flags);
    user->savedValue.store(savedValue);
    user->uin.store(uin, std::memory_order_release);
    // a refresh's record takes the UIN over from the old one at once
    if (!(flags & UF_DELETED))
        if (ContactState* state = contactState(session))
            state->live.set(uin, user);
    return user;
}

ICQUser* findLiveUser(ICQSession* session, uint32_t uin) {
    if (uin == 0)
        return nullptr;
    if (!session->contacts)
        return nullptr;
    ContactState* state = contactState(session);
    return state ? static_cast<ICQUser*>(state->live.find(uin)) : nullptr;
}

void userLiveChanged(ICQSession* session, ICQUser* user) {
    ContactState* state = contactState(session);
    if (!state)
        return;
    if (user->flags.load() & UF_DELETED)
        state->live.erase(user->uin.load(), user);
    else
        state->live.set(user->uin.load(), user);
}

void freeUser(ICQSession* session, ICQUser* user) {
    telvo::history::closeUserFiles(user);  // the open-file bound keeps no freed record
    dropUserQueue(session, user);
    if (ContactState* state = contactState(session))
        state->live.erase(user->uin.load(), user);
    listRemove(session->contacts, user);
}

UserStrings stringsOf(const ICQUser* user) {
    UserStrings strings;
    for (int i = 0; i < 5; ++i) strings[static_cast<size_t>(i)] = userString(user, i);
    return strings;
}

}  // namespace telvo::contacts

extern "C" {

ICQUser* ICQQueryUser(ICQSession* session, uint32_t uin) {
    try {
        if (!telvo::contacts::sessionRunning(session))
            return nullptr;
        return telvo::contacts::findLiveUser(session, uin);
    } catch (...) {
        return nullptr;
    }
}

ICQSession* ICQQueryUserConnct(ICQUser* user) {
    return user ? user->session : nullptr;
}

int ICQQueryModeBitmap(int32_t mode) {
    if (mode == -1)
        return ICQ_BITMAP_OFFLINE;
    switch (mode & ICQ_STATUS_MASK) {
        case 0:
            return 5;
        case 1:
            return 6;
        case 2:
        case 19:
            return 42;
        case 4:
        case 5:
            return 40;
        case 16:
        case 17:
            return 12;
        case 32:
            return 13;
        case 256:
            return 14;
        default:
            return 39;
    }
}

}  // extern "C"
