// Loading and writing the contact file.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/lockedlist.h"
#include "core/contacts/contactline.h"
#include "core/contacts/contactreader.h"
#include "core/contacts/contactstate.h"
#include "core/contacts/deliveryhooks.h"
#include "core/contacts/nickorder.h"
#include "core/contacts/userrecord.h"
#include "core/session/sessionhooks.h"
#include "core/session/sessionwait.h"
#include "telvo/alerts.h"
#include "telvo/contacts.h"
#include "telvo/kit.h"

namespace telvo::contacts {

namespace {

constexpr int kLocationMissing = 158;
constexpr int kLocationUnreadable = 166;
constexpr int kMsgCantLoad = 2;
constexpr int kMsgCreatedNew = 6;
constexpr uint32_t kLoopback = 0x0100007F;  // 127.0.0.1 in network byte order

// For reserving room by the file's size; a guess, never a limit.
constexpr size_t kShortestUsualLine = 48;

// Into a list that has records already: each line goes in front of the records
// with its nick, from the last in nick order, which gives the order of adding
// them one by one from the top.
size_t insertEach(ICQSession* session, ContactReader& reader) {
    std::vector<ContactLine> lines;
    for (auto block = reader.next(); !block.empty(); block = reader.next())
        for (const ContactFields& fields : block) {
            ContactLine& line = lines.emplace_back();
            line.uin = fields.uin;
            line.flags = fields.flags;
            line.savedValue = fields.savedValue;
            line.nick = fields.string(USER_NICK);
            line.email = fields.string(USER_EMAIL);
            line.firstName = fields.string(USER_FIRSTNAME);
            line.lastName = fields.string(USER_LASTNAME);
            line.sound = fields.string(USER_SOUND);
        }
    NickOrder order;
    std::vector<NickKey> keys;
    keys.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        keys.push_back(order.key(lines[i].nick, static_cast<uint32_t>(i)));
    order.sort(keys, [&lines](uint32_t index) { return std::string_view(lines[index].nick); });
    std::vector<ICQUser*> made(keys.size());
    for (size_t i = keys.size(); i-- > 0;) {
        ContactLine& line = lines[keys[i].index];
        made[i] =
            insertUser(session, line.uin,
                       {std::move(line.nick), std::move(line.email), std::move(line.firstName),
                        std::move(line.lastName), std::move(line.sound)},
                       line.flags, line.savedValue, nullptr, InsertAt::BeforeEqual);
    }
    // of equal UINs the one later in the list is found, as after a bulk load
    size_t inserted = 0;
    for (ICQUser* user : made)
        if (user != nullptr) {
            userLiveChanged(session, user);
            ++inserted;
        }
    return inserted;
}

void forceTestUser(ICQSession* session) {
    int32_t uin = reservedValue(session, "tst:UIN");
    if (uin == 0)
        return;
    ICQUser* user = findLiveUser(session, static_cast<uint32_t>(uin));
    if (!user)
        return;
    user->mode.store(0);
    user->ip.store(kLoopback);
    user->realIp.store(kLoopback);
    user->port.store(static_cast<uint32_t>(reservedValue(session, "tst:PORT")));
}

bool savedUser(const ICQUser* user) {
    uint32_t flags = user->flags.load();
    // a contact who refused stays until the user removes it
    return !(flags & UF_DELETED) && (flags & (UF_WAITAUTH | UF_CONFIRMED | UF_REFUSED));
}

std::string contents(ICQSession* session) {
    std::string text = kContactFileHeader;
    forEachUser(session, [&text](ICQUser* user) {
        if (savedUser(user))
            text += formatContactLine(
                user->uin.load(), userString(user, USER_NICK), userString(user, USER_EMAIL),
                user->flags.load(), user->savedValue.load(), userString(user, USER_FIRSTNAME),
                userString(user, USER_LASTNAME), userString(user, USER_SOUND));
        return false;
    });
    return text;
}

// Writes beside the file and renames it over, so a crash or a full disk never
// leaves half a contact list. Empty on success, else why it failed.
std::string writeFile(const std::string& name, const std::string& text) {
    std::string temporary = name + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return "can't create " + temporary + ": " + std::strerror(errno);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            std::string reason = "can't write " + temporary + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(temporary.c_str());
            return reason;
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        std::string reason = "can't write " + temporary + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return reason;
    }
    if (::rename(temporary.c_str(), name.c_str()) != 0) {
        std::string reason = "can't replace " + name + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return reason;
    }
    return {};
}

}  // namespace

