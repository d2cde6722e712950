#include "server/accounts.h"

#include <cstdlib>
#include <fstream>

#include <sys/stat.h>

namespace telvo::server {

namespace {

std::optional<Account> parse(const std::string& line) {
    std::vector<std::string> fields = splitFields(line);
    if (fields.size() < 2 || fields[0].empty())
        return std::nullopt;
    char* end = nullptr;
    unsigned long uin = std::strtoul(fields[0].c_str(), &end, 10);
    if (end == nullptr || *end != 0 || uin == 0 || uin > 0xFFFFFFFFul)
        return std::nullopt;
    Account account;
    account.uin = static_cast<uint32_t>(uin);
    account.password = fields[1];
    account.nick = fields.size() > 2 ? fields[2] : std::to_string(uin);
    if (fields.size() > 3)
        account.firstName = fields[3];
    if (fields.size() > 4)
        account.lastName = fields[4];
    if (fields.size() > 5)
        account.email = fields[5];
    if (fields.size() > 6)
        account.authorize = fields[6] == "1";
    return account;
}

}  // namespace

std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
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

bool Accounts::load(const std::string& path) {
    std::ifstream in(path);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_path = path;
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (std::optional<Account> account = parse(line))
            m_accounts[account->uin] = *account;
    }
    return true;
}

bool Accounts::save() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_path.empty())
        return true;
    std::string temporary = m_path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out)
            return false;
        for (const auto& [uin, account] : m_accounts) {
            if (account.echo)
                continue;
            out << uin << ':' << account.password << ':' << account.nick << ':' << account.firstName
                << ':' << account.lastName << ':' << account.email << ':'
                << (account.authorize ? 1 : 0) << '\n';
        }
        if (!out.flush())
            return false;
    }
    ::chmod(temporary.c_str(), 0600);
    return std::rename(temporary.c_str(), m_path.c_str()) == 0;
}

bool Accounts::addSpec(const std::string& spec) {
    std::optional<Account> account = parse(spec);
    if (!account)
        return false;
    add(*account);
    return true;
}

void Accounts::add(const Account& account) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accounts[account.uin] = account;
}

void Accounts::addDemo() {
    add({1001, "demo1", "Alice", "Alice", "Demo", "alice@example.org", false, false});
    add({1002, "demo2", "Bob", "Bob", "Demo", "bob@example.org", false, false});
    add({1000, "", "Echo", "Echo", "Service", "echo@example.org", false, true});
}

std::optional<Account> Accounts::find(uint32_t uin) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_accounts.find(uin);
    if (found == m_accounts.end())
        return std::nullopt;
    return found->second;
}

bool Accounts::update(const Account& account) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_accounts.find(account.uin);
        if (found == m_accounts.end())
            return false;
        found->second = account;
    }
    return save();
}

std::vector<Account> Accounts::all() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Account> list;
    for (const auto& entry : m_accounts) list.push_back(entry.second);
    return list;
}

std::string Accounts::path() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_path;
}

}  // namespace telvo::server
