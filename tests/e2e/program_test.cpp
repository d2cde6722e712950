// The real program against the real server: two processes, driven from
// outside through telvo-ctl only.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

#include <sys/stat.h>

#include "support/tempfolder.h"
#include "support/wait.h"
#include "tests/e2e/processes.h"

namespace telvo::e2e {
namespace {

class ProgramAgainstServer : public ::testing::Test {
  protected:
    void SetUp() override {
        m_folder.usePrivateSessionFolders();  // inherited by telvo and telvo-ctl
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        m_server = std::make_unique<DemoServer>(m_folder.path());
        m_port = m_server->port();
        ASSERT_NE(m_port, 0) << "telvo-server did not start: " << m_server->log();
        ASSERT_EQ(writeDemoProfile(m_folder.path(), m_port), "");
    }
    void TearDown() override {
        if (m_client > 0 && waitExit(m_client, std::chrono::milliseconds(0)) == -1000) {
            ::kill(m_client, SIGKILL);
            waitExit(m_client);
        }
        if (m_server) {
            EXPECT_EQ(m_server->stop(), 0) << m_server->log();
        }
    }

    // telvo-ctl 1001 arguments: exit status and standard output.
    std::pair<int, std::string> ctl(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {binary("telvo-ctl"), "1001"});
        const std::string out = m_folder.file("ctl.out");
        int status = runProcess(arguments, {.input = {}, .output = out, .errors = errors()});
        return {status, readFile(out)};
    }
    std::string errors() const { return m_folder.file("client.err"); }

    support::TempFolder m_folder{"telvo-e2e"};
    std::unique_ptr<DemoServer> m_server;
    int m_port = 0;
    pid_t m_client = -1;
};

TEST_F(ProgramAgainstServer, LogsOnSeesEchoOnlineAndClosesCleanly) {
    m_client =
        spawnProcess({binary("telvo"), "-p", m_folder.path() + "/", "-u", "1001"},
                     {.input = {}, .output = m_folder.file("client.out"), .errors = errors()});
    ASSERT_GT(m_client, 0);

    // Logged on: the session answers, is not connecting any more and its mode is
    // online (status 0 in the low word; the high word carries flags).
    std::pair<int, std::string> session;
    bool loggedOn = support::waitUntil(
        [&] {
            session = ctl({"session"});
            if (session.first != 0 || session.second.rfind("connecting 0\nmode ", 0) != 0)
                return false;
            long long mode = std::atoll(session.second.c_str() + 18);
            return mode != -1 && (mode & 0xFFFF) == 0;
        },
        kProcessWait, std::chrono::milliseconds(50));
    ASSERT_TRUE(loggedOn) << "telvo-ctl session: " << session.first << " " << session.second
                          << "\nclient errors:\n"
                          << readFile(errors()) << "\nserver log:\n"
                          << m_server->log();

    // Echo (1000) is online: its status word is 0.
    std::pair<int, std::string> echo;
    ASSERT_TRUE(support::waitUntil(
        [&] {
            echo = ctl({"query-status", "1000"});
            return echo.first == 0 && echo.second == "0\n";
        },
        kProcessWait, std::chrono::milliseconds(50)))
        << "telvo-ctl query-status 1000: " << echo.first << " " << echo.second;
    // Bob has not logged on.
    std::pair<int, std::string> bob = ctl({"query-status", "1002"});
    EXPECT_EQ(bob.first, 0);
    EXPECT_EQ(bob.second, "-1\n");

    EXPECT_EQ(ctl({"close"}).first, 0);
    EXPECT_EQ(waitExit(m_client), 0) << readFile(errors());
    m_client = -1;
    // Nobody answers for 1001 any more.
    EXPECT_EQ(ctl({"session"}).first, 2);
}

TEST_F(ProgramAgainstServer, RefusedPasswordKeepsTheProgramAndItsChannelWaitingForTheUser) {
    // a stored password the server refuses
    const std::string secret = m_folder.file("wrong.txt");
    std::ofstream(secret) << "wrong\n";
    ASSERT_EQ(runProcess({binary("telvo-ini"), "--profile", m_folder.file("Telvo.INI"), "password",
                          "1001"},
                         {.input = secret, .output = {}, .errors = errors()}),
              0);
    ASSERT_EQ(setProfileValue(m_folder.path(), "1001", "REMEMBERPW", "1"), "");
    m_client =
        spawnProcess({binary("telvo"), "-p", m_folder.path() + "/", "-u", "1001"},
                     {.input = {}, .output = m_folder.file("client.out"), .errors = errors()});
    ASSERT_GT(m_client, 0);
    // the alert is open: the program runs and its session says why it is not online
    std::pair<int, std::string> session;
    ASSERT_TRUE(support::waitUntil(
        [&] {
            session = ctl({"session"});
            return session.first == 0 &&
                   session.second.find("connection rejected\nretry-in 0\n") != std::string::npos;
        },
        kProcessWait, std::chrono::milliseconds(50)))
        << session.second << readFile(errors());
    EXPECT_EQ(waitExit(m_client, std::chrono::milliseconds(500)), -1000) << "still running";
    EXPECT_EQ(ctl({"session"}).second, session.second);
    // the status asked for at start is kept for the next logon
    const std::string mode = m_folder.file("mode.txt");
    ASSERT_EQ(runProcess({binary("telvo-ini"), "--profile", m_folder.file("Telvo.INI"), "get",
                          "1001", "MODE"},
                         {.input = {}, .output = mode, .errors = errors()}),
              0);
    EXPECT_EQ(readFile(mode), "0\n");
    EXPECT_EQ(ctl({"close"}).first, 0);
    EXPECT_EQ(waitExit(m_client), 0) << readFile(errors());
    m_client = -1;
}

// All text in the files of folder, empty when there is none.
std::string allFiles(const std::filesystem::path& folder) {
    std::string all;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        all += readFile(entry.path().string());
    return all;
}

TEST_F(ProgramAgainstServer, MessageSentThroughTheProgramIsAnsweredByEcho) {
    // The per-contact text logs show what the program sent and received.
    ASSERT_EQ(setProfileValue(m_folder.path(), "1001", "USELOG", "1"), "");
    m_client =
        spawnProcess({binary("telvo"), "-p", m_folder.path() + "/", "-u", "1001"},
                     {.input = {}, .output = m_folder.file("client.out"), .errors = errors()});
    ASSERT_GT(m_client, 0);
    ASSERT_TRUE(support::waitUntil(
        [&] {
            return ctl({"query-status", "1000"}).second == "0\n";
        },
        kProcessWait, std::chrono::milliseconds(50)))
        << "Echo never showed online\n"
        << readFile(errors());

    const std::string text = "Ping from the program";
    EXPECT_EQ(ctl({"send", "1000", text}).first, 0) << readFile(errors());
    const std::filesystem::path logs = m_folder.file("Logs");
    std::string log;
    EXPECT_TRUE(support::waitUntil(
        [&] {
            log = allFiles(logs);
            size_t received = log.find("*** Received");
            return log.find("*** Sent thru server") != std::string::npos &&
                   received != std::string::npos && log.find(text, received) != std::string::npos;
        },
        kProcessWait, std::chrono::milliseconds(20)))
        << "log:\n"
        << log << "\nserver log:\n"
        << m_server->log();

    EXPECT_EQ(ctl({"close"}).first, 0);
    EXPECT_EQ(waitExit(m_client), 0) << readFile(errors());
    m_client = -1;
}

}  // namespace
}  // namespace telvo::e2e
