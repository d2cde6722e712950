// The session's side of the search index: started with the session, fed by
// the history writer, told when history files go away.
#include <cerrno>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

#include "core/history/historyindexer.h"
#include "core/history/historyinternal.h"
#include "core/session/sessionhooks.h"
#include "telvo/contacts.h"
#include "telvo/core.h"
#include "telvo/history.h"
#include "telvo/user.h"

namespace telvo::history {

namespace {

// dataFolder cuts exactly this many characters, so the text must match the ending that logFolder
// adds, slash included.
constexpr char kLogsFolder[] = "Logs/";
constexpr char kIndexFile[] = "Index/history.db";

// sizeof counts the terminating zero, so 6 - 1 = 5 characters are cut: "./Logs/" becomes "./".
std::string dataFolder(ICQSession* session) {
    std::string logs = logFolder(session);
    return logs.substr(0, logs.size() - (sizeof kLogsFolder - 1));
}

// Closes the contact's open history file so it can be removed or replaced.
void closeContactHistory(ICQSession* session, uint32_t uin) {
    ICQUser* user = ICQQueryUser(session, uin);
    if (user == nullptr)
        return;
    // Taking the descriptor out and leaving -1 in one step means two closers cannot both close the
    // same number, which may by then belong to another file.
    int file = user->historyFile.exchange(-1);
    if (file >= 0)
        ::close(file);
}

// Initializing this constant fills the hook while the program loads; the value itself is not used.
const bool kHooked = [] {
    sessionHooks().startHistoryIndex = &startHistoryIndex;
    return true;
}();

}  // namespace

std::string historyIndexPath(ICQSession* session) {
    return dataFolder(session) + kIndexFile;
}

void startHistoryIndex(ICQSession* session) {
    // This is only a quick exit. Two callers can both get past it, and the exchange further down
    // decides which indexer stays.
    if (session == nullptr || session->historyIndexer.load() != nullptr)
        return;
    IndexerConfig config;
    config.logFolder = logFolder(session);
    config.indexPath = historyIndexPath(session);
    config.codepage = static_cast<int>(session->remoteCodepage.load());
    // The callback keeps the bare session pointer, so the session has to outlive the indexer;
    // stopHistoryIndex must run before the session is freed.
    config.log = [session](const std::string& line) {
        ICQWriteSysLog(session, "%s", line.c_str());
    };
    auto* indexer = new HistoryIndexer(std::move(config));
    if (!indexer->start()) {
        ICQWriteSysLog(session, "History index thread could not be started");
        delete indexer;
        return;
    }
    lockHistory();
    HistoryIndexer* expected = nullptr;
    // Succeeds only if the slot is still null. The loser deletes its own indexer, so a session
    // never holds two.
    bool stored = session->historyIndexer.compare_exchange_strong(expected, indexer);
    unlockHistory();
    if (!stored)
        delete indexer;
}

void stopHistoryIndex(ICQSession* session) {
    if (session == nullptr)
        return;
    // the writer hands records over under the history lock
    lockHistory();
    // The slot is emptied under the lock, so whoever takes the lock afterwards finds null, and the
    // delete can run after unlocking.
    HistoryIndexer* indexer = session->historyIndexer.exchange(nullptr);
    unlockHistory();
    delete indexer;
}

// Takes no lock itself: the caller must hold the history lock, or stopHistoryIndex could delete
// the indexer between the load and the call.
void indexAppended(ICQSession* session, uint32_t uin, uint64_t offset,
                   const HistoryRecord& record) {
    HistoryIndexer* indexer = session->historyIndexer.load();
    if (indexer != nullptr)
        indexer->appended(uin, offset, record);
}

// The status is copied while the lock keeps the indexer alive; after unlocking, the pointer is
// only compared with null. Without a session or an indexer the default state is returned.
HistoryIndexState historyIndexState(ICQSession* session) {
    HistoryIndexState state;
    lockHistory();
    HistoryIndexer* indexer = session != nullptr ? session->historyIndexer.load() : nullptr;
    IndexerStatus status;
    if (indexer != nullptr)
        status = indexer->status();
    unlockHistory();
    if (indexer == nullptr)
        return state;
    using State = IndexerStatus::State;
    using Kind = HistoryIndexState::Kind;
    // A state other than the three named here is reported as Unwritable, so a new indexer state
    // needs its own case.
    state.kind = status.state == State::Starting   ? Kind::Starting
                 : status.state == State::Building ? Kind::Building
                 : status.state == State::Ready    ? Kind::Ready
                                                   : Kind::Unwritable;
    state.doneBytes = status.doneBytes;
    state.totalBytes = status.totalBytes;
    state.error = status.error;
    return state;
}

void rebuildHistoryIndex(ICQSession* session) {
    lockHistory();
    if (HistoryIndexer* indexer = session->historyIndexer.load())
        indexer->rebuild();
    unlockHistory();
}

bool waitForHistoryIndex(ICQSession* session, int timeoutMs) {
    // the indexer lives until the session stops, which is not while one waits here
    HistoryIndexer* indexer = session != nullptr ? session->historyIndexer.load() : nullptr;
    // With no indexer there is nothing to wait for, which counts as success.
    return indexer == nullptr || indexer->waitIdle(std::chrono::milliseconds(timeoutMs));
}

bool deleteHistory(ICQSession* session, uint32_t uin) {
    if (session == nullptr || uin == 0)
        return false;
    std::string path = logFolder(session) + historyFileName(uin);
    lockHistory();
    // Closed before the unlink, because a descriptor left open would keep taking records into a
    // file that no longer has a name.
    closeContactHistory(session, uin);
    // A file that is already missing counts as removed, so deleting twice succeeds both times.
    bool removed = ::unlink(path.c_str()) == 0 || errno == ENOENT;
    if (HistoryIndexer* indexer = session->historyIndexer.load())
        indexer->contactRemoved(uin);
    unlockHistory();
    if (removed)
        ICQWriteSysLog(session, "%s deleted", path.c_str());
    return removed;
}

// Rewrites the contact's file without one record. The offset must be the exact start of a record
// found by readHistory; with any other value nothing is written and the result is false.
bool deleteHistoryRecord(ICQSession* session, uint32_t uin, uint64_t offset) {
    if (session == nullptr || uin == 0)
        return false;
    std::string path = logFolder(session) + historyFileName(uin);
    lockHistory();
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    in.close();
    ReadResult read = readHistory(bytes);
    size_t index = 0;
    while (index < read.recordOffsets.size() && read.recordOffsets[index] != offset) ++index;
    bool done = false;
    if (index < read.recordOffsets.size()) {
        // the other bytes stay as they are, damaged ones included
        size_t end = offset + kRecordOverhead + read.records[index].text.size();
        bytes.erase(bytes.begin() + static_cast<long>(offset),
                    bytes.begin() + static_cast<long>(end));
        // The new content is written beside the old file and then renamed over it, so a failure on
        // the way leaves the old history as it was.
        std::string temporary = path + ".new";
        int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (file >= 0) {
            // A short write counts as a failure too. The fsync comes before the rename so that the
            // name does not move to data that has not reached the disk.
            bool written =
                ::write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                ::fsync(file) == 0;
            ::close(file);
            // A descriptor opened earlier would still refer to the replaced file after the rename,
            // and records appended through it would be lost.
            closeContactHistory(session, uin);
            done = written && ::rename(temporary.c_str(), path.c_str()) == 0;
            if (!done)
                ::unlink(temporary.c_str());
        }
        // Records behind the erased one now start earlier, so offsets the index holds for this
        // contact no longer fit. It is told only once the new file is in place.
        if (done)
            if (HistoryIndexer* indexer = session->historyIndexer.load())
                indexer->contactRewritten(uin);
    }
    unlockHistory();
    return done;
}

}  // namespace telvo::history
