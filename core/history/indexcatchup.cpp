// Reading the history files into the index: chunk by chunk, around damage,
// and for a catch-up of many files in time order.
#include "core/history/indexcatchup.h"

#include <algorithm>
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

constexpr size_t kMaxRecordBytes = kRecordOverhead + kMaxText;
constexpr size_t kRecordsPerTransaction = 50000;
constexpr size_t kBulkRecords = 10000;  // a build this large makes the contact index at its end
constexpr size_t kKeptTextBytes = 64u << 20;  // texts held between the passes of a catch-up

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

    if (!store.begin() || !store.setSetting(kIncompleteSetting, "1"))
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
        ok = ok && (!bulk || store.setBulkLoad(false)) && store.setSetting(kIncompleteSetting, "0");
    }
    if (!ok || !store.commit()) {
        store.rollback();
        return false;
    }
    return true;
}

}  // namespace telvo::history
