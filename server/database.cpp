#include "server/database.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace telvo::server {

namespace {

// How long a statement waits for another connection's lock before it fails as busy.
constexpr int kBusyTimeoutMs = 5000;
constexpr auto kCheckpointInterval = std::chrono::milliseconds(500);

// Run in full at every open, so each entry must do nothing when its object exists; a column added
// here therefore does not reach a table that is already there. AUTOINCREMENT keeps the id of a
// deleted message from being given out again. The index on (recipient, id) finds one recipient's
// messages already in id order, without a sort.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS accounts(uin INTEGER PRIMARY KEY, hash TEXT NOT NULL,"
    " nick TEXT NOT NULL, first TEXT NOT NULL, last TEXT NOT NULL, email TEXT NOT NULL,"
    " authorize INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS messages(id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " recipient INTEGER NOT NULL, sender INTEGER NOT NULL, type INTEGER NOT NULL,"
    " body BLOB NOT NULL, sent INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS messages_by_recipient ON messages(recipient, id)",
    "CREATE TABLE IF NOT EXISTS online(uin INTEGER PRIMARY KEY, address TEXT NOT NULL,"
    " since INTEGER NOT NULL, status INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL)",
};

// Takes the length from SQLite and not from a terminating zero, so bytes of any value survive. The
// copy is needed because the pointer dies with the next step or reset. NULL and a zero-length
// value both come back as an empty string.
std::string column(sqlite3_stmt* statement, int index) {
    const void* bytes = sqlite3_column_blob(statement, index);
    int size = sqlite3_column_bytes(statement, index);
    return bytes != nullptr ? std::string(static_cast<const char*>(bytes), size) : std::string();
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the string may go away before the
// statement is stepped.
void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

bool isDamage(int result) {
    int primary = result & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// SQLite gives the log files the database file's mode: a new database is made
// private before SQLite first opens it, whatever the umask.
bool createPrivate(const std::string& path, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno == EEXIST)
        return true;
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
}

std::string unwritableHint() {
    return "; it is not writable by this user (uid " + std::to_string(::getuid()) +
           "): give the file, its -wal and -shm files and its folder to the user the server"
           " runs as";
}

}  // namespace

// Steps a statement that returns no rows and readies it for the next use.
bool Database::finish(sqlite3_stmt* statement) {
    if (statement == nullptr) {
        m_batchFailed = true;
        return false;
    }
    int result = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (result != SQLITE_DONE)
        noteFailure(result);
    return result == SQLITE_DONE;
}

void Database::noteFailure(int result) {
    m_batchFailed = true;
    m_lastError = sqlite3_errstr(result);
    if (isDamage(result))
        m_damaged = true;
}

// The thread goes first, since it uses m_path and the mutex. The statements go before the
// connection, because sqlite3_close refuses to close while any of them is left.
Database::~Database() {
    if (m_checkpointer.joinable()) {
        {
            // Set under the mutex, so the change cannot fall between the thread's test of the flag
            // and its wait, where the wake-up would be lost.
            std::lock_guard<std::mutex> lock(m_checkpointMutex);
            m_closing = true;
        }
        m_checkpointWake.notify_all();
        m_checkpointer.join();
    }
    for (auto& [sql, statement] : m_statements) sqlite3_finalize(statement);
    if (m_db != nullptr)
        sqlite3_close(m_db);
}

bool Database::open(const std::string& path, std::string& error) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (path != kInMemory && !createPrivate(path, error))
        return false;
    if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        error = "cannot open " + path + ": " + (m_db ? sqlite3_errmsg(m_db) : "no memory");
        if (path != kInMemory && ::access(path.c_str(), R_OK | W_OK) != 0)
            error += unwritableHint();
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    m_path = path;
    // WAL keeps every commit in the log file, so a killed server loses none;
    // NORMAL skips the sync that only a power cut would need
    bool ok = run("PRAGMA journal_mode=WAL") && run("PRAGMA synchronous=NORMAL");
    for (const char* sql : kSchema) ok = ok && run(sql);
    if (!ok) {
        error = std::string("cannot prepare ") + path + ": " + sqlite3_errmsg(m_db);
        if (sqlite3_db_readonly(m_db, "main") == 1)
            error += unwritableHint();
        return false;
    }
    return true;
}

