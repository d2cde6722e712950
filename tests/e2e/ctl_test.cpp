// Two real programs, Alice (1001) and Bob (1002), against the real server,
// driven only through telvo-ctl: what the windows do, done from the shell.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

#include "platform/commandchannel.h"
#include "support/tempfolder.h"
#include "support/wait.h"
#include "tests/e2e/processes.h"

namespace telvo::e2e {
namespace {

namespace fs = std::filesystem;

struct Output {
    int status = -1;
    std::string out;
    std::string err;
};

class TwoProgramsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_folder = new support::TempFolder("telvo-ctl-e2e");
        s_folder->usePrivateSessionFolders();
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        s_server = new DemoServer(s_folder->path());
        int port = s_server->port();
        ASSERT_NE(port, 0) << s_server->log();
        const std::string alice = s_folder->file("alice");
        const std::string bob = s_folder->file("bob");
        fs::create_directories(alice);
        fs::create_directories(bob);
        ASSERT_EQ(writeDemoProfile(alice, port), "");
        ASSERT_EQ(writeBobProfile(bob, port), "");
        ASSERT_EQ(setProfileValue(alice, "1001", "HISTORY", "1"), "");
        // the chat event script leaves a mark when Bob's chat starts
        ASSERT_EQ(
            setProfileValue(bob, "1002", "Rexx:c0001", "/usr/bin/touch " + bob + "/chat-started"),
            "");
        s_alice = startClient(alice, "1001");
        s_bob = startClient(bob, "1002");
        ASSERT_GT(s_alice, 0);
        ASSERT_GT(s_bob, 0);
    }
    static void TearDownTestSuite() {
        for (auto [pid, uin] : {std::pair{&s_alice, "1001"}, std::pair{&s_bob, "1002"}}) {
            if (*pid <= 0)
                continue;
            ctl({uin, "close"});
            int status = waitExit(*pid);
            if (status == -1000) {
                ::kill(*pid, SIGKILL);
                waitExit(*pid);
            }
            // a sanitizer's report ends the program with another status
            EXPECT_EQ(status, 0) << uin << ": " << logs();
            *pid = -1;
        }
        delete s_server;
        delete s_folder;
    }

    static pid_t startClient(const std::string& folder, const char* uin) {
        return spawnProcess(
            {binary("telvo"), "-p", folder + "/", "-u", uin},
            {.input = {}, .output = folder + "/client.out", .errors = folder + "/client.err"});
    }
    // Bob's profile: 1002 with Alice in his list.
    static std::string writeBobProfile(const std::string& folder, int port) {
        const std::vector<std::vector<std::string>> settings = {
            {"MAIN", "UIN", "1002"},         {"MAIN", "Create", "0"},
            {"1002", "SERVER", "127.0.0.1"}, {"1002", "SRVPort", std::to_string(port)},
            {"1002", "Configure", "2"},      {"1002", "MODE", "0"},
            {"1002", "NICK", "Bob"},
        };
        for (const auto& s : settings)
            if (std::string failed = setProfileValue(folder, s[0], s[1], s[2]); !failed.empty())
                return failed;
        std::ofstream(folder + "/password.txt") << "demo2\n";
        int stored = runProcess(
            {binary("telvo-ini"), "--profile", folder + "/Telvo.INI", "password", "1002"},
            {.input = folder + "/password.txt", .output = {}, .errors = {}});
        if (stored != 0)
            return "telvo-ini password failed";
        std::ofstream(folder + "/1002.DAT")
            << ";This is an automatically generated file.\n"
               ";It will be read and overwritten.\n"
               ";Do Not Edit!\n"
               "1001,\"Alice\",\"alice@example.org\",\"\",\"0\",\"Alice\",\"Demo\",\"\"\n";
        return {};
    }

    static Output ctl(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), binary("telvo-ctl"));
        static int runs = 0;
        const std::string out = s_folder->file("ctl" + std::to_string(++runs));
        Output result;
        result.status =
            runProcess(arguments, {.input = {}, .output = out + ".out", .errors = out + ".err"});
        result.out = readFile(out + ".out");
        result.err = readFile(out + ".err");
        return result;
    }
    static bool waitFor(const std::function<bool()>& predicate) {
        return support::waitUntil(predicate, kProcessWait, std::chrono::milliseconds(50));
    }
    static std::string logs() {
        return readFile(s_folder->file("alice/client.err")) + "\n--- bob:\n" +
               readFile(s_folder->file("bob/client.err")) + "\n--- server:\n" + s_server->log();
    }
    // Online: the low word of the status is 0 (the high word carries flags).
    static bool online(const char* uin, const char* other) {
        Output status = ctl({uin, "query-status", other});
        return status.status == 0 && !status.out.empty() &&
               (std::atoll(status.out.c_str()) & 0xFFFF) == 0 && status.out != "-1\n";
    }
    // Both logged on, each seeing the other online.
    void SetUp() override {
        ASSERT_TRUE(waitFor([] { return online("1001", "1002") && online("1002", "1001"); }))
            << logs();
    }

    static support::TempFolder* s_folder;
    static DemoServer* s_server;
    static pid_t s_alice;
    static pid_t s_bob;
};

