#include "core/history/historyindexer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/history/indexdocument.h"

namespace telvo::history {

namespace {

namespace fs = std::filesystem;
using platform::HistoryIndexStore;

constexpr size_t kMaxRecordBytes = kRecordOverhead + kMaxText;
constexpr size_t kMaxQueued = 100000;  // beyond it records wait for a catch-up
constexpr size_t kBatchJobs = 2000;    // jobs per transaction
constexpr std::chrono::milliseconds kGatherTime{25};
constexpr std::chrono::seconds kLockRetry{5};
constexpr std::chrono::seconds kRescanTime{60};
constexpr char kLockSuffix[] = ".lock";
constexpr char kCodepageKey[] = "codepage";
constexpr char kIncompleteKey[] = "incomplete";  // "1" while a catch-up files records
constexpr size_t kRecordsPerTransaction = 50000;
constexpr size_t kBulkRecords = 10000;  // a build this large makes the contact index at its end
constexpr size_t kKeptTextBytes = 64u << 20;  // texts held between the passes of a catch-up
constexpr int kDefaultCodepage = 1252;

using Progress = std::function<void(uint64_t done, uint64_t total)>;
using RecordSink = std::function<bool(uint64_t offset, HistoryRecord& record)>;
using Advance = std::function<void(uint64_t bytes)>;

// Reads a history file's records from at to its end in chunks, so a huge file
// never sits in memory whole; chunks after the first get a header of their
// own so the reader takes them as a file. Damage is stepped over as the
// reader steps over it. The offset to go on from next time (a record cut off
// at the end is read again then), or nullopt when sink failed.
std::optional<uint64_t> scanFile(int file, uint64_t at, uint64_t size, size_t chunkBytes,
                                 const std::atomic<bool>* stop, const RecordSink& sink,
                                 const Advance& advance) {
    // a chunk holds the largest record whole, so every record is read in one
    chunkBytes = std::max(chunkBytes, 2 * kMaxRecordBytes);
    std::vector<uint8_t> bytes;
    while (at < size && (stop == nullptr || !stop->load())) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(chunkBytes, size - at));
        size_t lead = at == 0 ? 0 : kHeaderSize;
        bytes.assign(lead + want, 0);
        ssize_t got = ::pread(file, bytes.data() + lead, want, static_cast<off_t>(at));
        if (got <= 0)
            break;
        bytes.resize(lead + static_cast<size_t>(got));
        bool last = at + static_cast<uint64_t>(got) >= size;
        uint64_t base = at - lead;  // file offset of bytes[0]
        ReadResult result = readHistory(bytes);
        for (size_t i = 0; i < result.records.size(); ++i)
            if (!sink(base + result.recordOffsets[i], result.records[i]))
                return std::nullopt;
        uint64_t next = base + bytes.size();
        if (result.damagedTail) {
            // a record cut by the chunk's end is read again with the next chunk;
            // damage longer than a chunk is stepped over
            next = base + result.damaged.back().offset;
            if (!last && next <= at + kMaxRecordBytes)
                next =
                    std::max(next, at + (want > kMaxRecordBytes ? want - kMaxRecordBytes : want));
        }
        if (advance)
            advance(next > at ? next - at : 0);
        if (next <= at)
            break;
        at = next;
        if (last)
            break;
    }
    return at;
}

// Indexes one file from where its indexing ended, in file order.
bool catchUpFile(HistoryIndexStore& store, const IndexerConfig& config, uint32_t uin,
                 const std::string& path) {
    int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return true;  // gone meanwhile: nothing to index
    struct stat info {};
    bool ok = true;
    if (fstat(file, &info) == 0 && S_ISREG(info.st_mode)) {
        uint64_t size = static_cast<uint64_t>(info.st_size);
        uint64_t at = store.indexedLength(uin).value_or(0);
        if (size < at) {
            // shorter than what was indexed: another file now, index it anew
            ok = store.removeContact(uin);
            at = 0;
        }
        std::optional<uint64_t> end;
        if (ok)
            end =
                scanFile(file, at, size, config.chunkBytes, nullptr,
                         [&](uint64_t offset, HistoryRecord& record) {
                             return store.add(indexedMessage(uin, offset, record, config.codepage));
                         },
                         {});
        ok = end && (*end == at || store.setIndexedLength(uin, *end));
    }
    ::close(file);
    return ok;
}

struct HistoryFile {
    uint32_t uin;
    std::string path;
    uint64_t size;
};

std::vector<HistoryFile> listHistoryFiles(const std::string& folder) {
    std::vector<HistoryFile> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        uint32_t uin = uinOfHistoryFile(it->path().filename().string());
        std::error_code sizeError;
        if (uin == 0 || !it->is_regular_file(sizeError))
            continue;
        uint64_t size = it->file_size(sizeError);
        files.push_back({uin, it->path().string(), sizeError ? 0 : size});
    }
    std::sort(files.begin(), files.end(),
              [](const HistoryFile& a, const HistoryFile& b) { return a.uin < b.uin; });
    return files;
}

