#include "core/contacts/userrecord.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string_view>
#include <strings.h>
#include <vector>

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

constexpr size_t kUserStrings = 5;
// A record's strings with their NULs; stringsLength holds the size.
constexpr size_t kMaxStringBlock = 0xFFFF;

using UserStringViews = std::array<std::string_view, kUserStrings>;

// The size of the record's string block, or 0 when the strings do not fit one.
size_t stringBlock(const UserStrings& strings) {
    size_t block = 0;
    for (const auto& s : strings) block += s.size() + 1;
    return block > kMaxStringBlock ? 0 : block;
}

template <typename Strings>
void copyStrings(ICQUser* user, const Strings& strings, size_t block) {
    char* out = user->strings;
    for (const auto& s : strings) {
        std::memcpy(out, s.data(), s.size());
        out[s.size()] = '\0';
        out += s.size() + 1;
    }
    user->stringsLength = static_cast<uint16_t>(block);
}

// A new record's fields; the pool hands out zero-filled blocks, so the others
// start at 0. The message queue is made when the first message arrives. No
// one reads them before the UIN is stored (with release), so relaxed stores.
void startFresh(ICQUser* user) {
    constexpr auto relaxed = std::memory_order_relaxed;
    user->mode.store(-1, relaxed);
    user->historyFile.store(-1, relaxed);
    user->shownIcon.store(ICQ_BITMAP_OFFLINE, relaxed);
    user->modeIcon.store(ICQ_BITMAP_OFFLINE, relaxed);
    user->eventIcon.store(ICQ_BITMAP_OFFLINE, relaxed);
    user->eventIcon2.store(ICQ_BITMAP_OFFLINE, relaxed);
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
    size_t block = stringBlock(strings);
    if (block == 0)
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
    auto* user = static_cast<ICQUser*>(at);
    copyStrings(user, strings, block);
    user->session = session;
    if (headFrom)
        moveHead(user, headFrom);
    else
        startFresh(user);
    user->flags.store(flags);
    user->savedValue.store(savedValue);
    user->uin.store(uin, std::memory_order_release);
    // a refresh's record takes the UIN over from the old one at once
    if (!(flags & UF_DELETED))
        if (ContactState* state = contactState(session))
            state->live.set(uin, user);
    return user;
}

BulkLoad::BulkLoad(ICQSession* session) : m_session(session) {}

void BulkLoad::reserve(size_t lines) {
    m_keys.reserve(lines);
    m_users.reserve(lines);
    m_liveUins.reserve(lines);
}

void BulkLoad::add(std::span<const ContactFields> lines) {
    if (!m_session->contacts || lines.empty())
        return;
    std::vector<size_t> sizes(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        size_t block = kUserStrings;
        for (uint32_t length : lines[i].length) block += length;
        sizes[i] = block > kMaxStringBlock ? SIZE_MAX : sizeof(ICQUser) + block;
    }
    std::vector<void*> made(lines.size());
    if (!listNewElements(m_session->contacts, sizes.data(), sizes.size(), made.data()))
        return;  // out of memory: these lines are lost, as one by one they would be
    for (size_t i = 0; i < lines.size(); ++i) {
        if (made[i] == nullptr)
            continue;
        const ContactFields& line = lines[i];
        auto* user = static_cast<ICQUser*>(made[i]);
        UserStringViews strings;
        for (size_t s = 0; s < kUserStrings; ++s) strings[s] = line.string(s);
        copyStrings(user, strings, sizes[i] - sizeof(ICQUser));
        user->session = m_session;
        startFresh(user);
        user->flags.store(line.flags, std::memory_order_relaxed);
        user->savedValue.store(line.savedValue, std::memory_order_relaxed);
        user->uin.store(line.uin, std::memory_order_release);
        m_keys.push_back(m_order.key(strings[USER_NICK], static_cast<uint32_t>(m_users.size())));
        m_users.push_back(user);
        m_liveUins.push_back(line.flags & UF_DELETED ? 0 : line.uin);
    }
}

size_t BulkLoad::finish() {
    m_order.sort(m_keys, [this](uint32_t index) {
        return std::string_view(userString(m_users[index], USER_NICK));
    });
    std::vector<void*> sorted(m_keys.size());
    std::vector<uint32_t> uins(m_keys.size());  // 0 for a deleted one: not mapped
    size_t live = 0;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        uint32_t index = m_keys[i].index;
        sorted[i] = m_users[index];
        uins[i] = m_liveUins[index];
        live += uins[i] != 0;
    }
    {
        std::lock_guard lock(insertMutex());
        listAppendElements(m_session->contacts, sorted.data(), sorted.size());
    }
    // of equal UINs the one later in the list is found, as when added one by one
    if (ContactState* state = contactState(m_session))
        state->live.setMany(uins.data(), sorted.data(), uins.size());
    m_keys.clear();
    m_users.clear();
    m_liveUins.clear();
    return live;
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
        // No exception may cross into C callers, so a failure looks like an unknown contact.
        return nullptr;
    }
}

ICQSession* ICQQueryUserConnct(ICQUser* user) {
    return user ? user->session : nullptr;
}

int ICQQueryModeBitmap(int32_t mode) {
    // Tested before masking, because -1 has every bit set and would be taken for a combination of
    // status bits.
    if (mode == -1)
        return ICQ_BITMAP_OFFLINE;
    // Some combinations share a picture: 17 (16 + 1) gives 12, as 16 does. One without a case,
    // such as 3, gets 39.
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
