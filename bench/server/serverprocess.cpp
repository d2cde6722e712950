#include "bench/server/serverprocess.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include "server/database.h"
#include "server/passwordhash.h"

namespace telvo::bench {

namespace {

// The server program is expected in the same directory as the running benchmark, whatever the
// working directory is.
std::string serverBinary() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path() / "telvo-server").string();
}

}  // namespace

ServerProcess::ServerProcess(const std::string& folder, uint32_t first, int count) {
    std::string path = folder + "/load.db";
    {
        server::Database database;
        std::string error;
        if (!database.open(path, error)) {
            std::fprintf(stderr, "bench_server: %s\n", error.c_str());
            return;
        }
        // one salted hash for all: the generator measures serving, not hashing
        server::StoredAccount account;
        account.passwordHash = server::hashPassword(kLoadPassword, server::kTransientHashCost);
        database.begin();
        for (int i = 0; i < count; ++i) {
            account.uin = first + static_cast<uint32_t>(i);
            account.nick = "load" + std::to_string(account.uin);
            database.putAccount(account);
        }
        database.commit();
    }
    int out[2];
    if (::pipe(out) != 0)
        return;
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        std::string binary = serverBinary();
        ::execl(binary.c_str(), binary.c_str(), "--port", "0", "--db", path.c_str(),
                "--idle-seconds", "600", "--source-rate", "0", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::FILE* in = ::fdopen(out[0], "r");
    char line[128] = {};
    // "listening 127.0.0.1:PORT"
    if (in != nullptr && std::fgets(line, sizeof line, in) != nullptr) {
        const char* colon = std::strrchr(line, ':');
        if (colon != nullptr)
            m_port = static_cast<uint16_t>(std::atoi(colon + 1));
    }
    if (in != nullptr)
        std::fclose(in);
}

ServerProcess::~ServerProcess() {
    // Without this check, kill() with 0 or -1 would signal a whole group of processes instead of
    // one child.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    // Waiting reaps the child and ensures it has exited before the caller removes its folder.
    int status = 0;
    ::waitpid(m_pid, &status, 0);
}

long ServerProcess::statusField(const char* name) const {
    std::ifstream in("/proc/" + std::to_string(m_pid) + "/status");
    std::string key;
    long value = 0;
    while (in >> key) {
        // The name includes the colon, as the first word of its line: "VmRSS: 5120 kB" gives 5120.
        // Other lines are skipped whole, and a missing field gives 0.
        if (key == name) {
            in >> value;
            return value;
        }
        std::getline(in, key);
    }
    return 0;
}

long ServerProcess::residentKb() const {
    return statusField("VmRSS:");
}
// This is the highest resident size the process has reached so far, so it never falls during a
// run.
long ServerProcess::peakKb() const {
    return statusField("VmHWM:");
}

}  // namespace telvo::bench