// A record waiting to be indexed: kept from the first pass while the texts
// fit the budget, else read again from its file.
struct PendingRecord {
    int64_t key;  // its place in time
    uint32_t file;
    uint32_t size;
    uint64_t offset;
    std::optional<HistoryRecord> record;
};

// Reads one record again at its offset; false when the file changed under it.
bool rereadRecord(int file, const PendingRecord& pending, std::vector<uint8_t>& bytes,
                  HistoryRecord* record) {
    bytes.assign(kHeaderSize + pending.size, 0);
    if (::pread(file, bytes.data() + kHeaderSize, pending.size,
                static_cast<off_t>(pending.offset)) != static_cast<ssize_t>(pending.size))
        return false;
    ReadResult read = readHistory(bytes);
    if (read.records.size() != 1 || read.recordOffsets[0] != kHeaderSize)
        return false;
    *record = std::move(read.records[0]);
    return true;
}

// Catches every file up and forgets contacts whose file is gone. The new
// records of all files are filed in time order, the index's own order, which
// keeps building fast: a first pass finds them, a second reads and files them.
// An index left half built (stopped, crashed) is marked and built anew.
bool catchUpFiles(HistoryIndexStore& store, const IndexerConfig& config, const Progress& progress,
                  const std::atomic<bool>* stop) {
    std::vector<HistoryFile> files = listHistoryFiles(config.logFolder);
    std::set<uint32_t> present;
    std::vector<uint64_t> from(files.size(), 0);
    uint64_t remaining = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        present.insert(files[i].uin);
        from[i] = store.indexedLength(files[i].uin).value_or(0);
        remaining += files[i].size > from[i] ? files[i].size - from[i] : files[i].size;
    }
    // both passes read the bytes once
    uint64_t done = 0;
    uint64_t total = remaining * 2;
    Advance advance = [&](uint64_t bytes) {
        done += bytes;
        if (progress)
            progress(std::min(done, total), total);
    };
    if (progress)
        progress(0, total);

    std::vector<PendingRecord> pending;
    size_t kept = 0;
    std::vector<uint64_t> until(files.size(), 0);
    std::vector<bool> anew(files.size(), false);
    for (size_t i = 0; i < files.size() && (stop == nullptr || !stop->load()); ++i) {
        int file = ::open(files[i].path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (file < 0 || fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
            if (file >= 0)
                ::close(file);
            until[i] = from[i];
            continue;
        }
        uint64_t size = static_cast<uint64_t>(info.st_size);
        if (size < from[i]) {
            anew[i] = true;  // shorter than what was indexed: another file now
            from[i] = 0;
        }
        until[i] = scanFile(
                       file, from[i], size, config.chunkBytes, stop,
                       [&](uint64_t offset, HistoryRecord& record) {
                           pending.push_back(
                               {platform::timeKey(stampOf(record)), static_cast<uint32_t>(i),
                                static_cast<uint32_t>(recordSize(record)), offset, std::nullopt});
                           if (kept + record.text.size() <= kKeptTextBytes) {
                               kept += record.text.size();
                               pending.back().record = std::move(record);
                           }
                           return true;
                       },
                       advance)
                       .value_or(from[i]);
        ::close(file);
    }
    if (stop != nullptr && stop->load())
        return true;
    bool gone = false;
    for (uint32_t uin : store.indexedContacts()) gone = gone || present.count(uin) == 0;
    bool moved = false;
    for (size_t i = 0; i < files.size(); ++i) moved = moved || anew[i] || until[i] != from[i];
    if (pending.empty() && !gone && !moved)
        return true;  // nothing new
    std::stable_sort(pending.begin(), pending.end(),
                     [](const PendingRecord& a, const PendingRecord& b) { return a.key < b.key; });

    if (!store.begin() || !store.setSetting(kIncompleteKey, "1"))
        return false;
    for (uint32_t uin : store.indexedContacts())
        if (present.count(uin) == 0 && !store.removeContact(uin))
            return false;
    for (size_t i = 0; i < files.size(); ++i)
        if (anew[i] && !store.removeContact(files[i].uin))
            return false;
    if (!store.commit())
        return false;

    std::vector<int> open(files.size(), -1);
    std::vector<uint8_t> bytes;
    bool bulk = pending.size() >= kBulkRecords && store.messageCount() == 0;
    bool ok = store.begin() && (!bulk || store.setBulkLoad(true));
    size_t inTransaction = 0;
    for (PendingRecord& p : pending) {
        if (!ok || (stop != nullptr && stop->load()))
            break;
        if (!p.record && open[p.file] < 0)
            open[p.file] = ::open(files[p.file].path.c_str(), O_RDONLY | O_CLOEXEC);
        HistoryRecord record;
        // a file rewritten meanwhile is indexed again by the job that says so
        if (p.record)
            record = std::move(*p.record);
        if (p.record || (open[p.file] >= 0 && rereadRecord(open[p.file], p, bytes, &record)))
            ok = store.add(indexedMessage(files[p.file].uin, p.offset, record, config.codepage));
        advance(p.size);
        if (ok && ++inTransaction == kRecordsPerTransaction) {
            ok = store.commit() && store.begin();
            inTransaction = 0;
        }
    }
    for (int file : open)
        if (file >= 0)
            ::close(file);
    if (ok && (stop == nullptr || !stop->load())) {
        for (size_t i = 0; ok && i < files.size(); ++i)
            if (until[i] != from[i] || anew[i])
                ok = store.setIndexedLength(files[i].uin, until[i]);
        ok = ok && (!bulk || store.setBulkLoad(false)) && store.setSetting(kIncompleteKey, "0");
    }
    if (!ok || !store.commit()) {
        store.rollback();
        return false;
    }
    return true;
}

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
    std::string codepage = config.codepage != 0 ? std::to_string(config.codepage)
                           : stored             ? *stored
                                                : std::to_string(kDefaultCodepage);
    bool halfBuilt = store->setting(kIncompleteKey).value_or("0") == "1";
    if (opened == HistoryIndexStore::Opened::Existing &&
        ((stored && *stored != codepage) || halfBuilt)) {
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

WriterLock::~WriterLock() {
    if (m_file >= 0)
        ::close(m_file);
}

WriterLock::Result WriterLock::take() {
    if (m_file >= 0)
        return Result::Taken;
    size_t slash = m_path.rfind('/');
    if (slash != std::string::npos)
        ::mkdir(m_path.substr(0, slash).c_str(), 0700);
    int file = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0)
        return Result::Failed;
    if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        ::close(file);
        return Result::Busy;
    }
    m_file = file;
    return Result::Taken;
}

