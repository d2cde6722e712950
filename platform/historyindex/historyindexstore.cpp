#include "platform/historyindex/historyindexstore.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/historyindex/searchquery.h"
#include "platform/historyindex/sqlitehelpers.h"

namespace telvo::platform {

using namespace sqliteindex;

namespace {

// The terminating zero is part of the signature, so sizeof gives the 16 bytes that checkFile reads
// and compares.
constexpr char kSqliteMagic[] = "SQLite format 3";
constexpr char kFormatName[] = "telvo history index";
constexpr int kBusyTimeoutMs = 5000;

// unicode61 without diacritics finds Cyrillic and accented Latin words; the
// trigram table holds only texts of scripts without spaces between words.
constexpr char kSchema[] =
    "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE files (uin INTEGER PRIMARY KEY, length INTEGER NOT NULL);"
    "CREATE TABLE messages (id INTEGER PRIMARY KEY, uin INTEGER NOT NULL, "
    "  offset INTEGER NOT NULL, stamp INTEGER NOT NULL, direction INTEGER NOT NULL, "
    "  type INTEGER NOT NULL, unspaced INTEGER NOT NULL, body TEXT NOT NULL, "
    "  codepage INTEGER NOT NULL DEFAULT 0, original BLOB);"
    "CREATE INDEX messages_by_file ON messages (uin, offset);"
    "CREATE INDEX messages_unspaced ON messages (unspaced) WHERE unspaced = 1;"
    "CREATE VIRTUAL TABLE words USING fts5 (body, content = 'messages', content_rowid = 'id', "
    "  tokenize = 'unicode61 remove_diacritics 2', columnsize = 0);"
    "CREATE VIRTUAL TABLE grams USING fts5 (body, content = 'messages', content_rowid = 'id', "
    "  tokenize = 'trigram', columnsize = 0);"
    // more terms gathered in memory before they are written: fewer segments to merge
    "INSERT INTO words (words, rank) VALUES ('hashsize', 16777216);"
    "INSERT INTO grams (grams, rank) VALUES ('hashsize', 16777216);";

const char* const kSql[] = {
    "INSERT INTO messages (id, uin, offset, stamp, direction, type, unspaced, body, codepage, "
    "original) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
    "INSERT INTO words (rowid, body) VALUES (?1, ?2)",
    "INSERT INTO grams (rowid, body) VALUES (?1, ?2)",
    "SELECT length FROM files WHERE uin = ?1",
    "INSERT INTO files (uin, length) VALUES (?1, ?2) "
    "ON CONFLICT (uin) DO UPDATE SET length = excluded.length",
    "SELECT uin FROM files ORDER BY uin",
    "SELECT value FROM meta WHERE key = ?1",
    "INSERT INTO meta (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
    "SELECT max(id) FROM messages WHERE id BETWEEN ?1 AND ?2",
    "SELECT stamp, direction, type, body, codepage, original FROM messages "
    "WHERE uin = ?1 AND offset = ?2",
};
static_assert(sizeof kSql / sizeof kSql[0] == 10);

void setError(std::string* error, const std::string& text) {
    if (error != nullptr)
        *error = text;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// NotDatabase makes openForWriting delete the file and try again; Failed makes it give up and
// leave the file alone.
enum class FileCheck { Usable, NotDatabase, Failed };

// Creates an absent file with mode 0600 before SQLite opens it.
FileCheck checkFile(const std::string& path, std::string* error) {
    std::string folder = folderOf(path);
    // Creates only the last folder of the path; a missing parent makes mkdir fail. An existing
    // folder is the normal case.
    if (!folder.empty() && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        setError(error, "cannot create " + folder + ": " + std::strerror(errno));
        return FileCheck::Failed;
    }
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        setError(error, "cannot open " + path + ": " + std::strerror(errno));
        return FileCheck::Failed;
    }
    struct stat info {};
    FileCheck result = FileCheck::Usable;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        setError(error, path + " is not a regular file");
        result = FileCheck::Failed;
    } else if (info.st_size > 0) {
        // An empty file stays Usable, since SQLite turns it into a database. One shorter than 16
        // bytes gives a short read and counts as NotDatabase.
        char head[sizeof kSqliteMagic] = {};
        if (pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head) ||
            std::memcmp(head, kSqliteMagic, sizeof head) != 0)
            result = FileCheck::NotDatabase;
    }
    ::close(fd);
    return result;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
    // Years are counted from March, which puts the leap day last. For 1970-01-01 the year becomes
    // 1969, era 4, yearOfEra 369, dayOfYear 306 and dayOfEra 135080; 4 * 146097 + 135080 - 719468
    // = 0.
    year -= month <= 2 ? 1 : 0;
    // Division truncates towards zero, so negative years are shifted to round down: January of
    // year 0 becomes year -1, which belongs to era -1.
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    int64_t yearOfEra = year - era * 400;
    int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

}  // namespace

