// Accounts of the local server: UIN, password, details; optionally kept in a file.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace telvo::server {

struct Account {
    uint32_t uin = 0;
    std::string password;
    std::string nick;
    std::string firstName;
    std::string lastName;
    std::string email;
    bool authorize = false;  // needs authorization to be added
    bool echo = false;       // always online, answers every message with its text
};

class Accounts {
  public:
    // Lines "UIN:PASSWORD[:NICK[:FIRST[:LAST[:EMAIL[:AUTH]]]]]"; false when unreadable.
    bool load(const std::string& path);
    // Writes the file again when one was loaded (details changed).
    bool save();
    // "UIN:PASSWORD[:NICK]" from the command line.
    bool addSpec(const std::string& spec);
    void add(const Account& account);
    void addDemo();

    std::optional<Account> find(uint32_t uin) const;
    bool update(const Account& account);
    std::vector<Account> all() const;
    // The file given to load, empty when there is none.
    std::string path() const;

  private:
    mutable std::mutex m_mutex;
    std::map<uint32_t, Account> m_accounts;
    std::string m_path;
};

// A colon-separated field list; empty fields kept.
std::vector<std::string> splitFields(const std::string& line);

}  // namespace telvo::server
