// Loading and writing the contact file.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/lockedlist.h"
#include "core/contacts/contactline.h"
#include "core/contacts/contactstate.h"
#include "core/contacts/deliveryhooks.h"
#include "core/contacts/userrecord.h"
#include "core/session/sessionhooks.h"
#include "core/session/sessionwait.h"
#include "telvo/alerts.h"
#include "telvo/contacts.h"
#include "telvo/kit.h"

namespace telvo::contacts {

namespace {

// Longer lines are cut here and their tail dropped, never read as a line.
constexpr size_t kMaxLine = 65535;
constexpr int kLocationMissing = 158;
constexpr int kLocationUnreadable = 166;
constexpr int kMsgCantLoad = 2;
constexpr int kMsgCreatedNew = 6;
constexpr uint32_t kLoopback = 0x0100007F;  // 127.0.0.1 in network byte order

constexpr size_t kReadChunk = 65536;
// For reserving room by the file's size; a guess, never a limit.
constexpr size_t kShortestUsualLine = 48;

// A line's place in nick order: the first 16 bytes of the nick folded as
// strcasecmp folds them, so most comparisons never touch the lines.
struct NickOrder {
    unsigned __int128 prefix;
    size_t index;
};

NickOrder nickOrder(const std::string& nick, size_t index) {
    unsigned __int128 prefix = 0;
    for (size_t i = 0; i < 16; ++i) {
        unsigned char c = i < nick.size() ? static_cast<unsigned char>(nick[i]) : 0;
        prefix = prefix << 8 | static_cast<unsigned char>(std::tolower(c));
    }
    return {prefix, index};
}

// Reads a file in large blocks and hands out whole lines of any length.
class LineReader {
  public:
    explicit LineReader(FILE* file) : m_file(file), m_buffer(kReadChunk) {}

    // The next line without its newline, cut at kMaxLine bytes (the rest of an
    // over-long line is dropped); false at the end of the file.
    bool next(std::string& line) {
        line.clear();
        bool any = false;
        for (;;) {
            if (m_at == m_end && !refill())
                return any;
            any = true;
            const char* begin = m_buffer.data() + m_at;
            size_t left = m_end - m_at;
            const void* newline = std::memchr(begin, '\n', left);
            size_t take =
                newline ? static_cast<size_t>(static_cast<const char*>(newline) - begin) : left;
            if (line.size() < kMaxLine)
                line.append(begin, std::min(take, kMaxLine - line.size()));
            m_at += newline ? take + 1 : take;
            if (newline)
                return true;
        }
    }

  private:
    bool refill() {
        m_at = 0;
        m_end = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
        return m_end > 0;
    }

    FILE* m_file;
    std::vector<char> m_buffer;
    size_t m_at = 0;
    size_t m_end = 0;
};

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
        waitForMainWindow(session);
        ICQPostWarning(session->mainWindow.load(), kMsgCreatedNew, kLocationMissing, "CONTACT");
        markListChanged(session);
        session->flags.fetch_or(SF_LIST_LOADED);
        session::sessionChanged();  // the logon waits for the list
        return;
    }
    FILE* file = std::fopen(name.c_str(), "r");
    if (!file) {
        unreadable(session, state, name, std::strerror(errno));
        session->flags.fetch_or(SF_LIST_LOADED);
        session::sessionChanged();  // the logon waits for the list
        return;
    }
    std::vector<ContactLine> lines;
    struct stat info {};
    if (::fstat(::fileno(file), &info) == 0 && info.st_size > 0)
        lines.reserve(static_cast<size_t>(info.st_size) / kShortestUsualLine);
    std::string text;
    LineReader reader(file);
    while (reader.next(text)) {
        ContactLine line = parseContactLine(text);
        if (line.uin != 0)
            lines.push_back(std::move(line));
    }
    // Sorted by nick once, stable for equal nicks. Into an empty list the
    // records are appended in that order; otherwise each goes in front of the
    // records with its nick, from the last: the same order as one by one from
    // the top either way.
    std::vector<NickOrder> order(lines.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = nickOrder(lines[i].nick, i);
    std::stable_sort(order.begin(), order.end(), [&lines](const NickOrder& a, const NickOrder& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        return strcasecmp(lines[a.index].nick.c_str(), lines[b.index].nick.c_str()) < 0;
    });
    session->memory.reserve(lines.size());
    if (ContactState* state = contactState(session))
        state->live.reserve(lines.size());
    auto insert = [&](ContactLine& line, InsertAt at) {
        insertUser(session, line.uin,
                   {std::move(line.nick), std::move(line.email), std::move(line.firstName),
                    std::move(line.lastName), std::move(line.sound)},
                   line.flags, line.savedValue, nullptr, at);
    };
    if (listCount(session->contacts) == 0) {
        for (const NickOrder& entry : order) insert(lines[entry.index], InsertAt::End);
    } else {
        for (auto index = order.rbegin(); index != order.rend(); ++index)
            insert(lines[index->index], InsertAt::BeforeEqual);
    }
    if (std::ferror(file))
        unreadable(session, state, name, std::strerror(errno));
    std::fclose(file);
    // The receiver waits for the list before it logs on: wake it.
    if (auto cancel = telvo::sessionHooks().cancelSocket; cancel && session->udpSocket.load() > 0)
        cancel(session->udpSocket.load());
    markDisplayStale(session);
    forceTestUser(session);
    if (lines.size() >= kGiveBackAfter)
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