// The stamp is a decimal number, YYYYMMDDhhmmss: 20240305143000 splits into 2024, 03, 05, 14, 30
// and 00. The result is a count of seconds shifted left, and its zero low bits leave room for the
// sequence number that add and freeId fill in. A day beyond the month's end runs on, so 31
// February 2023 counts as 3 March.
int64_t timeKey(HistoryStamp stamp) {
    // fields as files hold them, so any value is clamped into a real date
    int64_t second = std::clamp<int64_t>(stamp % 100, 0, 59);
    int64_t minute = std::clamp<int64_t>(stamp / 100 % 100, 0, 59);
    int64_t hour = std::clamp<int64_t>(stamp / 10000 % 100, 0, 23);
    int64_t day = std::clamp<int64_t>(stamp / 1000000 % 100, 1, 31);
    int64_t month = std::clamp<int64_t>(stamp / 100000000 % 100, 1, 12);
    int64_t year = std::clamp<int64_t>(stamp / 10000000000, 0, 65535);
    int64_t seconds =
        (daysFromCivil(year, month, day) + kEpochDays) * 86400 + hour * 3600 + minute * 60 + second;
    return seconds << kSequenceBits;
}

void removeHistoryIndex(const std::string& path) {
    // The empty suffix is the database itself. The side files must go with it, or SQLite could
    // take them for part of a new database of the same name. Files that do not exist are passed
    // over.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
}

HistoryIndexStore::~HistoryIndexStore() {
    // Finalising a null pointer does nothing, so statements never prepared need no test.
    for (sqlite3_stmt* statement : m_statements) sqlite3_finalize(statement);
    sqlite3_close_v2(m_db);  // closes once statements still open are finalised too
}

// Reads the connection's latest message, so call it before any other SQLite call on m_db. It
// returns false so that callers can write "return fail(code)".
bool HistoryIndexStore::fail(int code) {
    m_error = sqlite3_errmsg(m_db);
    if (isDamage(code))
        m_damaged = true;
    return false;
}

// Accepts several statements in one string and stops at the first that fails; a transaction begun
// earlier in the string may then still be open.
bool HistoryIndexStore::exec(const char* sql) {
    char* message = nullptr;
    int code = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    if (code == SQLITE_OK)
        return true;
    m_error = message != nullptr ? message : sqlite3_errmsg(m_db);
    sqlite3_free(message);
    if (isDamage(code))
        m_damaged = true;
    return false;
}

// Prepares on first use and keeps the statement for the life of the store. The reset ends its
// previous use, so a row read through the same Statement is gone after the next call. Null means
// that preparing failed and m_error is set.
sqlite3_stmt* HistoryIndexStore::statement(Statement which) {
    if (m_statements[which] == nullptr) {
        int code = sqlite3_prepare_v2(m_db, kSql[which], -1, &m_statements[which], nullptr);
        if (code != SQLITE_OK) {
            fail(code);
            return nullptr;
        }
    }
    sqlite3_reset(m_statements[which]);
    sqlite3_clear_bindings(m_statements[which]);
    return m_statements[which];
}

// The version number alone could match another program's database, so the format name in meta must
// match too. Without a meta table the second query cannot be prepared, and the answer is false.
bool HistoryIndexStore::hasCurrentSchema() {
    Query version(m_db, "PRAGMA user_version");
    if (!version.ok() || sqlite3_step(version.get()) != SQLITE_ROW ||
        sqlite3_column_int(version.get(), 0) != kHistoryIndexVersion)
        return false;
    Query format(m_db, "SELECT value FROM meta WHERE key = 'format'");
    return format.ok() && sqlite3_step(format.get()) == SQLITE_ROW &&
           columnText(format.get(), 0) == kFormatName;
}

