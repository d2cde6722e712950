/*
 * Keeps settings as rows of one SQLite table, through one connection and a set of statements
 * compiled once. Opening goes from harmless to intrusive: the file's first bytes are checked, then
 * its schema, and only then are the journal mode changed, the table created and the statements
 * prepared. Later calls share one pattern: take m_mutex, get a cleared statement, bind, step, copy
 * results out and reset. Writes and deletes also advance the process-wide change count, which
 * tells readers to drop values they kept.
 */
#include "platform/profile/sqlitestore.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvo::platform {
namespace {

constexpr char kSqliteMagic[] = "SQLite format 3";  // 16 bytes with its zero
constexpr size_t kMagicSize = sizeof(kSqliteMagic);

// Statement values index this array and m_statements alike, so the order here must match that
// enumeration. In all of them ?1 is the application and ?2 the key.
const char* const kSql[] = {
    "SELECT value FROM profile WHERE application = ?1 AND key = ?2",
    "SELECT length(value) FROM profile WHERE application = ?1 AND key = ?2",
    ("INSERT INTO profile (application, key, value) VALUES (?1, ?2, ?3) "
     "ON CONFLICT (application, key) DO UPDATE SET value = excluded.value"),
    "DELETE FROM profile WHERE application = ?1 AND key = ?2",
    "DELETE FROM profile WHERE application = ?1",
    "SELECT DISTINCT application FROM profile ORDER BY application",
    "SELECT key FROM profile WHERE application = ?1 ORDER BY key",
};

void setError(std::string* error, const std::string& text) {
    if (error)
        *error = text;
}

// Creates an absent file with mode 0600 and checks that an existing one is an
// SQLite database before SQLite gets to write anything into it.
bool checkFile(const std::string& path, std::string* error) {
    // Without O_TRUNC an existing file keeps its content, and the mode applies only when the file
    // is created here.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        setError(error, "cannot open profile " + path + ": " + std::strerror(errno));
        return false;
    }
    struct stat info {};
    bool ok = true;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        setError(error, "profile " + path + " is not a regular file");
        ok = false;
    } else if (info.st_size > 0) {
        // An empty file skips this test and counts as a new profile. One of 10 bytes fails it,
        // because pread returns 10 instead of 16.
        char head[kMagicSize] = {};
        ssize_t got = pread(fd, head, kMagicSize, 0);
        if (got != static_cast<ssize_t>(kMagicSize) ||
            std::memcmp(head, kSqliteMagic, kMagicSize) != 0) {
            setError(error, "profile " + path +
                                " is not a profile database (not an SQLite file); left unchanged");
            ok = false;
        }
    }
    ::close(fd);
    return ok;
}

bool exec(sqlite3* db, const char* sql, std::string* error, const std::string& path) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    // SQLite allocates the message, so it is copied into the error text before being freed.
    // Freeing a null message does nothing.
    setError(error, "profile " + path + ": " + (message ? message : sqlite3_errmsg(db)));
    sqlite3_free(message);
    return false;
}

// True when the database holds tables but not ours: some other program's file.
bool isForeignDatabase(sqlite3* db) {
    sqlite3_stmt* query = nullptr;
    const char* sql =
        "SELECT count(*), sum(name = 'profile') FROM sqlite_master WHERE type = 'table'";
    if (sqlite3_prepare_v2(db, sql, -1, &query, nullptr) != SQLITE_OK)
        return true;
    // Stays true if the query yields no row, so a database that cannot be examined is treated as
    // foreign and left alone.
    bool foreign = true;
    if (sqlite3_step(query) == SQLITE_ROW) {
        // Tables "contacts" and "notes" give 2 and 0, hence foreign; adding "profile" gives 3 and
        // 1, hence ours. With no tables the sum is NULL, which reads as 0, but the count of 0
        // already makes the file acceptable.
        foreign = sqlite3_column_int(query, 0) > 0 && sqlite3_column_int(query, 1) == 0;
    }
    sqlite3_finalize(query);
    return foreign;
}

// SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive the call. Parameter
// indexes start at 1.
void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

}  // namespace

SqliteProfileStore::~SqliteProfileStore() {
    // Statements go first, because sqlite3_close refuses to close a connection that still has
    // unfinalized ones.
    for (sqlite3_stmt* statement : m_statements) sqlite3_finalize(statement);
    sqlite3_close(m_db);
}

std::unique_ptr<SqliteProfileStore> SqliteProfileStore::open(const std::string& path,
                                                             int busyTimeoutMs,
                                                             std::string* error) {
    if (!checkFile(path, error))
        return nullptr;
    sqlite3* db = nullptr;
    // There is no create flag, as checkFile has already made the file with its mode. NOMUTEX turns
    // off SQLite's own locking of the connection, so the methods must hold m_mutex around every
    // use of it.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        setError(error, "cannot open profile " + path + ": " + sqlite3_errmsg(db));
        // A failed open can still hand back a connection, which supplies the message above and has
        // to be closed.
        sqlite3_close(db);
        return nullptr;
    }
    // From here the store owns the connection, so each early return below closes it too.
    std::unique_ptr<SqliteProfileStore> store(new SqliteProfileStore(path, db));
    // Set before the first query, so that even the opening steps wait for another process that has
    // the file locked.
    sqlite3_busy_timeout(db, busyTimeoutMs);
    // Reading the schema first turns a damaged file into an error before any write.
    if (!exec(db, "SELECT count(*) FROM sqlite_master", error, path))
        return nullptr;
    if (isForeignDatabase(db)) {
        setError(error,
                 "profile " + path + " is an SQLite database of another program; left unchanged");
        return nullptr;
    }
    // NORMAL keeps WAL crash-safe; every key written is its own transaction.
    if (!exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", error, path) ||
        !exec(db,
              "CREATE TABLE IF NOT EXISTS profile (application TEXT NOT NULL, key TEXT NOT NULL, "
              "value BLOB NOT NULL, PRIMARY KEY (application, key)) WITHOUT ROWID",
              error, path) ||
        !store->prepare(error)) {
        return nullptr;
    }
    return store;
}

