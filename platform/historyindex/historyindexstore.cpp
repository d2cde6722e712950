#include "platform/historyindex/historyindexstore.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/historyindex/searchquery.h"

namespace telvo::platform {

namespace {

constexpr char kSqliteMagic[] = "SQLite format 3";
constexpr char kFormatName[] = "telvo history index";
constexpr int kBusyTimeoutMs = 5000;
constexpr int kCancelCheckSteps = 2000;  // virtual machine steps between cancel checks

// unicode61 without diacritics finds Cyrillic and accented Latin words; the
// trigram table holds only texts of scripts without spaces between words.
constexpr char kSchema[] =
    "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE files (uin INTEGER PRIMARY KEY, length INTEGER NOT NULL);"
    "CREATE TABLE messages (id INTEGER PRIMARY KEY, uin INTEGER NOT NULL, "
    "  offset INTEGER NOT NULL, stamp INTEGER NOT NULL, direction INTEGER NOT NULL, "
    "  type INTEGER NOT NULL, unspaced INTEGER NOT NULL, body TEXT NOT NULL);"
    "CREATE INDEX messages_by_file ON messages (uin, offset);"
    "CREATE INDEX messages_unspaced ON messages (unspaced) WHERE unspaced = 1;"
    "CREATE VIRTUAL TABLE words USING fts5 (body, content = 'messages', content_rowid = 'id', "
    "  tokenize = 'unicode61 remove_diacritics 2', columnsize = 0);"
    "CREATE VIRTUAL TABLE grams USING fts5 (body, content = 'messages', content_rowid = 'id', "
    "  tokenize = 'trigram', columnsize = 0);";

const char* const kSql[] = {
    "INSERT INTO messages (uin, offset, stamp, direction, type, unspaced, body) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
    "INSERT INTO words (rowid, body) VALUES (?1, ?2)",
    "INSERT INTO grams (rowid, body) VALUES (?1, ?2)",
    "SELECT length FROM files WHERE uin = ?1",
    "INSERT INTO files (uin, length) VALUES (?1, ?2) "
    "ON CONFLICT (uin) DO UPDATE SET length = excluded.length",
    "SELECT uin FROM files ORDER BY uin",
    "SELECT value FROM meta WHERE key = ?1",
    "INSERT INTO meta (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
};
static_assert(sizeof kSql / sizeof kSql[0] == 8);

void setError(std::string* error, const std::string& text) {
    if (error != nullptr)
        *error = text;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

enum class FileCheck { Usable, NotDatabase, Failed };

// Creates an absent file with mode 0600 before SQLite opens it.
FileCheck checkFile(const std::string& path, std::string* error) {
    std::string folder = folderOf(path);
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
        char head[sizeof kSqliteMagic] = {};
        if (pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head) ||
            std::memcmp(head, kSqliteMagic, sizeof head) != 0)
            result = FileCheck::NotDatabase;
    }
    ::close(fd);
    return result;
}

bool isDamage(int code) {
    int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

int cancelCheck(void* flag) {
    return static_cast<const std::atomic<bool>*>(flag)->load(std::memory_order_relaxed) ? 1 : 0;
}

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

std::string columnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    int length = sqlite3_column_bytes(statement, column);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text), length)
                           : std::string();
}

// One prepared statement that is finalised whatever way the search leaves.
class Query {
  public:
    Query(sqlite3* db, const std::string& sql) {
        m_code = sqlite3_prepare_v2(db, sql.c_str(), -1, &m_statement, nullptr);
    }
    ~Query() { sqlite3_finalize(m_statement); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    bool ok() const { return m_code == SQLITE_OK; }
    sqlite3_stmt* get() { return m_statement; }

  private:
    sqlite3_stmt* m_statement = nullptr;
    int m_code = SQLITE_OK;
};

// A snippet for texts matched by substring: the text around the first match,
// every occurrence of a term marked.
std::string substringSnippet(const std::string& body, const std::vector<SearchTerm>& terms) {
    constexpr size_t kContextBytes = 60;
    size_t first = std::string::npos;
    for (const SearchTerm& term : terms)
        if (term.substring)
            first = std::min(first, body.find(term.text));
    if (first == std::string::npos)
        first = 0;
    size_t begin = first > kContextBytes ? first - kContextBytes : 0;
    while (begin > 0 && (static_cast<unsigned char>(body[begin]) & 0xC0) == 0x80) --begin;
    size_t end = std::min(body.size(), first + 3 * kContextBytes);
    while (end < body.size() && (static_cast<unsigned char>(body[end]) & 0xC0) == 0x80) ++end;
    std::string out = begin > 0 ? "…" : "";
    for (size_t at = begin; at < end;) {
        size_t length = 0;
        for (const SearchTerm& term : terms)
            if (term.substring && body.compare(at, term.text.size(), term.text) == 0)
                length = std::max(length, term.text.size());
        if (length > 0) {
            out += kMatchStart;
            out += body.substr(at, length);
            out += kMatchEnd;
            at += length;
        } else {
            out += body[at++];
        }
    }
    if (end < body.size())
        out += "…";
    return out;
}

}  // namespace

