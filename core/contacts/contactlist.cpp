// The exported operations on the contact list.
#include <string>

#include "core/contacts/contactstate.h"
#include "core/contacts/deliveryhooks.h"
#include "core/contacts/messagequeue.h"
#include "core/contacts/userrecord.h"
#include "telvo/contacts.h"
#include "telvo/events.h"
#include "telvo/wm.h"

namespace telvo::contacts {

namespace {

// Stripped from the caller's flags and the defaults alike, so adding a contact cannot create it
// deleted or hidden.
constexpr uint32_t kClearedOnAdd = UF_DELETED | UF_HIDDEN;
constexpr int kListInvisible = 1;
constexpr int kListVisible = 2;

// The second parameter names the record that is valid from now on; null means that this one is
// going away.
void userChanged(ICQUser* user, ICQUser* record) {
    ICQUserBroadcast(user, UM_USERCHANGED, reinterpret_cast<TelvoParam>(user->session),
                     reinterpret_cast<TelvoParam>(record));
}

// Does nothing while logged off. A non-zero "NoNotifyADD" holds back just the notice to the
// contact; the server list command has gone out by then. Each hook may be empty and is tested
// first.
void tellServerAdded(ICQSession* session, ICQUser* user) {
    if (!loggedOn(session))
        return;
    if (auto add = contactHooks().addToServerList)
        add(session, user->uin.load());
    if (reservedValue(session, "NoNotifyADD"))
        return;
    if (user->flags.load() & UF_CONFIRMED)
        if (auto added = contactHooks().sendYouWereAdded)
            added(session, user->uin.load());
}

// Building a std::string from a null pointer is undefined, and the exported functions accept null
// texts.
std::string orEmpty(const char* text) {
    return text ? text : "";
}

// A contact that is already live gets new flags and keeps its texts: the strings passed in are
// ignored and no change is broadcast. Otherwise a new record is inserted and announced. Both paths
// end by telling the server.
ICQUser* addUser(ICQSession* session, uint32_t uin, const char* nick, const char* email,
                 const char* firstName, const char* lastName, const char* sound, uint32_t flags) {
    if (!session || uin == 0)
        return nullptr;
    uint32_t wanted = (flags | defaultUserFlags(session)) & ~kClearedOnAdd;
    ICQUser* user = findLiveUser(session, uin);
    if (user) {
        user->flags.store(wanted);
        updatePendingState(user);  // the runtime bits follow the queue again
        markListChanged(session);
    } else {
        UserStrings strings{orEmpty(nick), orEmpty(email), orEmpty(firstName), orEmpty(lastName),
                            orEmpty(sound)};
        // A contact without a nick is shown by its number, so uin 12345 gets the nick "12345".
        // That, or an empty email, first or last name, sets UF_INCOMPLETE.
        if (strings[USER_NICK].empty()) {
            strings[USER_NICK] = std::to_string(uin);
            wanted |= UF_INCOMPLETE;
        }
        if (strings[USER_EMAIL].empty() || strings[USER_FIRSTNAME].empty() ||
            strings[USER_LASTNAME].empty())
            wanted |= UF_INCOMPLETE;
        user = insertUser(session, uin, strings, wanted, 0);
        if (!user)
            return nullptr;
        markListChanged(session);
        markDisplayStale(session);
        userChanged(user, user);
    }
    tellServerAdded(session, user);
    return user;
}

ICQUser* refreshUser(ICQUser* user, const char* nick, const char* email, const char* firstName,
                     const char* lastName, const char* sound) {
    ICQSession* session = user->session;
    userChanged(user, nullptr);
    ICQUser* fresh = insertUser(
        session, user->uin.load(),
        {orEmpty(nick), orEmpty(email), orEmpty(firstName), orEmpty(lastName), orEmpty(sound)},
        user->flags.load(), user->savedValue.load(), user);
    if (fresh) {
        userChanged(fresh, fresh);
        user->flags.fetch_or(UF_DELETED | UF_IGNORE);
        userLiveChanged(session, user);
        user->flags.fetch_and(~UF_CONFIRMED);
        user->pendingChat.store(nullptr);
        user->idleMinutes.store(0);
        user->messageWindow.store(0);
        user->messageThread.store(-1);
        markListChanged(session);
    }
    markDisplayStale(session);
    return fresh ? fresh : user;
}

void setUserFlags(ICQUser* user, uint32_t flags) {
    ICQSession* session = user->session;
    uint32_t old = user->flags.exchange(flags);
    if ((old ^ flags) & UF_DELETED)
        userLiveChanged(session, user);
    userChanged(user, user);
    if (old == flags)
        return;
    markDisplayStale(session);
    markListChanged(session);
    if (!loggedOn(session))
        return;
    auto update = contactHooks().updateServerList;
    if (!update)
        return;
    uint32_t changed = old ^ flags;
    if (changed & UF_INVISIBLE)
        update(session, user->uin.load(), kListInvisible, (flags & UF_INVISIBLE) ? 1 : 0);
    if (changed & UF_VISIBLE)
        update(session, user->uin.load(), kListVisible, (flags & UF_VISIBLE) ? 1 : 0);
}

}  // namespace

}  // namespace telvo::contacts

using namespace telvo::contacts;

extern "C" {

// Building the strings can throw, and an exception must not cross the C interface, so it becomes a
// null result.
ICQUser* ICQAddUser(ICQSession* session, uint32_t uin, const char* nick, const char* email,
                    const char* firstName, const char* lastName, const char* sound,
                    uint32_t flags) {
    try {
        return addUser(session, uin, nick, email, firstName, lastName, sound, flags);
    } catch (...) {
        return nullptr;
    }
}

ICQUser* ICQRefreshUser(ICQUser* user, const char* nick, const char* email, const char* firstName,
                        const char* lastName, const char* sound) {
    if (!user || !user->session)
        return user;
    try {
        return refreshUser(user, nick, email, firstName, lastName, sound);
    } catch (...) {
        return user;
    }
}

ICQSession* ICQDeleteUser(ICQUser* user) {
    if (!user)
        return nullptr;
    ICQSession* session = user->session;
    try {
        user->flags.fetch_or(UF_DELETED);
        userLiveChanged(session, user);
        user->pendingChat.store(nullptr);
        userChanged(user, nullptr);
        markDisplayStale(session);
        markListChanged(session);
    } catch (...) {
    }
    return session;
}

int ICQSetUserFlags(ICQUser* user, uint32_t flags) {
    if (!user || !user->session)
        return 0;
    try {
        setUserFlags(user, flags);
    } catch (...) {
    }
    return 0;
}

// Writes no file itself: it marks the list, and the minute tick in contactsMinute saves a changed
// list.
int ICQSaveContactList(ICQSession* session) {
    if (session)
        markListChanged(session);
    return 0;
}

int ICQRedrawUsers(ICQSession* session) {
    if (session)
        markDisplayStale(session);
    return 0;
}

int ICQSetFilter(ICQSession* session, uint16_t filter) {
    if (!session)
        return 0;
    try {
        // The filter is stored before the display is marked stale, so a rebuild caused by that
        // mark finds the new value.
        session->userFilter.store(filter);
        saveLong(session, "USERFLT", filter);
        markDisplayStale(session);
    } catch (...) {
    }
    return 0;
}

}  // extern "C"
