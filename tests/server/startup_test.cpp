// telvo-server as the administrator meets it: what it refuses to start on
// (and with which exit status), the modes of the files it makes, and account
// commands run as root on the service's database.
#include <csignal>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "serverfixture.h"
#include "support/tempfolder.h"
#include "support/wait.h"
#include "tests/e2e/processes.h"

namespace telvo::test {
namespace {

constexpr uid_t kNobody = 65534;

int mode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

uid_t owner(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

// telvo-server with arguments, as uid when given (the test runs as root);
// its exit status and standard error. A server that starts is stopped.
std::pair<int, std::string> serve(const std::vector<std::string>& arguments,
                                  const std::string& folder, uid_t uid = 0) {
    std::string errors = folder + "/stderr";
    std::string output = folder + "/stdout";
    std::vector<std::string> all{e2e::binary("telvo-server"), "--port", "0"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    pid_t pid = ::fork();
    if (pid == 0) {
        int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ::dup2(err, 2);
        ::dup2(out, 1);
        if (uid != 0 && (::setgid(uid) != 0 || ::setuid(uid) != 0))
            ::_exit(120);
        std::vector<char*> argv;
        for (std::string& argument : all) argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(121);
    }
    // one that comes up is stopped: its exit status then says 0
    int status = -1000;
    support::waitUntil([&] {
        int raw = 0;
        if (::waitpid(pid, &raw, WNOHANG) == pid) {
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -100 - WTERMSIG(raw);
            return true;
        }
        return e2e::readFile(output).find("listening") != std::string::npos;
    });
    if (status == -1000) {
        ::kill(pid, SIGTERM);
        status = e2e::waitExit(pid);
    }
    return {status, e2e::readFile(errors)};
}

// A database with one account, its log folded into the file.
void makeDatabase(const std::string& path) {
    server::ServerOptions options;
    options.database = path;
    options.command = {"account", "add", "5001", "Zed"};
    std::FILE* in = std::tmpfile();
    std::fputs("secret\n", in);
    std::rewind(in);
    ASSERT_EQ(server::runCommand(options, in, stdout, stderr), 0);
    std::fclose(in);
}

TEST(ServerStartup, RefusesWhatItCannotServeWithItsOwnExitStatus) {
    support::TempFolder folder("telvo-server-start");
    ::chmod(folder.path().c_str(), 0755);  // the unprivileged user may look in
    std::string damaged = folder.file("damaged.db");
    makeDatabase(damaged);
    {
        // one page of the accounts overwritten
        int fd = ::open(damaged.c_str(), O_WRONLY);
        std::string junk(4096, '\x5A');
        ASSERT_EQ(::pwrite(fd, junk.data(), junk.size(), 4096), 4096);
        ::close(fd);
    }
    std::string readOnly = folder.file("readonly.db");
    makeDatabase(readOnly);
    bool root = ::geteuid() == 0;
    uid_t user = root ? kNobody : 0;
    // as made by root with a umask of 022, or read-only for this user
    ::chmod(readOnly.c_str(), root ? 0644 : 0444);
    struct Row {
        const char* what;
        std::vector<std::string> arguments;
        int status;
        const char* says;
    };
    const Row rows[] = {
        {"a damaged database", {"--db", damaged}, 3, "is damaged"},
        {"a database this user cannot write", {"--db", readOnly}, 3, "not writable by this user"},
        {"a log file that cannot be opened",
         {"--demo", "--log-file", folder.file("missing/server.log")},
         4,
         "cannot open the log file"},
        {"wrong usage", {"--quota", "0"}, 2, "--quota"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto [status, errors] =
            serve(row.arguments, folder.path(), row.arguments[1] == readOnly ? user : 0);
        EXPECT_EQ(status, row.status) << errors;
        EXPECT_NE(errors.find(row.says), std::string::npos) << errors;
    }
    ::chmod(readOnly.c_str(), 0644);
}

TEST(ServerStartup, DatabaseAndLogFilesArePrivateWhateverTheUmask) {
    support::TempFolder folder("telvo-server-modes");
    std::string db = folder.file("lan.db");
    std::string log = folder.file("server.log");
    mode_t before = ::umask(022);
    e2e::DemoServer server(folder.path(), {"--db", db, "--log-file", log});
    ::umask(before);
    int port = server.port();
    ASSERT_GT(port, 0) << server.log();
    // a stored message for Bob brings the write-ahead log and its index
    RawClient alice(static_cast<uint16_t>(port), 1001, 1);
    alice.logon("demo1");
    ASSERT_TRUE(alice.expect(90));
    std::vector<uint8_t> p;
    v5::Writer(p).u32(1002).u16(1).string("for later");
    alice.send(270, p);
    ASSERT_TRUE(alice.acknowledged(alice.lastSequence(), support::kLongWait));
    for (const std::string& file : {db, db + "-wal", db + "-shm", log}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(mode(file), 0600);
    }
    EXPECT_EQ(server.stop(), 0);
}

TEST(ServerStartup, AccountCommandsAsRootLeaveTheDatabaseToItsOwner) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root";
    support::TempFolder folder("telvo-server-owner");
    std::string service = folder.file("service");
    ASSERT_EQ(::mkdir(service.c_str(), 0750), 0);
    ASSERT_EQ(::chown(service.c_str(), kNobody, kNobody), 0);
    std::string db = service + "/telvo-server.db";
    makeDatabase(db);  // a new database, made by root
    for (const std::string& file : {db, db + "-wal", db + "-shm"}) {
        if (::access(file.c_str(), F_OK) == 0) {
            EXPECT_EQ(owner(file), kNobody) << file;
        }
    }
    ::chmod(folder.path().c_str(), 0755);
    auto [status, errors] = serve({"--db", db}, folder.path(), kNobody);
    EXPECT_EQ(status, 0) << errors;  // started, then stopped by SIGTERM
}

}  // namespace
}  // namespace telvo::test