support::TempFolder* TwoProgramsTest::s_folder = nullptr;
DemoServer* TwoProgramsTest::s_server = nullptr;
pid_t TwoProgramsTest::s_alice = -1;
pid_t TwoProgramsTest::s_bob = -1;

TEST_F(TwoProgramsTest, SearchFindsTheOtherUserByUinAndByFields) {
    Output byUin = ctl({"1001", "search", "1002"});
    EXPECT_EQ(byUin.status, 0) << byUin.err;
    EXPECT_EQ(byUin.out, "1002\tBob\tBob\tDemo\tbob@example.org\n");

    Output byNick = ctl({"1001", "--json", "search", "--nick", "Bob"});
    EXPECT_EQ(byNick.status, 0) << byNick.err;
    EXPECT_NE(byNick.out.find("\"uin\": 1002, \"nick\": \"Bob\""), std::string::npos) << byNick.out;
    EXPECT_EQ(byNick.out.front(), '[');

    Output byMail = ctl({"1001", "search", "--email", "nobody@example.org"});
    EXPECT_EQ(byMail.status, 0) << byMail.err;
    EXPECT_EQ(byMail.out, "");
    // names and e-mail together are refused by the session, as in the window
    EXPECT_EQ(ctl({"1001", "search", "--nick", "Bob", "--email", "bob@example.org"}).status, 1);
}

TEST_F(TwoProgramsTest, InfoShowsTheServersDetails) {
    Output info = ctl({"1001", "info", "1002"});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("nick: Bob\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("email: bob@example.org\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("city: "), std::string::npos) << info.out;

    Output json = ctl({"1001", "--json", "info", "1002"});
    EXPECT_EQ(json.status, 0);
    EXPECT_NE(json.out.find("\"uin\": 1002, \"nick\": \"Bob\""), std::string::npos) << json.out;
    // only contacts keep details
    Output stranger = ctl({"1001", "info", "4242"});
    EXPECT_EQ(stranger.status, 1);
    EXPECT_NE(stranger.err.find("not a contact"), std::string::npos);
}

TEST_F(TwoProgramsTest, UrlArrivesAndReadEmptiesTheQueue) {
    const std::string url = "http://example.org/page?a=1&b=2";
    ASSERT_EQ(ctl({"1001", "send-url", "1002", url, "A page to see"}).status, 0);
    Output read;
    ASSERT_TRUE(waitFor([&] {
        read = ctl({"1002", "read", "1001"});
        return read.status == 0;
    })) << read.err
        << logs();
    EXPECT_NE(read.out.rfind("url ", 0), std::string::npos) << read.out;
    EXPECT_NE(read.out.find("\nA page to see\n" + url + "\n"), std::string::npos) << read.out;
    // taken from the queue: nothing more is pending, as the window would show
    Output again = ctl({"1002", "read", "1001"});
    EXPECT_EQ(again.status, 4);
    EXPECT_EQ(again.out, "");

    // Alice's history has the URL as sent
    Output history = ctl({"1001", "history", "1002", "--last", "1"});
    EXPECT_EQ(history.status, 0);
    EXPECT_NE(history.out.find(" url: A page to see | " + url + "\n"), std::string::npos)
        << history.out;
    Output json = ctl({"1001", "--json", "history", "1002"});
    EXPECT_NE(json.out.find("\"fields\": [\"A page to see\", \"" + url + "\"]"), std::string::npos)
        << json.out;
}

TEST_F(TwoProgramsTest, FileOfTwentyMegabytesArrivesByteForByte) {
    const std::string path = s_folder->file("big.bin");
    {
        std::mt19937 random(19);
        std::vector<uint32_t> words(5 * 1024 * 1024);
        for (uint32_t& word : words) word = random();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(words.data()),
                   static_cast<std::streamsize>(words.size() * sizeof(uint32_t)));
    }
    const std::string progress = s_folder->file("send-file.out");
    pid_t sender = spawnProcess(
        {binary("telvo-ctl"), "1001", "send-file", "1002", path, "--description", "the data"},
        {.input = {}, .output = progress, .errors = progress + ".err"});
    ASSERT_GT(sender, 0);
    Output accepted;
    EXPECT_TRUE(waitFor([&] {
        accepted = ctl({"1002", "accept", "1001"});
        return accepted.status != 4;
    }));
    EXPECT_EQ(accepted.status, 0) << accepted.err;
    int status = waitExit(sender, std::chrono::seconds(120));
    if (status == -1000)
        ::kill(sender, SIGKILL);
    EXPECT_EQ(status, 0) << readFile(progress) << readFile(progress + ".err") << logs();
    const std::string text = readFile(progress);
    EXPECT_NE(text.find("waiting 0/20971520 " + path), std::string::npos) << text;
    EXPECT_NE(text.find("sent 20971520/20971520 " + path), std::string::npos) << text;
    const std::string received = s_folder->file("bob/Received/big.bin");
    EXPECT_TRUE(
        waitFor([&] { return fs::exists(received) && fs::file_size(received) == 20971520; }));
    EXPECT_TRUE(readFile(received) == readFile(path)) << "the received file differs";
    // nothing is left to accept
    EXPECT_EQ(ctl({"1002", "accept", "1001"}).status, 4);
}

