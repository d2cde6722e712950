// Once-a-minute care of the user records and the twelve-minute sweep of the
// user database.
#include <cerrno>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/contacts/contactline.h"
#include "core/contacts/contactstate.h"
#include "core/contacts/deliveryhooks.h"
#include "core/contacts/userrecord.h"
#include "core/session/sessionhooks.h"
#include "platform/profile/profilestore.h"
#include "telvo/contacts.h"
#include "telvo/history.h"

namespace telvo::contacts {

namespace {

constexpr int32_t kPeerIdleMinutes = 20;
constexpr int32_t kRecentMinutes = 30;
constexpr int32_t kPurgeMinutes = 50;
constexpr int32_t kIdleWrap = 60;
constexpr char kDatabasePrefix[] = "db.";

// A deleted record is freed only when no window, thread or socket still holds it.
bool unreferenced(const ICQUser* user) {
    return user->messageWindow.load() == 0 && user->messageThread.load() <= 0 &&
           user->shownMessage.load() == nullptr && user->peerSocket.load() <= 0 &&
           user->peerThread.load() <= 0 && user->pendingChat.load() == nullptr;
}

void closeIdlePeer(ICQUser* user) {
    // The peer thread owns the socket: wake it and let it close.
    int32_t socket = user->peerSocket.exchange(-1);
    if (socket > 0)
        if (auto cancel = telvo::sessionHooks().cancelSocket)
            cancel(socket);
    history::closeUserFiles(user);
}

bool parseUin(const std::string& text, uint32_t& uin) {
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value == 0 || value > 0xFFFFFFFFull)
        return false;
    uin = static_cast<uint32_t>(value);
    return true;
}

// Adds the UINs of another user's contact file; false when it exists but
// cannot be read (then nothing may be swept).
bool collectFile(const std::string& name, std::set<uint32_t>& keep) {
    FILE* file = std::fopen(name.c_str(), "r");
    if (!file)
        return errno == ENOENT;
    std::string line;
    int c;
    do {
        c = std::fgetc(file);
        if (c == EOF || c == '\n') {
            ContactLine parsed = parseContactLine(line);
            if (parsed.uin)
                keep.insert(parsed.uin);
            line.clear();
        } else if (line.size() < kMaxContactLine) {
            line += static_cast<char>(c);
        }
    } while (c != EOF);
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

}  // namespace

void minuteHousekeeping(ICQSession* session) {
    if (!session || !session->contacts)
        return;
    settleStrangers(session);
    const auto& hooks = contactHooks();
    forEachUser(session, [&](ICQUser* user) {
        int32_t idle = user->idleMinutes.fetch_add(1) + 1;
        if (user->peerSocket.load() > 0 && idle > kPeerIdleMinutes)
            closeIdlePeer(user);
        if (hooks.advancePendingChat)
            hooks.advancePendingChat(session, user);
        if ((user->flags.load() & UF_RECENT) && idle > kRecentMinutes) {
            user->flags.fetch_and(~UF_RECENT);
            markDisplayStale(session);
        }
        if (idle > kIdleWrap)
            user->idleMinutes.store(0);
        if ((user->flags.load() & UF_DELETED) && idle >= kPurgeMinutes && unreferenced(user)) {
            freeUser(session, user);
            markListChanged(session);
            markDisplayStale(session);
        }
        return false;
    });
}

void purgeUserDatabase(ICQSession* session) {
    if (!session || !session->profile)
        return;
    ContactState* state = contactState(session);
    if (state && state->loadFailed.load())
        return;
    platform::ProfileStore* store = platform::profileStore(session->profile);
    if (!store)
        return;
    std::vector<std::string> applications = store->applications();

    std::set<uint32_t> keep{session->uin};
    forEachUser(session, [&keep](ICQUser* user) {
        if (!(user->flags.load() & UF_DELETED))
            keep.insert(user->uin.load());
        return false;
    });
    // Other users of this profile keep the entries of their own lists.
    std::string path = dataPath(session);
    for (const auto& name : applications) {
        uint32_t uin = 0;
        if (!parseUin(name, uin) || uin == session->uin)
            continue;
        if (!collectFile(path + name + ".DAT", keep))
            return;
    }
    for (const auto& name : applications) {
        if (name.compare(0, 3, kDatabasePrefix) != 0)
            continue;
        uint32_t uin = 0;
        if (parseUin(name.substr(3), uin) && keep.count(uin))
            continue;
        store->deleteApplication(name);
    }
}

int queryUserField(ICQSession* session, uint32_t uin, int selector, char* buffer, size_t size) {
    if (buffer && size)
        buffer[0] = '\0';
    ICQUser* user = session ? ICQQueryUser(session, uin) : nullptr;
    if (!user)
        return -1;
    std::string value;
    switch (selector) {
        case 1:
            value = userString(user, USER_NICK);
            break;
        case 2:
            value = userString(user, USER_FIRSTNAME);
            break;
        case 3:
            value = userString(user, USER_LASTNAME);
            break;
        case 4:
            value = userString(user, USER_EMAIL);
            break;
        case 5:
            if (user->mode.load() != -1) {
                uint32_t ip = user->ip.load();
                const auto* b = reinterpret_cast<const unsigned char*>(&ip);
                value = std::to_string(b[0]) + "." + std::to_string(b[1]) + "." +
                        std::to_string(b[2]) + "." + std::to_string(b[3]);
            }
            break;
        default:
            break;
    }
    if (buffer && size) {
        size_t n = value.size() < size - 1 ? value.size() : size - 1;
        value.copy(buffer, n);
        buffer[n] = '\0';
    }
    return 0;
}

}  // namespace telvo::contacts
