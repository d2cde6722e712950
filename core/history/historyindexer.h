// Keeps the search index in step with the history files: one thread that
// takes appended records from a queue, catches up at start from where each
// file's indexing ended, and rebuilds an index that is missing or damaged.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/historyindex/historyindexstore.h"
#include "platform/namedthread.h"
#include "telvo/history.h"

namespace telvo::history {

struct IndexerConfig {
    std::string logFolder;         // the history files, ending in '/'
    std::string indexPath;         // the index file
    int codepage = 1252;           // of texts that are not UTF-8
    size_t chunkBytes = 4u << 20;  // read from a file at a time
    // A line for the system log; called on the indexer thread.
    std::function<void(const std::string&)> log;
};

struct IndexerStatus {
    enum class State { Starting, Building, Ready, Unwritable };
    State state = State::Starting;
    uint64_t doneBytes = 0;  // of a build or catch-up
    uint64_t totalBytes = 0;
    std::string error;  // why the index cannot be written
};

// One writer per index: an exclusive lock on a file beside it, let go when
// its holder ends, crashed or not.
class WriterLock {
  public:
    enum class Result { Taken, Busy, Failed };
    explicit WriterLock(std::string path) : m_path(std::move(path)) {}
    ~WriterLock();
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    // Failed: the lock file cannot be made (the index cannot be written either).
    Result take();

  private:
    std::string m_path;
    int m_file = -1;
};

class HistoryIndexer {
  public:
    explicit HistoryIndexer(IndexerConfig config);
    // Stops the thread after the batch it is working on.
    ~HistoryIndexer();
    HistoryIndexer(const HistoryIndexer&) = delete;
    HistoryIndexer& operator=(const HistoryIndexer&) = delete;

    bool start();

    // From the history writer: a record now ends the file. Never waits for
    // the index; when the queue is full the record is left to a catch-up.
    void appended(uint32_t uin, uint64_t offset, HistoryRecord record);
    // The contact's history file was removed or rewritten.
    void contactRemoved(uint32_t uin);
    void contactRewritten(uint32_t uin);
    // Drops the index and builds it again from the files.
    void rebuild();

    // True once the queue is empty and the thread idle (tests, the reindex tool).
    bool waitIdle(std::chrono::milliseconds timeout);
    IndexerStatus status() const;

  private:
    struct Job {
        enum class Kind { Appended, Removed, Rewritten, Rebuild } kind;
        uint32_t uin = 0;
        uint64_t offset = 0;
        HistoryRecord record;
    };

    void run();
    bool takeWriterLock();
    void push(Job job);
    bool openStore(bool rebuild);
    void catchUpAll();
    bool handle(Job& job);
    std::function<void(uint64_t, uint64_t)> progressToStatus();
    void handleFailure();
    void setState(IndexerStatus::State state);

    IndexerConfig m_config;
    WriterLock m_writer;
    std::unique_ptr<platform::HistoryIndexStore> m_store;

    mutable std::mutex m_mutex;  // guards the queue, the flags and m_status
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_queue;
    std::atomic<bool> m_stop{false};
    bool m_busy = false;
    IndexerStatus m_status;
    platform::NamedThread m_thread;
};

// Brings an index up to date with the files on the calling thread (rebuild:
// from scratch). progress gets bytes done and in total. Busy while a running
// client writes the index (it keeps it up to date itself); Failed with a
// reason when the index cannot be written.
enum class UpdateResult { Done, Busy, Failed };
UpdateResult updateIndex(const IndexerConfig& config, bool rebuild, std::string* error,
                         const std::function<void(uint64_t, uint64_t)>& progress = {});

// UIN of a history file name ("%08u.ICQ"), 0 for any other name.
uint32_t uinOfHistoryFile(const std::string& name);

}  // namespace telvo::history