void removeHistoryIndex(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
}

HistoryIndexStore::~HistoryIndexStore() {
    for (sqlite3_stmt* statement : m_statements) sqlite3_finalize(statement);
    sqlite3_close(m_db);
}

bool HistoryIndexStore::fail(int code) {
    m_error = sqlite3_errmsg(m_db);
    if (isDamage(code))
        m_damaged = true;
    return false;
}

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
        std::unique_ptr<HistoryIndexStore> store(new HistoryIndexStore(path, db));
        if (code != SQLITE_OK) {
            setError(error, "cannot open " + path + ": " + sqlite3_errmsg(db));
            return nullptr;
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // the index can always be rebuilt, so commits need not wait for the disk
        bool usable = store->exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = OFF;");
        Query tables(db, "SELECT count(*) FROM sqlite_master");
        usable = usable && tables.ok() && sqlite3_step(tables.get()) == SQLITE_ROW;
        bool empty = usable && sqlite3_column_int(tables.get(), 0) == 0;
        if (usable && empty) {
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
        store.reset();
        removeHistoryIndex(path);
    }
    setError(error, "cannot create " + path);
    return nullptr;
}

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
    return exec("BEGIN IMMEDIATE");
}
bool HistoryIndexStore::commit() {
    return exec("COMMIT");
}
void HistoryIndexStore::rollback() {
    if (!sqlite3_get_autocommit(m_db))
        exec("ROLLBACK");
}

bool HistoryIndexStore::add(const IndexedMessage& message) {
    bool unspaced = hasUnspacedScript(message.body);
    sqlite3_stmt* insert = statement(kInsertMessage);
    if (insert == nullptr)
        return false;
    sqlite3_bind_int64(insert, 1, message.uin);
    sqlite3_bind_int64(insert, 2, static_cast<sqlite3_int64>(message.offset));
    sqlite3_bind_int64(insert, 3, message.stamp);
    sqlite3_bind_int(insert, 4, message.direction);
    sqlite3_bind_int(insert, 5, message.type);
    sqlite3_bind_int(insert, 6, unspaced ? 1 : 0);
    bindText(insert, 7, message.body);
    int code = sqlite3_step(insert);
    if (code != SQLITE_DONE)
        return fail(code);
    sqlite3_int64 id = sqlite3_last_insert_rowid(m_db);
    for (Statement table : {kInsertWords, kInsertGrams}) {
        if (table == kInsertGrams && !unspaced)
            break;
        sqlite3_stmt* fts = statement(table);
        if (fts == nullptr)
            return false;
        sqlite3_bind_int64(fts, 1, id);
        bindText(fts, 2, message.body);
        code = sqlite3_step(fts);
        if (code != SQLITE_DONE)
            return fail(code);
    }
    return true;
}

// The external-content tables are told what to forget before the rows go.
bool HistoryIndexStore::removeWhere(const char* where, uint32_t uin, const uint64_t* offset) {
    std::string condition = std::string(" FROM messages WHERE ") + where;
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
        if (offset != nullptr)
            sqlite3_bind_int64(step.get(), 2, static_cast<sqlite3_int64>(*offset));
        int code = sqlite3_step(step.get());
        if (code != SQLITE_DONE)
            return fail(code);
    }
    return true;
}

bool HistoryIndexStore::removeContact(uint32_t uin) {
    if (!removeWhere("uin = ?1", uin, nullptr))
        return false;
    Query forget(m_db, "DELETE FROM files WHERE uin = ?1");
    if (!forget.ok())
        return fail(sqlite3_errcode(m_db));
    sqlite3_bind_int64(forget.get(), 1, uin);
    int code = sqlite3_step(forget.get());
    return code == SQLITE_DONE || fail(code);
}

bool HistoryIndexStore::removeMessage(uint32_t uin, uint64_t offset) {
    return removeWhere("uin = ?1 AND offset = ?2", uin, &offset);
}

std::optional<uint64_t> HistoryIndexStore::indexedLength(uint32_t uin) {
    sqlite3_stmt* query = statement(kLength);
    if (query == nullptr)
        return std::nullopt;
    sqlite3_bind_int64(query, 1, uin);
    if (sqlite3_step(query) != SQLITE_ROW)
        return std::nullopt;
    return static_cast<uint64_t>(sqlite3_column_int64(query, 0));
}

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
    while (query != nullptr && sqlite3_step(query) == SQLITE_ROW)
        uins.push_back(static_cast<uint32_t>(sqlite3_column_int64(query, 0)));
    return uins;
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

uint64_t HistoryIndexStore::messageCount() {
    Query count(m_db, "SELECT count(*) FROM messages");
    if (!count.ok() || sqlite3_step(count.get()) != SQLITE_ROW)
        return 0;
    return static_cast<uint64_t>(sqlite3_column_int64(count.get(), 0));
}