TEST_F(TwoProgramsTest, RefusedFileOfferEndsTheSender) {
    const std::string path = s_folder->file("small.txt");
    std::ofstream(path) << "not wanted\n";
    const std::string progress = s_folder->file("refused.out");
    pid_t sender = spawnProcess({binary("telvo-ctl"), "1001", "--json", "send-file", "1002", path},
                                {.input = {}, .output = progress, .errors = progress + ".err"});
    ASSERT_GT(sender, 0);
    Output rejected;
    EXPECT_TRUE(waitFor([&] {
        rejected = ctl({"1002", "reject", "1001", "No thanks"});
        return rejected.status != 4;
    }));
    EXPECT_EQ(rejected.status, 0) << rejected.err;
    int status = waitExit(sender, std::chrono::seconds(60));
    if (status == -1000)
        ::kill(sender, SIGKILL);
    EXPECT_EQ(status, 5) << readFile(progress) << readFile(progress + ".err");
    EXPECT_NE(readFile(progress).find("\"state\": \"refused\""), std::string::npos)
        << readFile(progress);
}

TEST_F(TwoProgramsTest, ChatRequestOpensTheChatWhenAccepted) {
    EXPECT_EQ(ctl({"1002", "reject", "1001"}).status, 4);
    Output chat = ctl({"1001", "chat", "1002", "Shall we talk?"});
    ASSERT_EQ(chat.status, 0) << chat.err;
    Output accepted;
    EXPECT_TRUE(waitFor([&] {
        accepted = ctl({"1002", "accept", "1001"});
        return accepted.status != 4;
    }));
    EXPECT_EQ(accepted.status, 0) << accepted.err;
    EXPECT_TRUE(waitFor([] { return fs::exists(s_folder->file("bob/chat-started")); })) << logs();
}

TEST_F(TwoProgramsTest, ContactsAwayTextAndTheSessionWithoutUin) {
    EXPECT_EQ(ctl({"1001", "remove", "1000"}).status, 0);
    EXPECT_EQ(ctl({"1001", "query-status", "1000"}).status, 1);
    EXPECT_EQ(ctl({"1001", "remove", "1000"}).status, 1);
    EXPECT_EQ(ctl({"1001", "add", "1000", "Echo"}).status, 0);
    EXPECT_EQ(ctl({"1001", "user-field", "1000", "nick"}).out, "Echo\n");
    EXPECT_EQ(ctl({"1001", "query-status", "1000"}).status, 0);

    Output set = ctl({"1001", "away-text", "Back at three"});
    EXPECT_EQ(set.status, 0);
    EXPECT_EQ(set.out, "Back at three\n");
    EXPECT_EQ(ctl({"1001", "--json", "away-text"}).out,
              "{\"mode\": 0, \"text\": \"Back at three\"}\n");

    // two sessions run: the UIN must be named
    Output unnamed = ctl({"session"});
    EXPECT_EQ(unnamed.status, 2);
    EXPECT_NE(unnamed.err.find("several sessions"), std::string::npos);
    Output json = ctl({"1001", "--json", "session"});
    EXPECT_EQ(json.out.rfind("{\"connecting\": 0, \"mode\": ", 0), 0u) << json.out;
    EXPECT_EQ(ctl({"1001", "--json", "user-field", "1000", "nick"}).out,
              "{\"uin\": 1000, \"nick\": \"Echo\"}\n");
}

