/*
 * Keeps the server's accounts in memory, keyed by uin, with an optional database behind them.
 * Colon-separated lines from a file or a single spec go through parse() to add(), which hashes the
 * password, puts the account in the map and lets write() save it where that applies. One mutex
 * guards the map, the path and the database pointer; add() takes it itself, so its callers must
 * not hold it.
 */
#include "server/accounts.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "server/database.h"
#include "server/passwordhash.h"

namespace telvo::server {

namespace {

struct ParsedLine {
    Account account;
    std::string password;
};

std::optional<ParsedLine> parse(const std::string& line) {
    std::vector<std::string> fields = splitFields(line);
    if (fields.size() < 2 || fields[0].empty())
        return std::nullopt;
    char* end = nullptr;
    unsigned long uin = std::strtoul(fields[0].c_str(), &end, 10);
    // "12x" stops at the x and is refused, as are 0 and numbers above 4294967295.
    if (end == nullptr || *end != 0 || uin == 0 || uin > 0xFFFFFFFFul)
        return std::nullopt;
    ParsedLine parsed;
    Account& account = parsed.account;
    account.uin = static_cast<uint32_t>(uin);
    parsed.password = fields[1];
    // The number stands in only when the field is absent: 1001:pw gives the nick 1001, while
    // 1001:pw: gives an empty one.
    account.nick = fields.size() > 2 ? fields[2] : std::to_string(uin);
    if (fields.size() > 3)
        account.firstName = fields[3];
    if (fields.size() > 4)
        account.lastName = fields[4];
    if (fields.size() > 5)
        account.email = fields[5];
    if (fields.size() > 6)
        account.authorize = fields[6] == "1";
    return parsed;
}

StoredAccount toStored(const Account& account) {
    // Filled by position, so the order must match StoredAccount; echo and stored are not saved.
    return {account.uin,      account.passwordHash, account.nick,     account.firstName,
            account.lastName, account.email,        account.authorize};
}

}  // namespace

std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    // "a::b" gives three fields, the middle one empty, and an empty line gives one empty field.
    // There is no escape, so no field can hold a colon.
    size_t start = 0;
    for (;;) {
        size_t colon = line.find(':', start);
        fields.push_back(
            line.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            return fields;
        start = colon + 1;
    }
}

void Accounts::attach(Database* database) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_database = database;
    if (database == nullptr)
        return;
    for (const StoredAccount& stored : database->accounts()) {
        Account account;
        account.uin = stored.uin;
        account.passwordHash = stored.passwordHash;
        account.nick = stored.nick;
        account.firstName = stored.firstName;
        account.lastName = stored.lastName;
        account.email = stored.email;
        account.authorize = stored.authorize;
        // A row replaces an account already in memory under the same uin; accounts added before
        // are not written to the database here.
        m_accounts[account.uin] = account;
    }
}

bool Accounts::load(const std::string& path) {
    std::ifstream in(path);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_path = path;
    }
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // Lines that do not parse are skipped, so a true result says only that the file opened. A
        // later line with the same uin replaces the earlier account.
        if (std::optional<ParsedLine> parsed = parse(line))
            add(parsed->account, parsed->password);
    }
    return true;
}

bool Accounts::addSpec(const std::string& spec) {
    std::optional<ParsedLine> parsed = parse(spec);
    if (!parsed)
        return false;
    // Set before add(), which picks the hash cost by it and, through write(), keeps the account
    // out of the database.
    parsed->account.stored = false;
    return add(parsed->account, parsed->password);
}

bool Accounts::add(Account account, const std::string& password) {
    if (!account.echo) {
        account.passwordHash =
            hashPassword(password, account.stored ? kStoredHashCost : kTransientHashCost);
        if (account.passwordHash.empty())
            return false;
    }
    // Taken after the hashing, so lookups do not wait for it.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accounts[account.uin] = account;
    return write(account);
}

void Accounts::addDemo() {
    Account alice{1001, "", "Alice", "Alice", "Demo", "alice@example.org", false, false, false};
    Account bob{1002, "", "Bob", "Bob", "Demo", "bob@example.org", false, false, false};
    Account echo{1000, "", "Echo", "Echo", "Service", "echo@example.org", false, true, false};
    add(alice, "demo1");
    add(bob, "demo2");
    add(echo, "");
}

bool Accounts::remove(uint32_t uin) {
    std::lock_guard<std::mutex> lock(m_mutex);
    bool known = m_accounts.erase(uin) > 0;
    // The database call stands first in the expression: with known in front, the || would skip the
    // row whenever the account was in memory.
    if (m_database != nullptr)
        known = m_database->removeAccount(uin) || known;
    return known;
}

std::optional<Account> Accounts::find(uint32_t uin) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_accounts.find(uin);
    if (found == m_accounts.end())
        return std::nullopt;
    return found->second;
}

bool Accounts::update(const Account& account) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_accounts.find(account.uin);
    if (found == m_accounts.end())
        return false;
    // Replaces the whole record, hash included, so start from a copy got with find().
    found->second = account;
    return write(account);
}

bool Accounts::write(const Account& account) {
    // Called with the mutex held. Nothing to save counts as success.
    if (m_database == nullptr || !account.stored || account.echo)
        return true;
    return m_database->putAccount(toStored(account));
}

std::vector<Account> Accounts::all() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Account> list;
    for (const auto& entry : m_accounts) list.push_back(entry.second);
    std::sort(list.begin(), list.end(),
              [](const Account& a, const Account& b) { return a.uin < b.uin; });
    return list;
}

std::string Accounts::path() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_path;
}

}  // namespace telvo::server