std::unique_ptr<HistoryIndexStore> HistoryIndexStore::openForWriting(const std::string& path,
                                                                     Opened* opened,
                                                                     std::string* error) {
    // two rounds: the second starts from an empty file after a bad one was removed
    for (int round = 0; round < 2; ++round) {
        FileCheck check = checkFile(path, error);
        if (check == FileCheck::Failed)
            return nullptr;
        if (check == FileCheck::NotDatabase) {
            removeHistoryIndex(path);
            continue;
        }
        sqlite3* db = nullptr;
        int code = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
        // The store owns the handle even if opening failed, because SQLite usually hands one out
        // then too and it must be closed.
        std::unique_ptr<HistoryIndexStore> store(new HistoryIndexStore(path, db));
        if (code != SQLITE_OK) {
            setError(error, "cannot open " + path + ": " + sqlite3_errmsg(db));
            return nullptr;
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // the index can always be rebuilt, so commits need not wait for the disk
        bool usable = store->exec(
            "PRAGMA journal_mode = WAL; PRAGMA synchronous = OFF; PRAGMA cache_size = -32768;");
        Query tables(db, "SELECT count(*) FROM sqlite_master");
        usable = usable && tables.ok() && sqlite3_step(tables.get()) == SQLITE_ROW;
        bool empty = usable && sqlite3_column_int(tables.get(), 0) == 0;
        if (usable && empty) {
            // Tables, format name and version are committed together, so another connection sees
            // all of them or none.
            std::string create =
                std::string("BEGIN;") + kSchema +
                "INSERT INTO meta (key, value) VALUES ('format', '" + kFormatName +
                "');PRAGMA user_version = " + std::to_string(kHistoryIndexVersion) + ";COMMIT;";
            if (!store->exec(create.c_str())) {
                setError(error, "cannot write " + path + ": " + store->m_error);
                return nullptr;
            }
            if (opened != nullptr)
                *opened = Opened::Created;
            return store;
        }
        if (usable && store->hasCurrentSchema()) {
            // a file we may read but not write counts as unwritable
            if (!store->exec("BEGIN IMMEDIATE; COMMIT;")) {
                setError(error, "cannot write " + path + ": " + store->m_error);
                return nullptr;
            }
            if (opened != nullptr)
                *opened = Opened::Existing;
            return store;
        }
        // Reached for an unusable file or one of another version: it is deleted, not converted,
        // and the next round builds an empty index and reports Created. The store closes first;
        // its destructor allows for the tables query still being open.
        store.reset();
        removeHistoryIndex(path);
    }
    setError(error, "cannot create " + path);
    return nullptr;
}

// Never creates, repairs or removes the file: one that is absent or of another version is only
// reported through error.
std::unique_ptr<HistoryIndexStore> HistoryIndexStore::openForReading(const std::string& path,
                                                                     std::string* error) {
    sqlite3* db = nullptr;
    int code =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<HistoryIndexStore> store(new HistoryIndexStore(path, db));
    if (code != SQLITE_OK) {
        setError(error, "cannot open " + path + ": " + sqlite3_errmsg(db));
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (!store->hasCurrentSchema()) {
        setError(error, path + " is not a history index of this version");
        return nullptr;
    }
    return store;
}

// Immediate: two indexers of one file (the client and the tool) take turns
// and each reads the indexed lengths inside its own transaction.
bool HistoryIndexStore::begin() {
    m_maxId = -1;  // another writer may have filed records since
    return exec("BEGIN IMMEDIATE");
}
bool HistoryIndexStore::commit() {
    return exec("COMMIT");
}
void HistoryIndexStore::rollback() {
    // Some errors make SQLite roll back by itself. A second ROLLBACK would then fail and overwrite
    // the first message in m_error.
    if (!sqlite3_get_autocommit(m_db))
        exec("ROLLBACK");
}

bool HistoryIndexStore::add(const IndexedMessage& message) {
    bool unspaced = hasUnspacedScript(message.body);
    // records come in time order while the index is built and as they are
    // written, so nearly every id is above the highest so far
    int64_t key = timeKey(message.stamp);
    std::optional<int64_t> id;
    // ids above the highest need no look-up
    if (m_maxId < 0)
        m_maxId = maxId();
    if (key > m_maxId)
        id = key;
    else if ((m_maxId & ~kSequenceMask) == key && (m_maxId & kSequenceMask) < kSequenceMask)
        id = m_maxId + 1;
    else
        id = freeId(key);
    sqlite3_stmt* insert = statement(kInsertMessage);
    if (!id || insert == nullptr)
        return false;
    sqlite3_bind_int64(insert, 1, *id);
    sqlite3_bind_int64(insert, 2, message.uin);
    sqlite3_bind_int64(insert, 3, static_cast<sqlite3_int64>(message.offset));
    sqlite3_bind_int64(insert, 4, message.stamp);
    sqlite3_bind_int(insert, 5, message.direction);
    sqlite3_bind_int(insert, 6, message.type);
    sqlite3_bind_int(insert, 7, unspaced ? 1 : 0);
    bindText(insert, 8, message.body);
    sqlite3_bind_int64(insert, 9, message.codepage);
    if (message.original.empty())
        sqlite3_bind_null(insert, 10);
    else
        sqlite3_bind_blob(insert, 10, message.original.data(), int(message.original.size()),
                          SQLITE_TRANSIENT);
    int code = sqlite3_step(insert);
    if (code != SQLITE_DONE)
        return fail(code);
    for (Statement table : {kInsertWords, kInsertGrams}) {
        if (table == kInsertGrams && !unspaced)
            break;
        sqlite3_stmt* fts = statement(table);
        if (fts == nullptr)
            return false;
        sqlite3_bind_int64(fts, 1, *id);
        bindText(fts, 2, message.body);
        code = sqlite3_step(fts);
        if (code != SQLITE_DONE)
            return fail(code);
    }
    m_maxId = std::max(m_maxId, *id);
    return true;
}

int64_t HistoryIndexStore::maxId() {
    Query query(m_db, "SELECT coalesce(max(id), 0) FROM messages");
    return query.ok() && sqlite3_step(query.get()) == SQLITE_ROW
               ? sqlite3_column_int64(query.get(), 0)
               : std::numeric_limits<int64_t>::max();  // unknown: look every id up
}

// The next free id of a second, after the ids of the records filed in it
// before; a second that is full (a file of records without real dates)
// lends from the next.
std::optional<int64_t> HistoryIndexStore::freeId(int64_t second) {
    // Each second owns the ids from base to base | kSequenceMask. If the highest one used is base
    // + 6, the result is base + 7, and gaps below it are not filled. If the last one is taken, the
    // loop moves on to the next second.
    for (int64_t base = second;; base += kSequenceMask + 1) {
        sqlite3_stmt* query = statement(kFreeId);
        if (query == nullptr)
            return std::nullopt;
        sqlite3_bind_int64(query, 1, base);
        sqlite3_bind_int64(query, 2, base | kSequenceMask);
        int code = sqlite3_step(query);
        // max() yields a row even when nothing matches, so anything but a row is an error; an
        // empty second shows as NULL instead.
        if (code != SQLITE_ROW) {
            fail(code);
            return std::nullopt;
        }
        if (sqlite3_column_type(query, 0) == SQLITE_NULL)
            return base;
        int64_t last = sqlite3_column_int64(query, 0);
        if (last < (base | kSequenceMask))
            return last + 1;
    }
}

// The external-content tables are told what to forget before the rows go.
bool HistoryIndexStore::removeWhere(const char* where, uint32_t uin) {
    // The condition is pasted into the SQL, so it must be fixed text that refers to the contact as
    // ?1, never outside input.
    std::string condition = std::string(" FROM messages WHERE ") + where;
    // The FTS5 'delete' command needs the rowid and the very text that was indexed, which is read
    // from messages. Deleting from grams a text it never held could corrupt that index, hence the
    // test of unspaced.
    std::string steps[] = {
        "INSERT INTO words (words, rowid, body) SELECT 'delete', id, body" + condition,
        "INSERT INTO grams (grams, rowid, body) SELECT 'delete', id, body" + condition +
            " AND unspaced = 1",
        "DELETE" + condition,
    };
    for (const std::string& sql : steps) {
        Query step(m_db, sql);
        if (!step.ok())
            return fail(sqlite3_errcode(m_db));
        sqlite3_bind_int64(step.get(), 1, uin);
        int code = sqlite3_step(step.get());
        if (code != SQLITE_DONE)
            return fail(code);
    }
    return true;
}

// Takes several statements, so it belongs inside a transaction. m_maxId is not lowered: a value
// that is too high only leaves a gap or sends add through freeId.
bool HistoryIndexStore::removeContact(uint32_t uin) {
    if (!removeWhere("uin = ?1", uin))
        return false;
    Query forget(m_db, "DELETE FROM files WHERE uin = ?1");
    if (!forget.ok())
        return fail(sqlite3_errcode(m_db));
    sqlite3_bind_int64(forget.get(), 1, uin);
    int code = sqlite3_step(forget.get());
    return code == SQLITE_DONE || fail(code);
}

// No value means either a contact that was never indexed or a failed query; a stored length of 0
// is a value of its own.
std::optional<uint64_t> HistoryIndexStore::indexedLength(uint32_t uin) {
    sqlite3_stmt* query = statement(kLength);
    if (query == nullptr)
        return std::nullopt;
    sqlite3_bind_int64(query, 1, uin);
    if (sqlite3_step(query) != SQLITE_ROW)
        return std::nullopt;
    return static_cast<uint64_t>(sqlite3_column_int64(query, 0));
}

// Inserts or overwrites the contact's row. Stored in the same transaction as the messages it
// covers, the length cannot get out of step with them.
bool HistoryIndexStore::setIndexedLength(uint32_t uin, uint64_t length) {
    sqlite3_stmt* update = statement(kSetLength);
    if (update == nullptr)
        return false;
    sqlite3_bind_int64(update, 1, uin);
    sqlite3_bind_int64(update, 2, static_cast<sqlite3_int64>(length));
    int code = sqlite3_step(update);
    return code == SQLITE_DONE || fail(code);
}

std::vector<uint32_t> HistoryIndexStore::indexedContacts() {
    std::vector<uint32_t> uins;
    sqlite3_stmt* query = statement(kContacts);
    // An error ends the loop like the last row does, and the contacts read so far are returned.
    while (query != nullptr && sqlite3_step(query) == SQLITE_ROW)
        uins.push_back(static_cast<uint32_t>(sqlite3_column_int64(query, 0)));
    return uins;
}

std::optional<IndexedMessage> HistoryIndexStore::messageAt(uint32_t uin, uint64_t offset) {
    sqlite3_stmt* query = statement(kMessageAt);
    if (query == nullptr)
        return std::nullopt;
    sqlite3_bind_int64(query, 1, uin);
    sqlite3_bind_int64(query, 2, static_cast<sqlite3_int64>(offset));
    if (sqlite3_step(query) != SQLITE_ROW)
        return std::nullopt;
    IndexedMessage message;
    message.uin = uin;
    message.offset = offset;
    message.stamp = sqlite3_column_int64(query, 0);
    message.direction = static_cast<uint8_t>(sqlite3_column_int(query, 1));
    message.type = static_cast<uint16_t>(sqlite3_column_int(query, 2));
    message.body = columnText(query, 3);
    message.codepage = static_cast<uint32_t>(sqlite3_column_int64(query, 4));
    if (const void* blob = sqlite3_column_blob(query, 5))
        message.original.assign(static_cast<const char*>(blob),
                                static_cast<size_t>(sqlite3_column_bytes(query, 5)));
    return message;
}

std::optional<std::string> HistoryIndexStore::setting(const std::string& key) {
    sqlite3_stmt* query = statement(kSetting);
    if (query == nullptr)
        return std::nullopt;
    bindText(query, 1, key);
    if (sqlite3_step(query) != SQLITE_ROW)
        return std::nullopt;
    return columnText(query, 0);
}

bool HistoryIndexStore::setSetting(const std::string& key, const std::string& value) {
    sqlite3_stmt* update = statement(kSetSetting);
    if (update == nullptr)
        return false;
    bindText(update, 1, key);
    bindText(update, 2, value);
    int code = sqlite3_step(update);
    return code == SQLITE_DONE || fail(code);
}

// Dropping the index spares its upkeep on every insert of a large load; turning bulk load off
// builds it in one go. Look-ups by contact, as in removeWhere, have to scan the table meanwhile.
// Repeated calls change nothing, and the definition must match the one in kSchema.
bool HistoryIndexStore::setBulkLoad(bool on) {
    return exec(on ? "DROP INDEX IF EXISTS messages_by_file"
                   : "CREATE INDEX IF NOT EXISTS messages_by_file ON messages (uin, offset)");
}

uint64_t HistoryIndexStore::messageCount() {
    Query count(m_db, "SELECT count(*) FROM messages");
    // A failed count gives 0, the same as an empty index.
    if (!count.ok() || sqlite3_step(count.get()) != SQLITE_ROW)
        return 0;
    return static_cast<uint64_t>(sqlite3_column_int64(count.get(), 0));
}

}  // namespace telvo::platform