std::string dataPath(ICQSession* session) {
    std::string path;
    if (session->profile) {
        path = loadMainString(session, "DataPath", ".\\");
        for (char& c : path)
            if (c == '\\')
                c = '/';
        if (!path.empty() && path.back() != '/')
            path += '/';
    }
    return path;
}

std::string contactFileName(ICQSession* session) {
    return dataPath(session) + std::to_string(session->uin) + ".DAT";
}

// The file exists but cannot be read: it is kept as it is for this session.
void unreadable(ICQSession* session, ContactState* state, const std::string& name,
                const std::string& why) {
    if (state)
        state->loadFailed.store(true);
    writeLog(session, "Can't load contact list " + name + ": " + why +
                          "; it will not be overwritten in this session");
    waitForMainWindow(session);
    ICQPostWarning(session->mainWindow.load(), kMsgCantLoad, kLocationUnreadable, "CONTACT");
}

void loadContactFile(ICQSession* session) {
    ContactState* state = contactState(session);
    std::string name = contactFileName(session);
    if (::access(name.c_str(), F_OK) != 0 && errno == ENOENT) {
        // a profile's first start has no list yet: only a lost one is worth a warning
        if (ICQLoadLong(session, "FirstStart", 0) != 0) {
            writeLog(session, "First start: a new contact list " + name);
            ICQSaveLong(session, "FirstStart", 0);
        } else {
            waitForMainWindow(session);
            ICQPostWarning(session->mainWindow.load(), kMsgCreatedNew, kLocationMissing, "CONTACT");
        }
        markListChanged(session);
        session->flags.fetch_or(SF_LIST_LOADED);
        session::sessionChanged();  // the logon waits for the list
        return;
    }
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        unreadable(session, state, name, std::strerror(errno));
        session->flags.fetch_or(SF_LIST_LOADED);
        session::sessionChanged();  // the logon waits for the list
        return;
    }
    ContactReader reader(fd);
    size_t loaded = 0;
    if (listCount(session->contacts) == 0) {
        BulkLoad load(session);
        struct stat info {};
        if (::fstat(fd, &info) == 0 && info.st_size > 0)
            load.reserve(static_cast<size_t>(info.st_size) / kShortestUsualLine);
        for (auto lines = reader.next(); !lines.empty(); lines = reader.next()) load.add(lines);
        loaded = load.finish();
    } else {
        loaded = insertEach(session, reader);
    }
    int readError = reader.error();
    ::close(fd);
    if (readError != 0)
        unreadable(session, state, name, std::strerror(readError));
    // The receiver waits for the list before it logs on: wake it.
    if (auto cancel = telvo::sessionHooks().cancelSocket; cancel && session->udpSocket.load() > 0)
        cancel(session->udpSocket.load());
    markDisplayStale(session);
    forceTestUser(session);
    if (loaded >= kGiveBackAfter)
        giveBackSoon(session);
    session->flags.fetch_or(SF_LIST_LOADED);
    session::sessionChanged();  // the logon waits for the list
}

bool saveContactFileIfChanged(ICQSession* session) {
    if (!(session->flags.load() & SF_LIST_CHANGED))
        return true;
    ContactState* state = contactState(session);
    if (state && state->loadFailed.load())
        return false;  // changes stay in memory
    session->flags.fetch_and(~SF_LIST_CHANGED);
    if (!session->contacts)
        return true;
    std::string name = contactFileName(session);
    std::string reason = writeFile(name, contents(session));
    if (reason.empty()) {
        if (state)
            state->saveFailed.store(false);
        return true;
    }
    session->flags.fetch_or(SF_LIST_CHANGED);  // try again at the next minute
    if (state && !state->saveFailed.exchange(true))
        writeLog(session, "Contact list not saved, " + reason);
    return false;
}

}  // namespace telvo::contacts
