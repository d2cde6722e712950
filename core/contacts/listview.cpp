// The list display: categories, the rebuild posted to the main window, and the
// per-user step of the icon blinking.
#include "core/contacts/listview.h"

#include <array>
#include <cstdint>
#include <vector>

#include "common/lockedlist.h"
#include "core/contacts/contactstate.h"
#include "core/contacts/messagequeue.h"
#include "core/contacts/userrecord.h"
#include "platform/windowregistry.h"
#include "telvo/contacts.h"
#include "telvo/events.h"
#include "telvo/wm.h"

namespace telvo::contacts {

namespace {

constexpr int kCategories = 8;
// The categories of users with queued messages, online and offline.
constexpr int kOnlinePending = 0;
constexpr int kOfflinePending = 3;

// The oldest message of the user that no window shows.
ICQMessage* unreadMessage(ICQUser* user) {
    LockedList* queue = queueOf(user);
    if (!queue)
        return nullptr;
    ICQMessage* shown = user->shownMessage.load();
    ListWalk walk(queue);
    for (void* at = listFirst(queue); at; at = listNext(queue, at)) {
        auto* message = static_cast<ICQMessage*>(at);
        if (message != shown && !message->window.load())
            return message;
    }
    return nullptr;
}

}  // namespace

int userCategory(ICQUser* user) {
    uint32_t flags = user->flags.load();
    if (flags & (UF_DELETED | UF_HIDDEN))
        return -1;
    LockedList* queue = queueOf(user);
    bool pending = queue && listCount(queue) > 0;
    if (user->mode.load() != -1) {
        if (pending)
            return 0;
        if (flags & UF_CONFIRMED)
            return 1;
        return 2;
    }
    if (pending)
        return 3;
    if (flags & (UF_WAITAUTH | UF_REFUSED))
        return 6;
    if (flags & UF_IGNORE)
        return 7;
    if (flags & UF_RECENT)
        return 4;
    return 5;
}

void rebuildList(ICQSession* session) {
    using platform::PostedMessage;
    uint16_t filter = session->userFilter.load();
    // One walk sorts the users into their categories; the lines then go out in
    // category order, list order within each, as one batch.
    std::array<std::vector<ICQUser*>, kCategories> shown;
    size_t total = 0;
    bool anyPending = false;
    forEachUser(session, [&](ICQUser* user) {
        int category = userCategory(user);
        if (category >= 0 && (filter & (1u << category))) {
            shown[static_cast<size_t>(category)].push_back(user);
            ++total;
            anyPending = anyPending || category == kOnlinePending || category == kOfflinePending;
        }
        return false;
    });
    std::vector<PostedMessage> batch;
    batch.reserve(total + kCategories + 2);
    batch.push_back({UM_LISTFILL, 1, filter});
    ICQUser* unreadUser = nullptr;
    ICQMessage* unread = nullptr;
    for (int category = 0; category < kCategories && sessionRunning(session); ++category) {
        const auto& users = shown[static_cast<size_t>(category)];
        if (users.empty())
            continue;
        batch.push_back({UM_LISTGROUP, category, 0});
        for (ICQUser* user : users) {
            batch.push_back({UM_LISTUSER, reinterpret_cast<TelvoParam>(user),
                             reinterpret_cast<TelvoParam>(userString(user, USER_NICK))});
            // only a user with a queued message can have an unread one
            if (!unread && anyPending &&
                (category == kOnlinePending || category == kOfflinePending)) {
                unread = unreadMessage(user);
                if (unread)
                    unreadUser = user;
            }
        }
    }
    batch.push_back({UM_LISTFILL, 0, filter});
    platform::postMessages(session->mainWindow.load(), batch.data(), batch.size());
    if (total >= kGiveBackAfter)
        giveBackSoon(session);

    uint32_t uin = unreadUser ? unreadUser->uin.load() : 0;
    if (uin != session->nextUnreadUin.load() || unread != session->nextUnreadMessage.load()) {
        session->nextUnreadUin.store(uin);
        session->nextUnreadMessage.store(unread);
        ICQPostMessage(session, UM_NEXTUNREAD, uin, reinterpret_cast<TelvoParam>(unread));
        notify::nextUnreadChanged(session, uin, unread);
    }
}

void rebuildIfStale(ICQSession* session) {
    if (!session || !(session->flags.fetch_and(~SF_LIST_REBUILD) & SF_LIST_REBUILD))
        return;
    if (ContactState* state = contactState(session))
        state->rebuilds.fetch_add(1);
    rebuildList(session);
}

uint32_t nextIncompleteContact(ICQSession* session) {
    ContactState* state = session && session->contacts ? contactState(session) : nullptr;
    if (!state)
        return 0;
    uint64_t rebuilds = state->rebuilds.load();
    if (state->completeAt.load() == rebuilds)
        return 0;
    ICQUser* found = forEachUser(session, [](ICQUser* user) {
        uint32_t flags = user->flags.load();
        return (flags & (UF_DELETED | UF_INCOMPLETE | UF_INFOPENDING)) == UF_INCOMPLETE;
    });
    if (!found) {
        state->completeAt.store(rebuilds);
        return 0;
    }
    return found->uin.load();
}

// Only records with messages blink; the others show their status icon, set
// where the status or the queue changes.
bool blinkUsers(ICQSession* session) {
    bool changed = false;
    for (uint32_t uin : pendingUins(session)) {
        ICQUser* user = findLiveUser(session, uin);
        if (!user)
            continue;
        uint16_t icon;
        if (user->shownMessage.load()) {
            user->flags.fetch_or(UF_BLINK);
            icon = user->eventIcon.load();
        } else {
            icon = user->modeIcon.load();
            if (user->flags.load() & UF_PENDING) {
                uint32_t before = user->flags.fetch_xor(UF_BLINK);
                if (!(before & UF_BLINK))
                    icon = user->eventIcon.load();
            }
        }
        if (user->shownIcon.exchange(icon) != icon)
            changed = true;
    }
    return changed;
}

}  // namespace telvo::contacts