TEST_F(TwoProgramsTest, AuthorizationAskedDeniedAndGrantedFromTheShell) {
    EXPECT_EQ(ctl({"1001", "auth-request", "1002"}).status, 1);  // the text is needed
    ASSERT_EQ(ctl({"1001", "auth-request", "1002", "it is Alice"}).status, 0);
    Output request;
    ASSERT_TRUE(waitFor([&] {
        request = ctl({"1002", "read", "1001"});
        return request.status == 0;
    })) << logs();
    EXPECT_EQ(request.out.rfind("authorization-request ", 0), 0u) << request.out;
    EXPECT_NE(request.out.find("\nit is Alice"), std::string::npos) << request.out;

    // a denial goes to the asker's system queue; the contact stays, marked
    ASSERT_EQ(ctl({"1002", "auth-deny", "1001", "not today"}).status, 0);
    Output system;
    ASSERT_TRUE(waitFor([&] {
        system = ctl({"1001", "system"});
        return system.out.find("authorization-refused 1002 ") != std::string::npos;
    })) << system.out
        << system.err;
    EXPECT_NE(system.out.find(" not today\n"), std::string::npos) << system.out;
    Output json = ctl({"1001", "--json", "system"});
    EXPECT_NE(json.out.find("\"type\": \"authorization-refused\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"not today\""), std::string::npos) << json.out;
    Output marked = ctl({"1001", "info", "1002"});
    EXPECT_NE(marked.out.find("authorization: refused\n"), std::string::npos) << marked.out;

    // a grant makes Bob a full contact again
    ASSERT_EQ(ctl({"1002", "auth-grant", "1001"}).status, 0);
    Output granted;
    ASSERT_TRUE(waitFor([&] {
        granted = ctl({"1001", "read", "1002"});
        return granted.status == 0;
    })) << logs();
    EXPECT_EQ(granted.out.rfind("authorization-granted ", 0), 0u) << granted.out;
    Output cleared = ctl({"1001", "info", "1002"});
    EXPECT_EQ(cleared.out.find("authorization: refused"), std::string::npos) << cleared.out;
}

TEST_F(TwoProgramsTest, SendRefusesCharactersTheCodePageLacksUnlessAnotherCarriesThem) {
    Output chosen = ctl({"1001", "codepage", "1002", "windows-1252"});
    EXPECT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(chosen.out, "1252 Western (1252)\n");
    Output refused = ctl({"1001", "send", "1002", "Ärger привет"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "telvo-ctl: cannot be sent in 1252: п р и в е т\n");
    Output lacking = ctl({"1001", "send", "1002", "Ärger привет", "--codepage", "1251"});
    EXPECT_EQ(lacking.status, 1);
    EXPECT_EQ(lacking.err, "telvo-ctl: cannot be sent in 1251: Ä\n");
    EXPECT_EQ(ctl({"1001", "send", "1002", "x", "--codepage", "klingon"}).err,
              "telvo-ctl: unknown code page: klingon\n");

    ASSERT_EQ(ctl({"1001", "send", "1002", "Ärger привет", "--codepage", "utf-8"}).status, 0);
    // what earlier tests left pending (an "added" notice) is read past
    Output read;
    EXPECT_TRUE(waitFor([&] {
        read = ctl({"1002", "read", "1001"});
        return read.out.find("\nÄrger привет\n") != std::string::npos;
    })) << read.out
        << read.err << logs();
    // the one message in UTF-8 left the contact's own code page alone
    EXPECT_EQ(ctl({"1001", "--json", "codepage", "1002"}).out,
              "{\"codepage\": 1252, \"name\": \"Western (1252)\", \"own\": true}\n");
    EXPECT_EQ(ctl({"1001", "codepage", "1002", "default"}).status, 0);
    EXPECT_EQ(ctl({"1001", "codepage", "4242"}).err, "telvo-ctl: 4242 is not a contact\n");
}

// Requests cut short or overlong get -1 (or a refusal), never a crash, and
// the session answers the next request as before.
TEST_F(TwoProgramsTest, RequestsCutShortAreRefusedAndTheSessionGoesOn) {
    for (uint8_t type = 8; type <= 26; ++type) {
        for (size_t size : {size_t{3}, size_t{7}, size_t{8}}) {
            std::vector<uint8_t> block(size, 0xFF), answer;
            block[2] = type;
            ASSERT_EQ(platform::sendRequest(1001, block, &answer, 10000),
                      platform::CommandResult::Sent)
                << int(type);
            ASSERT_GE(answer.size(), 2u) << int(type);
            auto result = static_cast<int16_t>(answer[0] | answer[1] << 8);
            // the history file of any UIN may be named, a grant needs only its
            // subject; everything else needs its fields
            if ((type != 21 && type != 25) || size < 7) {
                EXPECT_LT(result, 0) << "type " << int(type) << " size " << size;
            }
        }
    }
    // a text without its end, filling the whole frame
    std::vector<uint8_t> unterminated(platform::kMaxCommandData, 'x'), answer;
    unterminated[2] = 14;
    ASSERT_EQ(platform::sendRequest(1001, unterminated, &answer, 10000),
              platform::CommandResult::Sent);
    EXPECT_EQ(static_cast<int16_t>(answer[0] | answer[1] << 8), -1);
    EXPECT_TRUE(online("1001", "1002"));
}

}  // namespace
}  // namespace telvo::e2e