void Database::checkpointInBackground() {
    // A second connection to an in-memory database would see a separate, empty one, so there is
    // nothing to checkpoint there. A second call finds the thread running and does nothing.
    if (m_db == nullptr || m_path == kInMemory || m_checkpointer.joinable())
        return;
    // Takes the copying away from this connection's commits before the thread takes it over; if
    // the setting is refused, no thread starts.
    if (!run("PRAGMA wal_autocheckpoint=0"))
        return;
    m_checkpointer = std::thread([this] { checkpoints(); });
}

void Database::checkpoints() {
    sqlite3* own = nullptr;
    // The main connection has no mutex and belongs to the callers, so this thread must not touch
    // it.
    if (sqlite3_open_v2(m_path.c_str(), &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(own);
        return;
    }
    std::unique_lock<std::mutex> lock(m_checkpointMutex);
    while (!m_closing) {
        // The wait has no condition: an early wake only brings an early checkpoint, and a wake for
        // closing allows one last pass before the loop tests the flag.
        m_checkpointWake.wait_for(lock, kCheckpointInterval);
        // Released while copying, so the destructor can set the flag without waiting for the disk.
        lock.unlock();
        // passive: never waits for the server's writes, never holds them up
        sqlite3_wal_checkpoint_v2(own, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
    lock.unlock();
    sqlite3_close(own);
}

bool Database::run(const char* sql) {
    int result = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK && m_db != nullptr)
        noteFailure(sqlite3_extended_errcode(m_db));
    return result == SQLITE_OK;
}

Database::Health Database::check(std::string& error) {
    sqlite3_stmt* s = nullptr;
    std::string verdict;
    int result = sqlite3_prepare_v2(m_db, "PRAGMA quick_check", -1, &s, nullptr);
    if (result == SQLITE_OK) {
        // the first row is "ok" or the first of the faults found
        result = sqlite3_step(s);
        if (result == SQLITE_ROW)
            verdict = column(s, 0);
    }
    sqlite3_finalize(s);
    for (char& c : verdict)
        if (c == '\n')
            c = ' ';
    if (verdict != "ok") {
        error = m_path + " is damaged (" +
                (verdict.empty() ? std::string(sqlite3_errstr(result)) : verdict) +
                "); restore a backup or move it away";
        return Health::Damaged;
    }
    // a file opened read-only, or log files that belong to someone else,
    // show only when something is written
    bool writable = m_path == kInMemory || sqlite3_db_readonly(m_db, "main") == 0;
    writable = writable && begin() && setMeta("write check", std::to_string(::getpid()));
    writable = commit() && writable;
    if (!writable) {
        error = m_path + " is not writable by this user (uid " + std::to_string(::getuid()) +
                "): " + m_lastError +
                "; give the file and its folder to the user the server runs as";
        return Health::NotWritable;
    }
    return Health::Ok;
}

void Database::capSize() {
    run("PRAGMA max_page_count = 1");  // SQLite keeps it at the current size
}

sqlite3_stmt* Database::prepared(const char* sql) {
    for (auto& [known, statement] : m_statements)
        if (known == sql)
            return statement;
    sqlite3_stmt* statement = nullptr;
    if (m_db == nullptr)
        return nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        noteFailure(sqlite3_extended_errcode(m_db));
        return nullptr;
    }
    m_statements.push_back({sql, statement});
    return statement;
}

bool Database::begin() {
    m_batchFailed = false;
    return run("BEGIN");
}

bool Database::commit() {
    bool ok = !m_batchFailed && run("COMMIT");
    // a failed statement may have ended the transaction already; what is
    // left of it must not be committed by the next one
    if (!ok && sqlite3_get_autocommit(m_db) == 0)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_batchFailed = false;
    return ok;
}

// The row with the same uin is replaced as a whole, so every column has to be bound, changed or
// not.
bool Database::putAccount(const StoredAccount& account) {
    sqlite3_stmt* s = prepared(
        "INSERT OR REPLACE INTO accounts(uin, hash, nick, first, last, email, authorize)"
        " VALUES(?, ?, ?, ?, ?, ?, ?)");
    if (s == nullptr)
        return false;
    sqlite3_bind_int64(s, 1, account.uin);
    bindText(s, 2, account.passwordHash);
    bindText(s, 3, account.nick);
    bindText(s, 4, account.firstName);
    bindText(s, 5, account.lastName);
    bindText(s, 6, account.email);
    sqlite3_bind_int(s, 7, account.authorize ? 1 : 0);
    return finish(s);
}

bool Database::removeAccount(uint32_t uin) {
    sqlite3_stmt* s = prepared("DELETE FROM accounts WHERE uin = ?");
    if (s == nullptr)
        return false;
    sqlite3_bind_int64(s, 1, uin);
    // False also when no such account existed. The change count belongs to the last completed
    // write, so it is read only after finish succeeded.
    return finish(s) && sqlite3_changes(m_db) > 0;
}

std::vector<StoredAccount> Database::accounts() {
    std::vector<StoredAccount> list;
    sqlite3_stmt* s = prepared(
        "SELECT uin, hash, nick, first, last, email, authorize FROM accounts ORDER BY uin");
    if (s == nullptr)
        return list;
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(s)) == SQLITE_ROW) {
        StoredAccount account;
        account.uin = static_cast<uint32_t>(sqlite3_column_int64(s, 0));
        account.passwordHash = column(s, 1);
        account.nick = column(s, 2);
        account.firstName = column(s, 3);
        account.lastName = column(s, 4);
        account.email = column(s, 5);
        account.authorize = sqlite3_column_int(s, 6) != 0;
        list.push_back(std::move(account));
    }
    if (result != SQLITE_DONE)
        noteFailure(result);
    sqlite3_reset(s);
    return list;
}