uint32_t uinOfHistoryFile(const std::string& name) {
    constexpr char kSuffix[] = ".ICQ";
    size_t digits = name.size() - (sizeof kSuffix - 1);
    if (name.size() < 8 + sizeof kSuffix - 1 || digits > 10 ||
        name.compare(digits, std::string::npos, kSuffix) != 0)
        return 0;
    uint64_t uin = 0;
    for (size_t i = 0; i < digits; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        uin = uin * 10 + static_cast<uint64_t>(name[i] - '0');
    }
    return uin > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(uin);
}

UpdateResult updateIndex(const IndexerConfig& config, bool rebuild, std::string* error,
                         const std::function<void(uint64_t, uint64_t)>& progress) {
    WriterLock writer(config.indexPath + kLockSuffix);
    if (writer.take() == WriterLock::Result::Busy) {
        if (error != nullptr)
            *error = "the index is being written by a running telvo";
        return UpdateResult::Busy;
    }
    bool created = false;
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
    m_idle.notify_all();
}

bool HistoryIndexer::openStore(bool rebuild) {
    m_store.reset();
    bool created = false;
    std::string error;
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
    bool ok = catchUpFiles(*m_store, m_config, progressToStatus(), &m_stop);
    if (!ok)
        handleFailure();
    else
        setState(IndexerStatus::State::Ready);
}

// A damaged index is built again once; anything else leaves it unwritable
// (history itself goes on), said once in the system log.
void HistoryIndexer::handleFailure() {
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
            uint64_t indexed = m_store->indexedLength(job.uin).value_or(0);
            uint64_t end = job.offset + recordSize(job.record);
            if (end <= indexed)
                break;  // a catch-up read it already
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
        setState(IndexerStatus::State::Ready);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_queue.clear();
        m_wake.wait_for(lock, kLockRetry, [this] { return m_stop.load(); });
        if (m_stop.load())
            return false;
    }
    return true;
}

void HistoryIndexer::run() {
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
            m_busy = false;
            m_idle.notify_all();
            // now and then the files are looked at for records written elsewhere
            bool woken = m_wake.wait_for(lock, kRescanTime,
                                         [this] { return m_stop.load() || !m_queue.empty(); });
            if (!woken) {
                m_busy = true;
                lock.unlock();
                if (m_store && !catchUpFiles(*m_store, m_config, {}, &m_stop))
                    handleFailure();
                continue;
            }
            // records come one by one: gather a few so each commit carries many
            m_wake.wait_for(lock, kGatherTime,
                            [this] { return m_stop.load() || m_queue.size() >= kBatchJobs; });
            if (m_stop.load())
                return;
            batch.clear();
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
        bool ok = m_store->begin();
        for (size_t i = 0; ok && i < batch.size(); ++i) ok = handle(batch[i]);
        if (!ok || !m_store->commit()) {
            m_store->rollback();
            handleFailure();
        }
    }
}

}  // namespace telvo::history
