#include "server/store.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <sys/stat.h>
#include <unistd.h>

#include "server/exitstatus.h"
#include "server/legacymessages.h"

namespace telvo::server {

namespace {

constexpr const char* kImportedKey = "imported accounts file";
constexpr const char* kImportedMessagesKey = "imported messages file";
constexpr const char* kPidKey = "server pid";
constexpr const char* kStoreFailuresKey = "store failures";

// Account commands run as root on the service's database: the files stay the
// owner's (a root-owned database would make the service fail), a new one gets
// the owner of its folder.
class KeepOwner {
  public:
    explicit KeepOwner(const std::string& path) : m_path(path) {
        if (::geteuid() != 0)
            return;
        struct stat info {};
        std::string folder = path.find('/') == std::string::npos
                                 ? std::string(".")
                                 : path.substr(0, path.rfind('/') + 1);
        if (::stat(path.c_str(), &info) == 0 || ::stat(folder.c_str(), &info) == 0) {
            m_uid = info.st_uid;
            m_gid = info.st_gid;
            m_active = m_uid != 0;
        }
    }
    ~KeepOwner() {
        if (!m_active)
            return;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            std::string file = m_path + suffix;
            if (::chown(file.c_str(), m_uid, m_gid) != 0 && errno != ENOENT)
                std::fprintf(stderr, "telvo-server: cannot give %s back to uid %u\n", file.c_str(),
                             static_cast<unsigned>(m_uid));
        }
    }
    KeepOwner(const KeepOwner&) = delete;
    KeepOwner& operator=(const KeepOwner&) = delete;

  private:
    std::string m_path;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    bool m_active = false;
};

// Zero is refused, as is anything above 32 bits: 4294967295 passes, 4294967296 does not. Trailing
// text, as in 12a, leaves end short of the terminator and fails.
bool parseUin(const std::string& text, uint32_t& uin) {
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end != 0 || value == 0 || value > 0xFFFFFFFFul)
        return false;
    uin = static_cast<uint32_t>(value);
    return true;
}

// One line, like telvo-ini password: the line end is not part of it.
bool readPassword(std::FILE* in, std::string& password) {
    char line[256];
    if (std::fgets(line, sizeof line, in) == nullptr)
        return false;
    password = line;
    // Strips both characters of a CR LF ending. A line with nothing else on it then counts as no
    // password.
    while (!password.empty() && (password.back() == '\n' || password.back() == '\r'))
        password.pop_back();
    return !password.empty();
}

// Signal 0 delivers nothing and only tests whether the process exists; EPERM means it does, but
// belongs to another user. Text without a number becomes 0 and is stopped by the first test, as
// kill would take 0 for the caller's own process group.
bool serverRunning(Database& database) {
    long pid = std::atol(database.meta(kPidKey).c_str());
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

}  // namespace

bool openStore(const ServerOptions& options, Database& database, Accounts& accounts,
               std::string& error, bool* databaseUnusable) {
    if (databaseUnusable != nullptr)
        *databaseUnusable = true;
    if (!database.open(databasePath(options), error) ||
        database.check(error) != Database::Health::Ok)
        return false;
    if (databaseUnusable != nullptr)
        *databaseUnusable = false;
    accounts.attach(&database);
    if (!options.accountsFile.empty() && database.meta(kImportedKey) != options.accountsFile) {
        if (accounts.load(options.accountsFile)) {
            database.setMeta(kImportedKey, options.accountsFile);
            std::fprintf(stderr,
                         "telvo-server: accounts of %s imported, their passwords hashed in %s;"
                         " the text file is not read again and can be removed\n",
                         options.accountsFile.c_str(), databasePath(options).c_str());
        } else
            std::fprintf(stderr, "telvo-server: %s not found, starting without it\n",
                         options.accountsFile.c_str());
    }
    std::string legacyMessages = options.accountsFile + ".messages";
    if (!options.accountsFile.empty() && database.meta(kImportedMessagesKey) != legacyMessages &&
        importLegacyMessages(legacyMessages, database) >= 0)
        database.setMeta(kImportedMessagesKey, legacyMessages);
    if (options.demo)
        accounts.addDemo();
    for (const std::string& spec : options.accounts) {
        if (!accounts.addSpec(spec)) {
            error = "bad account " + spec;
            return false;
        }
    }
    return true;
}

