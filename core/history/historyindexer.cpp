/*
 * Keeps a search index in step with the history files, which remain the source of the data.
 * HistoryIndexer's public calls only queue jobs under m_mutex; the thread behind run opens the
 * index, catches up with the files and then applies the jobs in batches, one transaction each. It
 * alone touches m_store, which therefore needs no mutex. An appended record that never reaches the
 * queue is picked up later from its file. WriterLock admits one writer at a time, and updateIndex
 * does a single catch-up in the caller's thread under the same lock.
 */
#include "core/history/historyindexer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/history/indexcatchup.h"
#include "core/history/indexdocument.h"

namespace telvo::history {

namespace {

using platform::HistoryIndexStore;

constexpr size_t kMaxQueued = 100000;  // beyond it records wait for a catch-up
constexpr size_t kBatchJobs = 2000;    // jobs per transaction
constexpr std::chrono::milliseconds kGatherTime{25};
constexpr std::chrono::seconds kLockRetry{5};
constexpr std::chrono::seconds kRescanTime{60};
constexpr char kLockSuffix[] = ".lock";
constexpr char kCodepageKey[] = "codepage";
constexpr int kDefaultCodepage = 1252;

std::unique_ptr<HistoryIndexStore> openIndex(const IndexerConfig& config, bool rebuild,
                                             bool* created, int* effectiveCodepage,
                                             std::string* error) {
    if (rebuild)
        platform::removeHistoryIndex(config.indexPath);
    HistoryIndexStore::Opened opened = HistoryIndexStore::Opened::Existing;
    std::unique_ptr<HistoryIndexStore> store =
        HistoryIndexStore::openForWriting(config.indexPath, &opened, error);
    if (!store)
        return nullptr;
    // texts read before under another code page would be indexed differently;
    // code page 0 takes the index's own
    std::optional<std::string> stored = store->setting(kCodepageKey);
    // A configured page wins, then the one stored in the index, then the default. With 1251
    // configured and "1252" stored the index is built anew; with 0 configured and "1251" stored it
    // is kept and 1251 is used.
    std::string codepage = config.codepage != 0 ? std::to_string(config.codepage)
                           : stored             ? *stored
                                                : std::to_string(kDefaultCodepage);
    // The setting marks an index whose build did not finish; such an index is discarded below and
    // started again.
    bool halfBuilt = store->setting(kIncompleteSetting).value_or("0") == "1";
    if (opened == HistoryIndexStore::Opened::Existing &&
        ((stored && *stored != codepage) || halfBuilt)) {
        // The store is closed before its files are removed. Opening again also updates opened, so
        // the caller learns that the index is new.
        store.reset();
        platform::removeHistoryIndex(config.indexPath);
        store = HistoryIndexStore::openForWriting(config.indexPath, &opened, error);
        if (!store)
            return nullptr;
    }
    if (!store->setSetting(kCodepageKey, codepage)) {
        if (error != nullptr)
            *error = store->lastError();
        return nullptr;
    }
    *created = opened == HistoryIndexStore::Opened::Created;
    *effectiveCodepage = std::atoi(codepage.c_str());
    return store;
}

}  // namespace

// Closing the descriptor also gives up the flock taken on it.
WriterLock::~WriterLock() {
    if (m_file >= 0)
        ::close(m_file);
}

WriterLock::Result WriterLock::take() {
    if (m_file >= 0)
        return Result::Taken;
    size_t slash = m_path.rfind('/');
    // Makes the last folder of the path only. The result is not checked, as the folder usually
    // exists already; if it is truly absent, the open below fails.
    if (slash != std::string::npos)
        ::mkdir(m_path.substr(0, slash).c_str(), 0700);
    int file = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0)
        return Result::Failed;
    // Does not wait: a lock held elsewhere is reported as Busy and the caller chooses whether to
    // try again. The lock belongs to the open file, so it also ends with the process and a
    // leftover lock file blocks nobody.
    if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        ::close(file);
        return Result::Busy;
    }
    m_file = file;
    return Result::Taken;
}

UpdateResult updateIndex(const IndexerConfig& config, bool rebuild, std::string* error,
                         const std::function<void(uint64_t, uint64_t)>& progress) {
    // Declared before the store so that it is destroyed after it: the index is closed before
    // another writer can get in.
    WriterLock writer(config.indexPath + kLockSuffix);
    if (writer.take() == WriterLock::Result::Busy) {
        if (error != nullptr)
            *error = "the index is being written by a running telvo";
        return UpdateResult::Busy;
    }
    bool created = false;
    // openIndex writes the code page really in use into this copy, since the configured one may be
    // 0.
    IndexerConfig effective = config;
    std::unique_ptr<HistoryIndexStore> store =
        openIndex(config, rebuild, &created, &effective.codepage, error);
    if (!store)
        return UpdateResult::Failed;
    bool ok = catchUpFiles(*store, effective, progress, nullptr);
    if (!ok && error != nullptr)
        *error = store->lastError();
    return ok ? UpdateResult::Done : UpdateResult::Failed;
}

