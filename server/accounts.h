// Accounts of the local server: UIN, password hash, details; kept in the
// database when one is attached, else only in memory.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace telvo::server {

class Database;

struct Account {
    uint32_t uin = 0;
    std::string passwordHash;
    std::string nick;
    std::string firstName;
    std::string lastName;
    std::string email;
    bool authorize = false;  // needs authorization to be added
    bool echo = false;       // always online, answers every message with its text
    bool stored = true;      // false: from the command line, never written
};

class Accounts {
  public:
    // Reads the accounts the database holds; later changes are written to it.
    void attach(Database* database);
    // Lines "UIN:PASSWORD[:NICK[:FIRST[:LAST[:EMAIL[:AUTH]]]]]"; false when unreadable.
    // The passwords are hashed on the way in.
    bool load(const std::string& path);
    // "UIN:PASSWORD[:NICK]" from the command line, for this run only.
    bool addSpec(const std::string& spec);
    // Hashes the password; stored accounts go to the database too.
    bool add(Account account, const std::string& password);
    void addDemo();
    bool remove(uint32_t uin);

    std::optional<Account> find(uint32_t uin) const;
    bool update(const Account& account);
    std::vector<Account> all() const;
    // The file given to load, empty when there is none.
    std::string path() const;

  private:
    bool write(const Account& account);

    mutable std::mutex m_mutex;
    std::unordered_map<uint32_t, Account> m_accounts;
    std::string m_path;
    Database* m_database = nullptr;
};

// A colon-separated field list; empty fields kept.
std::vector<std::string> splitFields(const std::string& line);

}  // namespace telvo::server
