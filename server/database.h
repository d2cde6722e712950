// The server's durable store: accounts, messages waiting for their receiver
// and who is online, in one SQLite file (or in memory).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace telvo::server {

struct StoredAccount {
    uint32_t uin = 0;
    std::string passwordHash;
    std::string nick;
    std::string firstName;
    std::string lastName;
    std::string email;
    bool authorize = false;
};

struct StoredMessage {
    int64_t id = 0;
    uint32_t to = 0;
    uint32_t from = 0;
    uint16_t type = 0;
    std::string text;  // without its zero
    std::time_t sent = 0;
};

struct OnlineEntry {
    uint32_t uin = 0;
    std::string address;
    std::time_t since = 0;
    int32_t status = 0;
};

class Database {
  public:
    static constexpr const char* kInMemory = ":memory:";

    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Creates the file (mode 0600) and the tables when missing; false with a reason.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return m_db != nullptr; }

    // At start: an intact file that this user can write.
    enum class Health { Ok, Damaged, NotWritable };
    Health check(std::string& error);
    // Set once a statement met a damaged page.
    bool damaged() const { return m_damaged; }
    // The last failure's reason.
    const std::string& lastError() const { return m_lastError; }
    // The file may not grow any more, as on a full disk (for tests).
    void capSize();

    // Moves the log into the file from a thread of its own: the copy ends in
    // a sync that would otherwise stall the packets of the moment.
    void checkpointInBackground();

    // Groups the writes of one batch of datagrams into one commit. After a
    // failed write the batch stores nothing more and commit rolls it back.
    bool begin();
    bool commit();

    bool putAccount(const StoredAccount& account);
    bool removeAccount(uint32_t uin);
    std::vector<StoredAccount> accounts();

    // The new message's id, 0 on failure.
    int64_t addMessage(const StoredMessage& message);
    bool removeMessage(int64_t id);
    std::vector<StoredMessage> messagesFor(uint32_t uin);
    // How many wait for each receiver.
    std::vector<std::pair<uint32_t, int>> messageCounts();
    // The oldest of uin's messages, 0 when none.
    int64_t oldestMessage(uint32_t uin);
    // Messages sent before the limit go; the number removed.
    int expireMessages(std::time_t before);

    bool setOnline(const OnlineEntry& entry);
    bool setOffline(uint32_t uin);
    bool clearOnline();
    std::vector<OnlineEntry> online();

    std::string meta(const std::string& key);
    bool setMeta(const std::string& key, const std::string& value);

    // A consistent copy through SQLite's backup interface.
    bool backupTo(const std::string& path, std::string& error);

  private:
    sqlite3_stmt* prepared(const char* sql);
    bool run(const char* sql);
    bool finish(sqlite3_stmt* statement);
    void noteFailure(int result);

    void checkpoints();

    sqlite3* m_db = nullptr;
    std::string m_path;
    std::thread m_checkpointer;
    std::mutex m_checkpointMutex;
    std::condition_variable m_checkpointWake;
    bool m_closing = false;
    bool m_batchFailed = false;
    bool m_damaged = false;
    std::string m_lastError;
    std::vector<std::pair<const char*, sqlite3_stmt*>> m_statements;
};

}  // namespace telvo::server
