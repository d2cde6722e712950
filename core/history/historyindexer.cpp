#include "core/history/historyindexer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/history/indexdocument.h"

namespace telvo::history {

namespace {

namespace fs = std::filesystem;
using platform::HistoryIndexStore;

constexpr size_t kChunkBytes = 4u << 20;
constexpr size_t kMaxRecordBytes = kRecordOverhead + kMaxText;
constexpr size_t kMaxQueued = 100000;  // beyond it records wait for a catch-up
constexpr size_t kBatchJobs = 2000;    // jobs per transaction
constexpr char kCodepageKey[] = "codepage";
constexpr int kDefaultCodepage = 1252;

// Reads a history file from where its indexing ended to its end, in chunks,
// so a huge file never sits in memory whole. Chunks after the first get a
// header of their own so the reader takes them as a file.
class FileCatchUp {
  public:
    using Advance = std::function<void(uint64_t)>;
    FileCatchUp(HistoryIndexStore& store, int codepage, Advance advance,
                const std::atomic<bool>* stop)
        : m_store(store), m_codepage(codepage), m_advance(std::move(advance)), m_stop(stop) {}

    bool run(uint32_t uin, const std::string& path) {
        int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0)
            return true;  // gone meanwhile: nothing to index
        bool ok = read(file, uin);
        ::close(file);
        return ok;
    }

  private:
    bool read(int file, uint32_t uin) {
        struct stat info {};
        if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode))
            return true;
        uint64_t size = static_cast<uint64_t>(info.st_size);
        uint64_t at = m_store.indexedLength(uin).value_or(0);
        if (size < at) {
            // shorter than what was indexed: another file now, index it anew
            if (!m_store.removeContact(uin))
                return false;
            at = 0;
        }
        std::vector<uint8_t> bytes;
        while (at < size && (m_stop == nullptr || !m_stop->load())) {
            size_t want = static_cast<size_t>(std::min<uint64_t>(kChunkBytes, size - at));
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
                if (!m_store.add(indexedMessage(uin, base + result.recordOffsets[i],
                                                result.records[i], m_codepage)))
                    return false;
            uint64_t next = base + bytes.size();
            if (result.damagedTail) {
                // a record cut by the chunk's end is read again with the next chunk;
                // damage longer than a chunk is stepped over
                next = base + result.damaged.back().offset;
                if (!last && next <= at + kMaxRecordBytes)
                    next = std::max(next,
                                    at + (want > kMaxRecordBytes ? want - kMaxRecordBytes : want));
            }
            if (m_advance)
                m_advance(next > at ? next - at : 0);
            if (next <= at || !m_store.setIndexedLength(uin, next))
                return next <= at;
            at = next;
            if (last)
                break;
        }
        return true;
    }

    HistoryIndexStore& m_store;
    int m_codepage;
    Advance m_advance;
    const std::atomic<bool>* m_stop;
};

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

using Progress = std::function<void(uint64_t done, uint64_t total)>;

// Catches every file up, one transaction per file; forgets contacts whose
// file is gone. progress hears the bytes read of those still to index.
bool catchUpFiles(HistoryIndexStore& store, const IndexerConfig& config, const Progress& progress,
                  const std::atomic<bool>* stop) {
    std::vector<HistoryFile> files = listHistoryFiles(config.logFolder);
    std::set<uint32_t> present;
    uint64_t remaining = 0;
    for (const HistoryFile& file : files) {
        present.insert(file.uin);
        uint64_t indexed = store.indexedLength(file.uin).value_or(0);
        remaining += file.size > indexed ? file.size - indexed : file.size;
    }
    uint64_t done = 0;
    if (progress)
        progress(done, remaining);
    for (uint32_t uin : store.indexedContacts())
        if (present.count(uin) == 0 && !store.removeContact(uin))
            return false;
    FileCatchUp catchUp(
        store, config.codepage,
        [&](uint64_t bytes) {
            done += bytes;
            if (progress)
                progress(done, remaining);
        },
        stop);
    for (const HistoryFile& file : files) {
        if (stop != nullptr && stop->load())
            break;
        if (!store.begin())
            return false;
        if (!catchUp.run(file.uin, file.path) || !store.commit()) {
            store.rollback();
            return false;
        }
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
    if (opened == HistoryIndexStore::Opened::Existing && stored && *stored != codepage) {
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

bool updateIndex(const IndexerConfig& config, bool rebuild, std::string* error,
                 const std::function<void(uint64_t, uint64_t)>& progress) {
    bool created = false;
    IndexerConfig effective = config;
    std::unique_ptr<HistoryIndexStore> store =
        openIndex(config, rebuild, &created, &effective.codepage, error);
    if (!store)
        return false;
    bool ok = catchUpFiles(*store, effective, progress, nullptr);
    if (!ok && error != nullptr)
        *error = store->lastError();
    return ok;
}

HistoryIndexer::HistoryIndexer(IndexerConfig config) : m_config(std::move(config)) {}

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
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop.load() || (job.kind == Job::Kind::Appended && m_queue.size() >= kMaxQueued))
            return;
        m_queue.push_back(std::move(job));
    }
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
    FileCatchUp catchUp(*m_store, m_config.codepage, nullptr, nullptr);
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
                ok = catchUp.run(job.uin, path);  // records were missed: read them from the file
            break;
        }
        case Job::Kind::Removed:
            ok = m_store->removeContact(job.uin);
            break;
        case Job::Kind::Rewritten:
            ok = m_store->removeContact(job.uin) && catchUp.run(job.uin, path);
            break;
        case Job::Kind::Rebuild:
            break;  // handled by the loop
    }
    return ok;
}

void HistoryIndexer::run() {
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
            m_wake.wait(lock, [this] { return m_stop.load() || !m_queue.empty(); });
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
