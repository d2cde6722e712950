// The search index over the history files: one SQLite file with FTS5 tables.
// It is derived data; whatever goes wrong with it, the history files stay the
// record and the index can be built again from them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace telvo::platform {

// Bump when the tables change: an index of another version is rebuilt.
constexpr int kHistoryIndexVersion = 4;

// Date and time as one sortable number, YYYYMMDDhhmmss.
using HistoryStamp = int64_t;

// Records are numbered by time: the seconds since the year 0 above a
// sequence within the second, so the index's own order is newest first.
constexpr int kSequenceBits = 20;
constexpr int64_t kSequenceMask = (int64_t{1} << kSequenceBits) - 1;
constexpr int64_t kEpochDays = 719528;  // from 0000-01-01 to 1970-01-01
int64_t timeKey(HistoryStamp stamp);

struct IndexedMessage {
    uint32_t uin = 0;
    uint64_t offset = 0;  // of the record in its history file
    HistoryStamp stamp = 0;
    uint8_t direction = 0;
    uint16_t type = 0;
    std::string body;  // UTF-8; the fields of structured types on lines of their own
    // A received text as it arrived and the code page it was read as; empty
    // and 0 when not known (sent, or indexed from the file alone).
    std::string original;
    uint32_t codepage = 0;
};

struct SearchFilter {
    uint32_t uin = 0;         // 0 every contact
    HistoryStamp from = 0;    // 0 no lower bound
    HistoryStamp to = 0;      // 0 no upper bound
    unsigned directions = 0;  // bit per direction, 0 every direction
    int type = -1;            // -1 every type
    size_t limit = 200;
};

// Marks around the matched words of a snippet.
constexpr char kMatchStart = '\x01';
constexpr char kMatchEnd = '\x02';

struct SearchHit {
    IndexedMessage message;
    std::string snippet;  // part of body with kMatchStart/kMatchEnd around matches
};

struct SearchResult {
    std::vector<SearchHit> hits;  // newest first
    bool cancelled = false;
    std::string error;  // empty when the search ran
};

class HistoryIndexStore {
  public:
    enum class Opened { Existing, Created };

    ~HistoryIndexStore();
    HistoryIndexStore(const HistoryIndexStore&) = delete;
    HistoryIndexStore& operator=(const HistoryIndexStore&) = delete;

    // Opens the index for writing, creating it (mode 0600, its folder 0700).
    // A file that is damaged, not an index or of another version is replaced
    // by an empty index and *opened says Created. Null with a reason when the
    // file cannot be created or written.
    static std::unique_ptr<HistoryIndexStore> openForWriting(const std::string& path,
                                                             Opened* opened, std::string* error);
    // Opens an existing index for searching only; null with a reason when it
    // is missing, damaged or of another version.
    static std::unique_ptr<HistoryIndexStore> openForReading(const std::string& path,
                                                             std::string* error);

    // ---- writing: one thread; changes between begin and commit are one transaction
    bool begin();
    bool commit();
    void rollback();
    bool add(const IndexedMessage& message);
    bool removeContact(uint32_t uin);
    // How far each contact's history file has been indexed, in bytes.
    std::optional<uint64_t> indexedLength(uint32_t uin);
    bool setIndexedLength(uint32_t uin, uint64_t length);
    std::vector<uint32_t> indexedContacts();
    // The message indexed for a record of a contact's history file.
    std::optional<IndexedMessage> messageAt(uint32_t uin, uint64_t offset);
    // Filing many records into an empty index: the contact index is made
    // once at the end (off) instead of row by row.
    bool setBulkLoad(bool on);
    std::optional<std::string> setting(const std::string& key);
    bool setSetting(const std::string& key, const std::string& value);

    // ---- reading
    // cancel, when set by another thread, stops a running search soon.
    SearchResult search(const std::string& query, const SearchFilter& filter,
                        const std::atomic<bool>* cancel = nullptr);
    uint64_t messageCount();

    // The last error and whether it means the file is damaged (rebuild it).
    const std::string& lastError() const { return m_error; }
    bool damaged() const { return m_damaged; }
    const std::string& path() const { return m_path; }

  private:
    enum Statement {
        kInsertMessage,
        kInsertWords,
        kInsertGrams,
        kLength,
        kSetLength,
        kContacts,
        kSetting,
        kSetSetting,
        kFreeId,
        kMessageAt,
        kCount,
    };
    HistoryIndexStore(std::string path, sqlite3* db) : m_path(std::move(path)), m_db(db) {}
    bool exec(const char* sql);
    sqlite3_stmt* statement(Statement which);
    bool fail(int code);
    bool removeWhere(const char* where, uint32_t uin);
    std::optional<int64_t> freeId(int64_t second);
    int64_t maxId();
    bool hasCurrentSchema();

    std::string m_path;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statements[kCount] = {};
    std::string m_error;
    bool m_damaged = false;
    int64_t m_maxId = -1;  // the highest id filed, -1 not known yet
};

// Removes the index file with its journal files.
void removeHistoryIndex(const std::string& path);

}  // namespace telvo::platform
