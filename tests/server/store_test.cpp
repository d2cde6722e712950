// The database from outside: account subcommands, status, backup, and the
// packet log's file.
#include <gtest/gtest.h>

#include <unistd.h>

#include "serverfixture.h"
#include "support/tempfolder.h"
#include "support/wait.h"

namespace telvo::test {
namespace {

// The commands and the server share nothing but the database file, so an account added through
// command() is there for a later serve(). m_folder must stay declared before m_db, whose
// initializer calls it.
class ServerStore : public ::testing::Test {
  protected:
    // telvo-server --db FILE WORDS... with input on standard input: exit status and output.
    std::pair<int, std::string> command(std::vector<std::string> words,
                                        const std::string& input = {}) {
        server::ServerOptions options;
        options.database = m_db;
        options.command = std::move(words);
        std::FILE* in = std::tmpfile();
        std::FILE* out = std::tmpfile();
        std::FILE* errors = std::tmpfile();
        std::fputs(input.c_str(), in);
        // Writing left the position at the end; without the rewind the command would meet end of
        // file instead of the password line.
        std::rewind(in);
        int status = server::runCommand(options, in, out, errors);
        std::string text;
        std::rewind(out);
        // c is an int so that a 0xFF byte in the output is not taken for EOF.
        for (int c; (c = std::fgetc(out)) != EOF;) text.push_back(static_cast<char>(c));
        for (std::FILE* file : {in, out, errors}) std::fclose(file);
        return {status, text};
    }
    std::unique_ptr<LocalServer> serve() {
        server::ServerOptions options;
        options.database = m_db;
        auto local = std::make_unique<LocalServer>(options);
        // The accounts come from the database file here, so the store is opened before the server
        // takes logons. These are EXPECTs because ASSERT cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(local->openStore());
        EXPECT_TRUE(local->start());
        return local;
    }
    bool logsOn(LocalServer& local, uint32_t uin, const std::string& password, uint32_t session) {
        RawClient client(local.port(), uin, session);
        client.logon(password);
        std::optional<Reply> reply = client.next();
        // Only the first reply decides: another command, or no reply in time, counts as a refused
        // logon.
        return reply && reply->header.command == 90;
    }

    support::TempFolder m_folder{"telvo-server-store"};
    std::string m_db = m_folder.file("lan.db");
};

TEST_F(ServerStore, AccountCommandsKeepOnlyAHashOfThePassword) {
    EXPECT_EQ(command({"account", "add", "4001", "Zed"}, "first secret\n").first, 0);
    EXPECT_EQ(command({"account", "add", "4002", "Yan"}, "other\r\n").first, 0);
    EXPECT_EQ(command({"account", "add", "4001", "Again"}, "x\n").first, 1);  // exists
    EXPECT_EQ(command({"account", "add", "4003", "None"}, "").first, 1);      // no password
    EXPECT_EQ(command({"account", "password", "4999"}, "x\n").first, 1);
    // Status 2 answers words that make no sense, such as a uin that is not a number or an unknown
    // command; status 1 answers a well-formed command that cannot be carried out.
    EXPECT_EQ(command({"account", "remove", "nope"}).first, 2);
    // The nick is still Zed, so the refused second add of 4001 changed nothing.
    EXPECT_EQ(command({"account", "list"}).second, "4001 Zed\n4002 Yan\n");
    EXPECT_EQ(command({"account", "password", "4001"}, "second secret\n").first, 0);
    EXPECT_EQ(command({"account", "remove", "4002"}).first, 0);
    EXPECT_EQ(command({"account", "list"}).second, "4001 Zed\n");
    EXPECT_EQ(command({"frobnicate"}).first, 2);

    // Fresh pages may still be in the write-ahead log, so searching lan.db alone could miss a
    // password. Both passwords given to 4001 contain "secret", so one search covers the old and
    // the new.
    std::string bytes = m_folder.read("lan.db") + m_folder.read("lan.db-wal");
    EXPECT_EQ(bytes.find("secret"), std::string::npos);
    EXPECT_NE(bytes.find("$y$"), std::string::npos);

    auto local = serve();
    EXPECT_FALSE(logsOn(*local, 4001, "first secret", 1));
    EXPECT_TRUE(logsOn(*local, 4001, "second secret", 2));
}

TEST_F(ServerStore, StatusListsWhoIsOnlineAndBackupCopiesTheDatabase) {
    ASSERT_EQ(command({"account", "add", "4001", "Zed"}, "pw\n").first, 0);
    EXPECT_EQ(command({"status"}).second, "server not running\n");
    auto local = serve();
    {
        server::Database database;
        std::string error;
        ASSERT_TRUE(database.open(m_db, error));
        server::markRunning(database);  // this process serves it
    }
    RawClient zed(local->port(), 4001, 9);
    zed.logon("pw");
    ASSERT_TRUE(zed.expect(90));
    std::pair<int, std::string> status;
    // Polled, because the online list may reach the database later than the logon reply reaches
    // the client. rfind with position 0 tests for a prefix; the client's port after the colon
    // differs from run to run.
    EXPECT_TRUE(support::waitUntil([&] {
        status = command({"status"});
        return status.second.rfind("4001 127.0.0.1:", 0) == 0;
    })) << status.second;

    std::string copy = m_folder.file("copy.db");
    // The backup is taken while the server still has the database open. Afterwards m_db points at
    // the copy, so the last list reads that file and not the original.
    ASSERT_EQ(command({"backup", copy}).first, 0);
    local.reset();
    m_db = copy;
    EXPECT_EQ(command({"account", "list"}).second, "4001 Zed\n");
}

TEST_F(ServerStore, LogFileKeepsTheVerboseLinesAtABoundedRate) {
    server::ServerOptions options;
    options.logFile = m_folder.file("server.log");
    auto local = std::make_unique<LocalServer>(options);
    local->accounts().addDemo();
    ASSERT_TRUE(local->start());
    RawClient alice(local->port(), 1001, 1);
    alice.logon("demo1");
    ASSERT_TRUE(alice.expect(90));
    // a flood of keep-alives: far more lines than the rate lets through
    for (int i = 0; i < 3000; ++i) alice.send(1070);
    std::string log;
    ASSERT_TRUE(support::waitUntil([&] {
        alice.send(1070);
        alice.acks(5);
        log = m_folder.read("server.log");
        return log.find("lines left out") != std::string::npos;
    }));
    EXPECT_NE(log.find(": recv 1001 cmd 1000 len "), std::string::npos);
    EXPECT_NE(log.find(": send 1001 cmd 90 len "), std::string::npos);
    // The logon carried this password, and its packets are logged, but the text must not appear.
    EXPECT_EQ(log.find("demo1"), std::string::npos);
    size_t lines = static_cast<size_t>(std::count(log.begin(), log.end(), '\n'));
    // At least 3000 keep-alives were sent besides the logon, so fewer lines than that shows that
    // some were really dropped.
    EXPECT_LT(lines, 3000u);
}

}  // namespace
}  // namespace telvo::test