HistoryIndexer::HistoryIndexer(IndexerConfig config)
    : m_config(std::move(config)), m_writer(m_config.indexPath + kLockSuffix) {}

HistoryIndexer::~HistoryIndexer() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex, because otherwise the thread could test m_stop, miss the
        // notification and then sleep on until its timeout.
        m_stop.store(true);
    }
    m_wake.notify_all();
    m_thread.join();
}

bool HistoryIndexer::start() {
    return m_thread.start("history index", [this] { run(); });
}

void HistoryIndexer::push(Job job) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only appended records are turned away by a full queue, as their files still hold them.
        // Removals, rewrites and rebuilds are queued at any length.
        if (m_stop.load() || (job.kind == Job::Kind::Appended && m_queue.size() >= kMaxQueued))
            return;
        m_queue.push_back(std::move(job));
        // the thread wakes for the first job and for a full batch, not for each
        wake = m_queue.size() == 1 || m_queue.size() == kBatchJobs;
    }
    if (wake)
        m_wake.notify_one();
}

void HistoryIndexer::appended(uint32_t uin, uint64_t offset, HistoryRecord record) {
    push(Job{Job::Kind::Appended, uin, offset, std::move(record)});
}
void HistoryIndexer::contactRemoved(uint32_t uin) {
    push(Job{Job::Kind::Removed, uin, 0, {}});
}
void HistoryIndexer::contactRewritten(uint32_t uin) {
    push(Job{Job::Kind::Rewritten, uin, 0, {}});
}
void HistoryIndexer::rebuild() {
    push(Job{Job::Kind::Rebuild, 0, 0, {}});
}

// True once nothing is queued or in work and the first build is over; false when the time runs
// out. m_busy is needed because a batch has left the queue before it is written. An unwritable
// index counts as idle, so callers do not wait for it in vain.
bool HistoryIndexer::waitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_idle.wait_for(lock, timeout, [this] {
        return m_queue.empty() && !m_busy && m_status.state != IndexerStatus::State::Starting &&
               m_status.state != IndexerStatus::State::Building;
    });
}

IndexerStatus HistoryIndexer::status() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_status;
}

void HistoryIndexer::setState(IndexerStatus::State state) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_status.state = state;
    }
    // waitIdle tests the state as well as the queue, so a change of state has to wake it.
    m_idle.notify_all();
}

bool HistoryIndexer::openStore(bool rebuild) {
    // Closes the old store first, since a rebuild removes the files under it.
    m_store.reset();
    bool created = false;
    std::string error;
    // The code page in use is written back into m_config. An index opened with 0 configured and
    // 1251 stored thus stays at 1251 when it is rebuilt later, though the removal takes the stored
    // setting with it.
    m_store = openIndex(m_config, rebuild, &created, &m_config.codepage, &error);
    if (!m_store) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_status.error = error;
        return false;
    }
    if (created && m_config.log)
        m_config.log("History index " + m_config.indexPath + " is being built");
    return true;
}

std::function<void(uint64_t, uint64_t)> HistoryIndexer::progressToStatus() {
    return [this](uint64_t done, uint64_t total) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_status.doneBytes = done;
        m_status.totalBytes = total;
    };
}

void HistoryIndexer::catchUpAll() {
    setState(IndexerStatus::State::Building);
    // m_stop is handed along so that a long catch-up can end when the indexer is being destroyed.
    bool ok = catchUpFiles(*m_store, m_config, progressToStatus(), &m_stop);
    if (!ok)
        handleFailure();
    else
        setState(IndexerStatus::State::Ready);
}

// A damaged index is built again once; anything else leaves it unwritable
// (history itself goes on), said once in the system log.
void HistoryIndexer::handleFailure() {
    // Damage and reason are read now because openStore replaces the store they come from.
    bool damaged = m_store && m_store->damaged();
    std::string reason = m_store ? m_store->lastError() : std::string();
    if (damaged && openStore(true)) {
        bool ok = catchUpFiles(*m_store, m_config, progressToStatus(), &m_stop);
        if (ok) {
            setState(IndexerStatus::State::Ready);
            return;
        }
        reason = m_store->lastError();
    }
    m_store.reset();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Without a store to ask, reason is empty, and the message openStore left in the status is
        // used for the log line instead.
        if (!reason.empty())
            m_status.error = reason;
        reason = m_status.error;
    }
    setState(IndexerStatus::State::Unwritable);
    if (m_config.log)
        m_config.log("History index " + m_config.indexPath + " cannot be written (" + reason +
                     "); history is kept, search shows what was indexed");
}