int runCommand(const ServerOptions& options, std::FILE* in, std::FILE* out, std::FILE* errors) {
    const std::vector<std::string>& words = options.command;
    std::string path = databasePath(options);
    if (path == Database::kInMemory) {
        std::fprintf(errors, "telvo-server: %s needs --db FILE\n", words[0].c_str());
        return kExitUsage;
    }
    KeepOwner owner(path);  // outlives the database: its files are closed first
    Database database;
    std::string error;
    if (!database.open(path, error)) {
        std::fprintf(errors, "telvo-server: %s\n", error.c_str());
        return kExitDatabaseUnusable;
    }
    Accounts accounts;
    accounts.attach(&database);
    auto wantUin = [&](size_t index, uint32_t& uin) {
        if (words.size() > index && parseUin(words[index], uin))
            return true;
        std::fprintf(errors, "telvo-server: %s needs a UIN\n", words[0].c_str());
        return false;
    };
    uint32_t uin = 0;
    if (words[0] == "account" && words.size() >= 2) {
        const std::string& action = words[1];
        if (action == "list" && words.size() == 2) {
            for (const Account& account : accounts.all())
                std::fprintf(out, "%u %s\n", account.uin, account.nick.c_str());
            return 0;
        }
        if (action == "remove" && words.size() == 3) {
            if (!wantUin(2, uin))
                return 2;
            if (accounts.remove(uin))
                return 0;
            std::fprintf(errors, "telvo-server: no account %u\n", uin);
            return 1;
        }
        if ((action == "add" && words.size() == 4) || (action == "password" && words.size() == 3)) {
            if (!wantUin(2, uin))
                return 2;
            std::optional<Account> known = accounts.find(uin);
            if (action == "add" && known) {
                std::fprintf(errors, "telvo-server: account %u exists\n", uin);
                return 1;
            }
            if (action == "password" && !known) {
                std::fprintf(errors, "telvo-server: no account %u\n", uin);
                return 1;
            }
            std::string password;
            if (!readPassword(in, password)) {
                std::fprintf(errors, "telvo-server: no password on standard input\n");
                return 1;
            }
            Account account = known ? *known : Account{};
            account.uin = uin;
            if (action == "add")
                account.nick = words[3];
            bool ok = accounts.add(account, password);
            password.assign(password.size(), '\0');
            return ok ? 0 : 1;
        }
    } else if (words[0] == "status" && words.size() == 1) {
        if (!serverRunning(database)) {
            std::fprintf(out, "server not running\n");
            return 0;
        }
        for (const OnlineEntry& entry : database.online()) {
            std::tm local{};
            localtime_r(&entry.since, &local);
            char since[32];
            std::strftime(since, sizeof since, "%Y-%m-%d %H:%M:%S", &local);
            std::fprintf(out, "%u %s since %s status %d\n", entry.uin, entry.address.c_str(), since,
                         entry.status);
        }
        std::string failures = database.meta(kStoreFailuresKey);
        std::fprintf(out, "store failures since start: %s\n",
                     failures.empty() ? "0" : failures.c_str());
        return 0;
    } else if (words[0] == "backup" && words.size() == 2) {
        if (database.backupTo(words[1], error))
            return 0;
        std::fprintf(errors, "telvo-server: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(errors, "telvo-server: unknown command\n%s", usage().c_str());
    return 2;
}

void markRunning(Database& database) {
    database.setMeta(kPidKey, std::to_string(::getpid()));
    database.setMeta(kStoreFailuresKey, "0");
}

void recordStoreFailures(Database& database, long failures) {
    database.setMeta(kStoreFailuresKey, std::to_string(failures));
}

}  // namespace telvo::server
