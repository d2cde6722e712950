/*
 * Declares a profile store that keeps values under an application and a key in an SQLite database,
 * behind the ProfileStore interface. The constructor is private, so other code obtains a store
 * through open(), which returns it or hands back an error text.
 */
#pragma once

#include <mutex>
#include <string>

#include <sqlite3.h>

#include "platform/profile/profilestore.h"

namespace telvo::platform {

// One SQLite connection per open profile. The connection is shared by every
// thread of the process, so each call holds m_mutex while it uses the
// prepared statements.
class SqliteProfileStore final : public ProfileStore {
  public:
    ~SqliteProfileStore() override;

    static std::unique_ptr<SqliteProfileStore> open(const std::string& path, int busyTimeoutMs,
                                                    std::string* error);

    std::optional<std::string> read(const std::string& application,
                                    const std::string& key) override;
    std::optional<size_t> size(const std::string& application, const std::string& key) override;
    bool write(const std::string& application, const std::string& key, const void* data,
               size_t length) override;
    bool deleteKey(const std::string& application, const std::string& key) override;
    bool deleteApplication(const std::string& application) override;
    std::vector<std::string> applications() override;
    std::vector<std::string> keys(const std::string& application) override;
    const std::string& path() const override { return m_path; }

  private:
    // Each value doubles as an index into m_statements. kCount has to stay last, because it sizes
    // that array; a new statement goes before it.
    enum Statement { kRead, kSize, kWrite, kDeleteKey, kDeleteApp, kApps, kKeys, kCount };

    // Stores the path and connection, nothing more: the statement pointers are still null until
    // prepare() has run.
    SqliteProfileStore(std::string path, sqlite3* db) : m_path(std::move(path)), m_db(db) {}
    bool prepare(std::string* error);
    sqlite3_stmt* statement(Statement which);
    bool runChange(Statement which, const std::string& application, const std::string* key);
    std::vector<std::string> column(Statement which, const std::string* application);

    std::string m_path;
    sqlite3* m_db = nullptr;
    // Starts as all null pointers. These must be finalized before sqlite3_close(), which refuses
    // to close a connection with outstanding statements.
    sqlite3_stmt* m_statements[kCount] = {};
    std::mutex m_mutex;
};

}  // namespace telvo::platform