// Runs after the table has been created, since SQLite resolves table and column names while
// compiling. The persistent flag tells it that the statements will be kept for long.
bool SqliteProfileStore::prepare(std::string* error) {
    for (int i = 0; i < kCount; ++i) {
        if (sqlite3_prepare_v3(m_db, kSql[i], -1, SQLITE_PREPARE_PERSISTENT, &m_statements[i],
                               nullptr) != SQLITE_OK) {
            setError(error, "profile " + m_path + ": " + sqlite3_errmsg(m_db));
            return false;
        }
    }
    return true;
}

// The caller must hold m_mutex until it has finished with the statement, since it is shared by all
// calls of its kind. Reset alone keeps old bindings, so they are cleared separately.
sqlite3_stmt* SqliteProfileStore::statement(Statement which) {
    sqlite3_stmt* statement = m_statements[which];
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return statement;
}

std::optional<std::string> SqliteProfileStore::read(const std::string& application,
                                                    const std::string& key) {
    std::lock_guard lock(m_mutex);
    sqlite3_stmt* query = statement(kRead);
    bindText(query, 1, application);
    bindText(query, 2, key);
    std::optional<std::string> value;
    if (sqlite3_step(query) == SQLITE_ROW) {
        const void* bytes = sqlite3_column_blob(query, 0);
        int length = sqlite3_column_bytes(query, 0);
        // SQLite returns a null pointer for a zero-length blob. Substituting "" makes a stored
        // empty value come back as an empty string, distinct from the nullopt of a missing key.
        value.emplace(static_cast<const char*>(bytes ? bytes : ""), static_cast<size_t>(length));
    }
    // The blob pointer dies with the reset, so the copy has to come first. Resetting now also ends
    // the read instead of leaving it open until the next call.
    sqlite3_reset(query);
    return value;
}

// The length is computed inside SQLite, so the value itself is not copied out.
std::optional<size_t> SqliteProfileStore::size(const std::string& application,
                                               const std::string& key) {
    std::lock_guard lock(m_mutex);
    sqlite3_stmt* query = statement(kSize);
    bindText(query, 1, application);
    bindText(query, 2, key);
    std::optional<size_t> length;
    if (sqlite3_step(query) == SQLITE_ROW) {
        length = static_cast<size_t>(sqlite3_column_int64(query, 0));
    }
    sqlite3_reset(query);
    return length;
}

bool SqliteProfileStore::write(const std::string& application, const std::string& key,
                               const void* data, size_t length) {
    // Handed over before m_mutex is taken, because the delete path locks it itself. The result is
    // then that of a delete: false if the key was not there.
    if (!data)
        return deleteKey(application, key);
    profileChangeCount().fetch_add(1);
    std::lock_guard lock(m_mutex);
    sqlite3_stmt* change = statement(kWrite);
    bindText(change, 1, application);
    bindText(change, 2, key);
    // A zero-length blob must still be a blob, not NULL.
    sqlite3_bind_blob64(change, 3, length ? data : "", length, SQLITE_TRANSIENT);
    // An insert or update returns no rows, so SQLITE_DONE is its success code. A lock that
    // outlasts the busy timeout gives false.
    bool done = sqlite3_step(change) == SQLITE_DONE;
    sqlite3_reset(change);
    return done;
}

// Shared by both deletes; key is null for the one whose SQL has no second parameter.
bool SqliteProfileStore::runChange(Statement which, const std::string& application,
                                   const std::string* key) {
    profileChangeCount().fetch_add(1);
    std::lock_guard lock(m_mutex);
    sqlite3_stmt* change = statement(which);
    bindText(change, 1, application);
    if (key)
        bindText(change, 2, *key);
    // A delete matching nothing still finishes with SQLITE_DONE, so the row count decides:
    // removing an application with 3 keys gives 3 and true, an unknown one gives 0 and false. The
    // count is read under the lock and only after success, as otherwise it would describe an
    // earlier change.
    bool done = sqlite3_step(change) == SQLITE_DONE && sqlite3_changes(m_db) > 0;
    sqlite3_reset(change);
    return done;
}

bool SqliteProfileStore::deleteKey(const std::string& application, const std::string& key) {
    return runChange(kDeleteKey, application, &key);
}

bool SqliteProfileStore::deleteApplication(const std::string& application) {
    return runChange(kDeleteApp, application, nullptr);
}

// Collects the first column of every row. application is null for the query without parameters,
// and an unknown application gives an empty list.
std::vector<std::string> SqliteProfileStore::column(Statement which,
                                                    const std::string* application) {
    std::lock_guard lock(m_mutex);
    sqlite3_stmt* query = statement(which);
    if (application)
        bindText(query, 1, *application);
    std::vector<std::string> names;
    while (sqlite3_step(query) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(query, 0);
        // Asked for after the text, so the length is that of the UTF-8 form just fetched. Using it
        // keeps names with embedded zero bytes whole.
        int length = sqlite3_column_bytes(query, 0);
        names.emplace_back(
            reinterpret_cast<const char*>(text ? text : reinterpret_cast<const unsigned char*>("")),
            static_cast<size_t>(length));
    }
    sqlite3_reset(query);
    return names;
}

std::vector<std::string> SqliteProfileStore::applications() {
    return column(kApps, nullptr);
}

std::vector<std::string> SqliteProfileStore::keys(const std::string& application) {
    return column(kKeys, &application);
}

}  // namespace telvo::platform