SearchResult HistoryIndexStore::search(const std::string& query, const SearchFilter& filter,
                                       const std::atomic<bool>* cancel) {
    SearchResult result;
    std::vector<SearchTerm> terms = parseSearchQuery(query);
    if (terms.empty() || filter.limit == 0)
        return result;

    // Every value, the user's text above all, is a bound parameter.
    std::vector<std::string> texts;
    std::string words;
    std::string sql =
        "SELECT m.id, m.uin, m.offset, m.stamp, m.direction, m.type FROM messages m "
        "WHERE 1";
    for (const SearchTerm& term : terms) {
        if (!term.substring) {
            words += (words.empty() ? "" : " AND ") + fts5Quoted(term);
            continue;
        }
        texts.push_back(term.text);
        if (codePointCount(term.text) >= 3) {
            texts.back() = fts5Quoted(SearchTerm{SearchTerm::Kind::Phrase, term.text, true});
            sql += " AND m.id IN (SELECT rowid FROM grams WHERE grams MATCH ?" +
                   std::to_string(texts.size()) + ")";
        } else {
            // trigrams find nothing shorter: scan the texts that have such characters
            sql +=
                " AND m.unspaced = 1 AND instr(m.body, ?" + std::to_string(texts.size()) + ") > 0";
        }
    }
    if (!words.empty()) {
        texts.push_back(words);
        sql += " AND m.id IN (SELECT rowid FROM words WHERE words MATCH ?" +
               std::to_string(texts.size()) + ")";
    }
    if (filter.uin != 0)
        sql += " AND m.uin = " + std::to_string(filter.uin);
    if (filter.from != 0)
        sql += " AND m.stamp >= " + std::to_string(filter.from);
    if (filter.to != 0)
        sql += " AND m.stamp <= " + std::to_string(filter.to);
    if (filter.directions != 0)
        sql += " AND ((1 << m.direction) & " + std::to_string(filter.directions) + ") != 0";
    if (filter.type >= 0)
        sql += " AND m.type = " + std::to_string(filter.type);
    sql +=
        " ORDER BY m.stamp DESC, m.offset DESC, m.uin DESC LIMIT " + std::to_string(filter.limit);

    if (cancel != nullptr)
        sqlite3_progress_handler(m_db, kCancelCheckSteps, cancelCheck,
                                 const_cast<std::atomic<bool>*>(cancel));
    Query select(m_db, sql);
    Query body(m_db, "SELECT body FROM messages WHERE id = ?1");
    Query snippet(m_db,
                  "SELECT snippet(words, 0, char(1), char(2), '…', 24) FROM words "
                  "WHERE words MATCH ?1 AND rowid = ?2");
    std::vector<sqlite3_int64> ids;
    int code = SQLITE_OK;
    if (!select.ok() || !body.ok() || !snippet.ok()) {
        code = sqlite3_errcode(m_db);
    } else {
        for (size_t i = 0; i < texts.size(); ++i)
            bindText(select.get(), static_cast<int>(i + 1), texts[i]);
        while ((code = sqlite3_step(select.get())) == SQLITE_ROW) {
            SearchHit hit;
            ids.push_back(sqlite3_column_int64(select.get(), 0));
            hit.message.uin = static_cast<uint32_t>(sqlite3_column_int64(select.get(), 1));
            hit.message.offset = static_cast<uint64_t>(sqlite3_column_int64(select.get(), 2));
            hit.message.stamp = sqlite3_column_int64(select.get(), 3);
            hit.message.direction = static_cast<uint8_t>(sqlite3_column_int(select.get(), 4));
            hit.message.type = static_cast<uint16_t>(sqlite3_column_int(select.get(), 5));
            result.hits.push_back(std::move(hit));
        }
        for (size_t i = 0; code == SQLITE_DONE && i < ids.size(); ++i) {
            SearchHit& hit = result.hits[i];
            sqlite3_reset(body.get());
            sqlite3_bind_int64(body.get(), 1, ids[i]);
            if (sqlite3_step(body.get()) == SQLITE_ROW)
                hit.message.body = columnText(body.get(), 0);
            if (words.empty()) {
                hit.snippet = substringSnippet(hit.message.body, terms);
                continue;
            }
            sqlite3_reset(snippet.get());
            bindText(snippet.get(), 1, words);
            sqlite3_bind_int64(snippet.get(), 2, ids[i]);
            if (sqlite3_step(snippet.get()) == SQLITE_ROW)
                hit.snippet = columnText(snippet.get(), 0);
            else
                hit.snippet = hit.message.body;
        }
    }
    if (cancel != nullptr)
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    if (code != SQLITE_DONE) {
        result.hits.clear();
        if (code == SQLITE_INTERRUPT || (cancel != nullptr && cancel->load()))
            result.cancelled = true;
        else
            result.error = sqlite3_errmsg(m_db);
        if (isDamage(code))
            m_damaged = true;
    }
    return result;
}

}  // namespace telvo::platform