int64_t Database::addMessage(const StoredMessage& message) {
    if (m_batchFailed)
        return 0;  // the batch is rolled back: its acknowledgements must not leave
    sqlite3_stmt* s =
        prepared("INSERT INTO messages(recipient, sender, type, body, sent) VALUES(?, ?, ?, ?, ?)");
    if (s == nullptr)
        return 0;
    sqlite3_bind_int64(s, 1, message.to);
    sqlite3_bind_int64(s, 2, message.from);
    sqlite3_bind_int(s, 3, message.type);
    sqlite3_bind_blob(s, 4, message.text.data(), static_cast<int>(message.text.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 5, message.sent);
    return finish(s) ? sqlite3_last_insert_rowid(m_db) : 0;
}

// Unlike removeAccount, this is true even when no row had the id.
bool Database::removeMessage(int64_t id) {
    sqlite3_stmt* s = prepared("DELETE FROM messages WHERE id = ?");
    if (s == nullptr)
        return false;
    sqlite3_bind_int64(s, 1, id);
    return finish(s);
}

std::vector<StoredMessage> Database::messagesFor(uint32_t uin) {
    std::vector<StoredMessage> list;
    sqlite3_stmt* s = prepared(
        "SELECT id, sender, type, body, sent FROM messages WHERE recipient = ? ORDER BY id");
    if (s == nullptr)
        return list;
    sqlite3_bind_int64(s, 1, uin);
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(s)) == SQLITE_ROW) {
        StoredMessage message;
        message.id = sqlite3_column_int64(s, 0);
        message.to = uin;
        message.from = static_cast<uint32_t>(sqlite3_column_int64(s, 1));
        message.type = static_cast<uint16_t>(sqlite3_column_int(s, 2));
        message.text = column(s, 3);
        message.sent = static_cast<std::time_t>(sqlite3_column_int64(s, 4));
        list.push_back(std::move(message));
    }
    if (result != SQLITE_DONE)
        noteFailure(result);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return list;
}

// A recipient without messages has no entry, not an entry of 0.
std::vector<std::pair<uint32_t, int>> Database::messageCounts() {
    std::vector<std::pair<uint32_t, int>> counts;
    sqlite3_stmt* s = prepared("SELECT recipient, COUNT(*) FROM messages GROUP BY recipient");
    if (s == nullptr)
        return counts;
    while (sqlite3_step(s) == SQLITE_ROW)
        counts.push_back(
            {static_cast<uint32_t>(sqlite3_column_int64(s, 0)), sqlite3_column_int(s, 1)});
    sqlite3_reset(s);
    return counts;
}

