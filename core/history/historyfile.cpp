#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/history/historyinternal.h"
#include "telvo/core.h"
#include "telvo/history.h"
#include "telvo/user.h"

namespace telvo::history {

namespace {

// write-through: a record is on the disk when its write returns
constexpr int kOpenFlags = O_WRONLY | O_APPEND | O_DSYNC | O_CLOEXEC;

std::mutex& historyMutex() {
    static std::mutex lock;
    return lock;
}

bool writeAll(int file, const uint8_t* data, size_t length) {
    while (length > 0) {
        ssize_t written = ::write(file, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// Opens (or creates) the user's history file; -1 on failure, after the log lines.
int openHistory(ICQSession* session, const std::string& name) {
    ensureLogFolder(session);
    bool created = true;
    int file = ::open(name.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0600);
    if (file < 0 && errno == EEXIST) {
        created = false;
        file = ::open(name.c_str(), kOpenFlags);
    }
    if (file < 0) {
        ICQWriteSysLog(session, "%s -> Error SYS%04d when opening", name.c_str(), errno);
        return -1;
    }
    // a second writer is refused, as the deny-write share mode did
    if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(file);
        ICQWriteSysLog(session, "%s -> Error SYS%04d when opening", name.c_str(), error);
        return -1;
    }
    if (created) {
        static const uint8_t kHeader[kHeaderSize] = {0, 0, 0, 0};
        if (!writeAll(file, kHeader, sizeof kHeader)) {
            ICQWriteSysLog(session, "Error initializing history file");
            ::close(file);
            ::unlink(name.c_str());
            ICQWriteSysLog(session, "%s deleted", name.c_str());
            return -1;
        }
        ICQWriteSysLog(session, "%s created", name.c_str());
    }
    return file;
}

}  // namespace

void lockHistory() {
    historyMutex().lock();
}
void unlockHistory() {
    historyMutex().unlock();
}

bool appendHistory(ICQSession* session, ICQUser* user, const HistoryRecord& record,
                   uint64_t* offset) {
    std::vector<uint8_t> bytes = encodeRecord(record);
    bool written = false;
    off_t end = -1;
    {
        std::lock_guard<std::mutex> lock(historyMutex());
        int file = user->historyFile.load();
        if (file < 0) {
            file = openHistory(session, logFolder(session) + historyFileName(user->uin.load()));
            if (file < 0)
                return false;  // the next message tries again
            user->historyFile.store(file);
        }
        // one write per record: a reader never sees fields of two records mixed
        written = writeAll(file, bytes.data(), bytes.size());
        // appending leaves the position at the end: the record ends there
        if (written)
            end = ::lseek(file, 0, SEEK_CUR);
    }
    touchUserFile(user, UserFile::History);
    if (!written)
        return false;
    if (end >= static_cast<off_t>(bytes.size())) {
        uint64_t start = static_cast<uint64_t>(end) - bytes.size();
        if (offset != nullptr)
            *offset = start;
        indexAppended(session, user->uin.load(), start, record);
    }
    return true;
}

void closeHistoryFile(ICQUser* user) {
    std::lock_guard<std::mutex> lock(historyMutex());
    int file = user->historyFile.exchange(-1);
    if (file >= 0)
        ::close(file);
}

void closeHistory(ICQUser* user) {
    forgetUserFile(user, UserFile::History);
    closeHistoryFile(user);
}

}  // namespace telvo::history