bool HistoryIndexer::handle(Job& job) {
    std::string path = m_config.logFolder + historyFileName(job.uin);
    bool ok = true;
    switch (job.kind) {
        case Job::Kind::Appended: {
            // A contact the index does not know yet counts as indexed up to 0.
            uint64_t indexed = m_store->indexedLength(job.uin).value_or(0);
            uint64_t end = job.offset + recordSize(job.record);
            if (end <= indexed)
                break;  // a catch-up read it already
            // With 500 bytes indexed, a record from 500 to 540 is added and the length becomes
            // 540; one from 460 to 500 was skipped above; one at 560 shows a gap, so the file is
            // read instead. A contact's first record starts behind the file header, not at 0,
            // hence the second condition.
            if (job.offset == indexed || (indexed == 0 && job.offset == kHeaderSize))
                ok = m_store->add(
                         indexedMessage(job.uin, job.offset, job.record, m_config.codepage)) &&
                     m_store->setIndexedLength(job.uin, end);
            else
                ok = catchUpFile(*m_store, m_config, job.uin, path);  // records were missed
            break;
        }
        case Job::Kind::Removed:
            ok = m_store->removeContact(job.uin);
            break;
        case Job::Kind::Rewritten:
            // The old entries go first, as their offsets and texts need not match the rewritten
            // file.
            ok = m_store->removeContact(job.uin) && catchUpFile(*m_store, m_config, job.uin, path);
            break;
        case Job::Kind::Rebuild:
            break;  // handled by the loop
    }
    return ok;
}

// Waits while another program writes the index (a second instance on the
// same data path): its index serves the searches meanwhile, and what is
// written here is read from the files once the lock is taken.
bool HistoryIndexer::takeWriterLock() {
    while (m_writer.take() == WriterLock::Result::Busy) {
        // Reported as Ready so that waitIdle does not hold its callers up for as long as the other
        // program runs.
        setState(IndexerStatus::State::Ready);
        std::unique_lock<std::mutex> lock(m_mutex);
        // Emptied on each round so that the queue does not grow while nothing can be written. The
        // wait that follows ends early only for a stop, not for new jobs.
        m_queue.clear();
        m_wake.wait_for(lock, kLockRetry, [this] { return m_stop.load(); });
        if (m_stop.load())
            return false;
    }
    return true;
}

void HistoryIndexer::run() {
    // The lock comes before the index is opened, because opening can already remove and recreate
    // it. False means a stop was asked for.
    if (!takeWriterLock())
        return;
    if (openStore(false))
        catchUpAll();
    else
        handleFailure();
    std::vector<Job> batch;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Cleared under the same lock that guards the queue, so waitIdle sees both change
            // together.
            m_busy = false;
            m_idle.notify_all();
            // now and then the files are looked at for records written elsewhere
            bool woken = m_wake.wait_for(lock, kRescanTime,
                                         [this] { return m_stop.load() || !m_queue.empty(); });
            if (!woken) {
                // Set before the mutex is released, or waitIdle could report idle in the middle of
                // the rescan.
                m_busy = true;
                lock.unlock();
                if (m_store && !catchUpFiles(*m_store, m_config, {}, &m_stop))
                    handleFailure();
                continue;
            }
            // records come one by one: gather a few so each commit carries many
            m_wake.wait_for(lock, kGatherTime,
                            [this] { return m_stop.load() || m_queue.size() >= kBatchJobs; });
            // Jobs still queued are dropped on a stop; the appended records among them are in the
            // files for the next start's catch-up.
            if (m_stop.load())
                return;
            batch.clear();
            // Takes at most one batch and leaves the rest for the next round: 4500 queued jobs go
            // as 2000, 2000 and 500.
            while (!m_queue.empty() && batch.size() < kBatchJobs) {
                batch.push_back(std::move(m_queue.front()));
                m_queue.pop_front();
            }
            m_busy = true;
        }
        bool rebuild = std::any_of(batch.begin(), batch.end(),
                                   [](const Job& job) { return job.kind == Job::Kind::Rebuild; });
        if (rebuild) {
            // the build reads every file, so the other jobs are in it
            if (openStore(true))
                catchUpAll();
            else
                handleFailure();
            continue;
        }
        if (!m_store)
            continue;  // unwritable: the records stay in the files only
        // Messages and indexed lengths are committed together. After a rollback the stored length
        // still fits the stored messages, so a later catch-up neither skips nor repeats records.
        bool ok = m_store->begin();
        // Stops at the first job that fails, since the whole batch is rolled back anyway.
        for (size_t i = 0; ok && i < batch.size(); ++i) ok = handle(batch[i]);
        if (!ok || !m_store->commit()) {
            m_store->rollback();
            handleFailure();
        }
    }
}

}  // namespace telvo::history