int64_t Database::oldestMessage(uint32_t uin) {
    sqlite3_stmt* s = prepared("SELECT id FROM messages WHERE recipient = ? ORDER BY id LIMIT 1");
    if (s == nullptr)
        return 0;
    sqlite3_bind_int64(s, 1, uin);
    // The column has to be read before the reset, which ends the row.
    int64_t id = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return id;
}

// The limit itself is kept: with before = 1000, a message sent at 999 goes and one sent at 1000
// stays.
int Database::expireMessages(std::time_t before) {
    sqlite3_stmt* s = prepared("DELETE FROM messages WHERE sent < ?");
    if (s == nullptr)
        return 0;
    sqlite3_bind_int64(s, 1, before);
    return finish(s) ? sqlite3_changes(m_db) : 0;
}

// uin is the primary key, so a second call replaces the entry and a user never has two.
bool Database::setOnline(const OnlineEntry& entry) {
    sqlite3_stmt* s =
        prepared("INSERT OR REPLACE INTO online(uin, address, since, status) VALUES(?, ?, ?, ?)");
    if (s == nullptr)
        return false;
    sqlite3_bind_int64(s, 1, entry.uin);
    bindText(s, 2, entry.address);
    sqlite3_bind_int64(s, 3, entry.since);
    sqlite3_bind_int64(s, 4, entry.status);
    return finish(s);
}

bool Database::setOffline(uint32_t uin) {
    sqlite3_stmt* s = prepared("DELETE FROM online WHERE uin = ?");
    if (s == nullptr)
        return false;
    sqlite3_bind_int64(s, 1, uin);
    return finish(s);
}

bool Database::clearOnline() {
    return run("DELETE FROM online");
}

std::vector<OnlineEntry> Database::online() {
    std::vector<OnlineEntry> list;
    sqlite3_stmt* s = prepared("SELECT uin, address, since, status FROM online ORDER BY uin");
    if (s == nullptr)
        return list;
    while (sqlite3_step(s) == SQLITE_ROW) {
        OnlineEntry entry;
        entry.uin = static_cast<uint32_t>(sqlite3_column_int64(s, 0));
        entry.address = column(s, 1);
        entry.since = static_cast<std::time_t>(sqlite3_column_int64(s, 2));
        entry.status = static_cast<int32_t>(sqlite3_column_int64(s, 3));
        list.push_back(std::move(entry));
    }
    sqlite3_reset(s);
    return list;
}

// A missing key and a stored empty value look the same to the caller: both give an empty string.
std::string Database::meta(const std::string& key) {
    sqlite3_stmt* s = prepared("SELECT value FROM meta WHERE key = ?");
    if (s == nullptr)
        return {};
    bindText(s, 1, key);
    std::string value = sqlite3_step(s) == SQLITE_ROW ? column(s, 0) : std::string();
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return value;
}

bool Database::setMeta(const std::string& key, const std::string& value) {
    sqlite3_stmt* s = prepared("INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)");
    if (s == nullptr)
        return false;
    bindText(s, 1, key);
    bindText(s, 2, value);
    return finish(s);
}

bool Database::backupTo(const std::string& path, std::string& error) {
    sqlite3* target = nullptr;
    if (sqlite3_open(path.c_str(), &target) != SQLITE_OK) {
        error = "cannot open " + path;
        sqlite3_close(target);
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", m_db, "main");
    bool ok = backup != nullptr;
    if (ok) {
        // one step copies one snapshot: a server writing meanwhile (WAL) never
        // forces the copy to start over
        int step = SQLITE_OK;
        // -1 asks for all remaining pages in one call. Busy or locked is retried every 10 ms
        // without a limit; any other result ends the loop, and only SQLITE_DONE counts as success.
        while ((step = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || step == SQLITE_LOCKED)
            sqlite3_sleep(10);
        ok = step == SQLITE_DONE;
        // Has to come before the target is closed, since the backup still holds that connection.
        // Backup errors are recorded on the target, which is why the message is read from there.
        sqlite3_backup_finish(backup);
    }
    if (!ok)
        error = std::string("backup failed: ") + sqlite3_errmsg(target);
    sqlite3_close(target);
    return ok;
}

}  // namespace telvo::server
