// What telvo-ctl reads about a session's connection and its messages, run as
// the real program against sessions of this process and a local server.
#include <atomic>
#include <cstdio>
#include <limits>

#include <sys/wait.h>

#include "common/lockedlist.h"
#include "protocolfixture.h"
#include "telvo/history.h"
#include "telvo/user.h"

namespace telvo::test {
namespace {

std::vector<uint8_t> readBytes(const std::string& path) {
    std::string all = readFile(path);
    return std::vector<uint8_t>(all.begin(), all.end());
}

// telvo-ctl is run with one of these numbers as its first argument, so each call reads or drives
// that user's session.
constexpr uint32_t kAlice = 1001;
constexpr uint32_t kBob = 1002;
constexpr uint32_t kCarol = 1003;

struct CtlRun {
    // Stays -1 if the pipe cannot be opened, and is -1 again if the program ends by a signal, so a
    // run that went wrong never passes for exit status 0 or 1.
    int status = -1;
    std::string output;  // standard output and error together
};

// Runs telvo-ctl through the shell and blocks until it has ended. Each argument is wrapped in
// single quotes to arrive as one word, so an argument must not itself contain a single quote.
CtlRun ctl(uint32_t uin, const std::vector<std::string>& arguments) {
    const char* bin = std::getenv("TELVO_TEST_BIN");
    std::string command =
        std::string(bin != nullptr ? bin : ".") + "/telvo-ctl " + std::to_string(uin);
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    // The expected refusal texts are then found whichever of the two streams the program writes
    // them to.
    command += " 2>&1";
    CtlRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
    // pclose waits for the program and returns a wait status, not the exit code; the code has to
    // be taken out with WEXITSTATUS, which is meaningful only after a normal exit.
    int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The two lines after connecting and mode.
std::string connectionLines(uint32_t uin) {
    // If the run fails or a line is missing, the whole output is returned instead, so the failing
    // comparison shows what the program really printed.
    CtlRun run = ctl(uin, {"session"});
    size_t at = run.output.find("connection ");
    // The search starts at the connection line. If that line was not found, this search starts at
    // npos and finds nothing either, and the check below covers both cases.
    size_t retry = run.output.find("retry-in ", at);
    size_t end = retry != std::string::npos ? run.output.find('\n', retry) : std::string::npos;
    if (run.status != 0 || at == std::string::npos || end == std::string::npos)
        return run.output;
    return run.output.substr(at, end + 1 - at);
}

std::string text(ICQSession* session) {
    char buffer[160];
    ICQConnectionText(session, buffer, sizeof buffer);
    return buffer;
}

class Connection : public ProtocolTest {
  protected:
    // Stands in for startServer in tests that need Carol. The account is added only after the
    // server exists.
    void startWithCarol(server::ServerOptions options = {}) {
        startServer(options);
        m_server->accounts().add({kCarol, "", "Carol", "Carol", "Demo", "", false, false, false},
                                 "demo3");
    }
};

TEST_F(Connection, SessionLinesFollowEachState) {
    server::ServerOptions options;
    // Needed for the last part of the test: a logon for a UIN that is already online gets a
    // try-again answer.
    options.busyWhileOnline = true;
    startWithCarol(options);
    set(kAlice, "retry:Offline", "2");
    Client& alice = open(kAlice, "demo1");
    EXPECT_EQ(connectionLines(kAlice), "connection offline\nretry-in 0\n");
    ASSERT_TRUE(logOn(alice));
    EXPECT_EQ(connectionLines(kAlice), "connection online\nretry-in 0\n");

    // server stopped: the next packet runs out of resends
    m_server->get().setPaused(true);
    ICQSetMode(alice.session, 1);
    // With a retry count of 2, three seconds use up the resends. The reconnect delay is already
    // counting by then, so the test reads it into retryIn and derives the later figures from that
    // value.
    second(alice, 3);
    ASSERT_EQ(alice.mode(), -1);
    int32_t retryIn = 0;
    ASSERT_EQ(ICQConnectionState(alice.session, &retryIn), ICQ_CONNECTION_LOST);
    EXPECT_GT(retryIn, 100);
    EXPECT_EQ(connectionLines(kAlice),
              "connection lost\nretry-in " + std::to_string(retryIn) + "\n");
    second(alice);
    EXPECT_EQ(connectionLines(kAlice),
              "connection lost\nretry-in " + std::to_string(retryIn - 1) + "\n");
    EXPECT_EQ(text(alice.session),
              "Server not answering: retrying in " + std::to_string(retryIn - 1) + " s");
    // "Retry now" logs on at once
    EXPECT_EQ(ICQRetryNow(alice.session), 1);
    // rfind with position 0 is a prefix test; the retry-in line is not compared here.
    EXPECT_EQ(connectionLines(kAlice).rfind("connection connecting\n", 0), 0u);
    // The server is still paused, so the logon stays unanswered and the connecting text holds
    // until the pause is lifted below.
    EXPECT_TRUE(waitUntil([&] {
        return text(alice.session) ==
               "Connecting to localhost:" + std::to_string(m_serverPort) + "\u2026";
    })) << text(alice.session);
    m_server->get().setPaused(false);
    ASSERT_TRUE(waitUntil([&] { return alice.loggedOn(); }));
    // Once online there is nothing to retry, and the call reports 0 instead of 1.
    EXPECT_EQ(ICQRetryNow(alice.session), 0);

    // bad password
    Client& bob = open(kBob, "wrong");
    ICQSetMode(bob.session, 0);
    // The event alone is not enough: the session's threads must have ended and the mode must read
    // -1 before the state lines are compared.
    ASSERT_TRUE(waitUntil([&] {
        return protocol::threadsAlive(bob.session) == 0 && bob.mode() == -1 &&
               bob.events(ICQ_EVENT_REJECTED) == 1;
    }));
    EXPECT_EQ(connectionLines(kBob), "connection rejected\nretry-in 0\n");
    EXPECT_EQ(text(bob.session), "Password rejected");

    // the UIN is online elsewhere: the server says try again
    RawClient elsewhere(m_serverPort, kCarol);
    elsewhere.logon("demo3");
    ASSERT_TRUE(waitUntil([&] { return m_server->get().isOnline(kCarol); }));
    Client& carol = open(kCarol, "demo3");
    ICQSetMode(carol.session, 0);
    ASSERT_TRUE(waitUntil([&] { return carol.events(ICQ_EVENT_TRY_AGAIN) == 1; }));
    // Only second() moves the clock, so the delay stays at 2 for both checks below.
    ASSERT_TRUE(waitUntil([&] { return carol.session->reconnectDelay.load() == 2; }));
    EXPECT_EQ(connectionLines(kCarol), "connection waiting\nretry-in 2\n");
    EXPECT_EQ(text(carol.session),
              "Server busy (this UIN may be logged on elsewhere): retrying in 2 s");
}

TEST_F(Connection, SilentServerReadsAsStalledWhileTheResendsGoOn) {
    startServer();
    set(kAlice, "retry:Offline", "30");
    Client& alice = open(kAlice, "demo1");
    ASSERT_TRUE(logOn(alice));
    ASSERT_TRUE(waitUntil([&] { return protocol::pendingCount(alice.session) == 0; }));
    m_server->get().setPaused(true);
    ICQSetMode(alice.session, 1);
    second(alice, 9);
    EXPECT_EQ(ICQConnectionState(alice.session, nullptr), ICQ_CONNECTION_ONLINE);
    // a packet the server sent before it stopped may still arrive and count
    for (int i = 0; i < 20 && ICQConnectionState(alice.session, nullptr) != ICQ_CONNECTION_STALLED;
         ++i)
        second(alice);
    EXPECT_EQ(connectionLines(kAlice), "connection stalled\nretry-in 0\n");
    EXPECT_EQ(text(alice.session), "Server not answering");
    EXPECT_TRUE(alice.loggedOn());
    // the server answers again: the queued resends are acknowledged
    m_server->get().setPaused(false);
    EXPECT_TRUE(waitUntil(
        [&] { return ICQConnectionState(alice.session, nullptr) == ICQ_CONNECTION_ONLINE; }));
    EXPECT_TRUE(alice.loggedOn());
}

TEST_F(Connection, SendWaitsForTheServerAndARefusedMessageLeavesTheSessionOnline) {
    server::ServerOptions options;
    options.noAck.insert(1110);  // stored messages are never acknowledged
    startServer(options);
    set(kAlice, "retry:Offline", "10");
    Client& alice = open(kAlice, "demo1", {kBob});
    ASSERT_TRUE(logOn(alice));
    ASSERT_TRUE(waitUntil([&] { return protocol::pendingCount(alice.session) == 0; }));
    const std::string bobUin = std::to_string(kBob);
    Client& bob = open(kBob, "demo2", {kAlice});
    ASSERT_TRUE(logOn(bob));
    ASSERT_TRUE(waitUntil([&] { return contact(alice, kBob)->mode.load() != -1; }));
    // online: 270 is acknowledged once stored
    CtlRun delivered = ctl(kAlice, {"send", bobUin, "hello", "--wait"});
    EXPECT_EQ(delivered.status, 0) << delivered.output;

    // offline: 1110, which this server never acknowledges
    ICQSetMode(bob.session, -1);
    ASSERT_TRUE(waitUntil([&] { return contact(alice, kBob)->mode.load() == -1; }));
    ASSERT_TRUE(waitUntil([&] { return protocol::pendingCount(alice.session) == 0; }));
    // the refused message is marked in bob's history and his message window
    contact(alice, kBob)->flags.fetch_or(UF_HISTORY);
    RecordingWindow pane;
    contact(alice, kBob)->messageWindow = pane.handle();
    CtlRun refused;
    std::atomic<bool> ended{false};
    std::thread waiting([&] {
        refused = ctl(kAlice, {"send", bobUin, "later", "--wait"});
        ended.store(true);
    });
    // however long telvo-ctl takes to start on a busy machine: its own limits
    // end it when it never queues the message
    waitUntil([&] { return protocol::pendingCount(alice.session) == 1 || ended.load(); }, nullptr,
              std::numeric_limits<int>::max());
    if (protocol::pendingCount(alice.session) != 1) {
        waiting.join();
        FAIL() << "the message was not queued: " << refused.output;
    }
    // with five resends left the message asks with a keep-alive whether the
    // server is there (unless the server spoke since it left); once that is
    // answered the message alone waits
    second(alice, 5);
    EXPECT_LE(m_server->get().receivedCount(kAlice, 1070), 1);
    EXPECT_TRUE(waitUntil([&] { return protocol::pendingCount(alice.session) == 1; }));
    second(alice, 6);
    waiting.join();
    EXPECT_EQ(refused.status, 3) << refused.output;
    EXPECT_NE(refused.output.find("not delivered"), std::string::npos) << refused.output;
    EXPECT_TRUE(alice.loggedOn());
    EXPECT_EQ(ICQConnectionState(alice.session, nullptr), ICQ_CONNECTION_ONLINE);
    EXPECT_EQ(protocol::pendingCount(alice.session), 0u);

    ASSERT_TRUE(waitUntil([&] { return pane.count(UM_NOTDELIVERED) == 1; }, &pane))
        << "posted " << pane.count(UM_NOTDELIVERED) << ", window kept "
        << (contact(alice, kBob)->messageWindow.load() == pane.handle());
    auto posted = pane.last(UM_NOTDELIVERED);
    EXPECT_EQ(posted->first, static_cast<TelvoParam>(kBob));
    EXPECT_EQ(ICQMessageDelivery(alice.session, static_cast<uint32_t>(posted->second)),
              ICQ_DELIVERY_NOT_DELIVERED);
    history::ReadResult read = history::readHistory(
        readBytes(history::logFolder(alice.session) + history::historyFileName(kBob)));
    ASSERT_GE(read.records.size(), 2u);
    const history::HistoryRecord& sent = read.records[read.records.size() - 2];
    const history::HistoryRecord& mark = read.records.back();
    EXPECT_EQ(sent.type, MSG_TEXT);
    EXPECT_EQ(sent.text, "later");
    EXPECT_EQ(mark.type, HISTORY_NOT_DELIVERED);
    EXPECT_EQ(mark.direction, HISTORY_SENT_SERVER);
    EXPECT_EQ(mark.text, "later");
    contact(alice, kBob)->messageWindow = 0;
}

// Nothing sends a message again once its session ended: one still waiting
// then is marked as one the server refused.
TEST_F(Connection, AMessageStillWaitingWhenTheSessionGoesOfflineIsMarkedNotDelivered) {
    server::ServerOptions options;
    options.noAck = {270, 1110};
    startServer(options);
    Client& alice = open(kAlice, "demo1", {kBob});
    ASSERT_TRUE(logOn(alice));
    ICQUser* bob = contact(alice, kBob);
    bob->flags.fetch_or(UF_HISTORY);
    RecordingWindow pane;
    bob->messageWindow = pane.handle();
    ASSERT_EQ(ICQMsgServer(alice.session, 0, kBob, 1, "waiting", nullptr), 1);
    uint32_t token = ICQLastQueuedMessage();
    EXPECT_EQ(ICQMessageDelivery(alice.session, token), ICQ_DELIVERY_WAITING);

    ICQSetMode(alice.session, -1);
    EXPECT_EQ(ICQMessageDelivery(alice.session, token), ICQ_DELIVERY_NOT_DELIVERED);
    ASSERT_TRUE(waitUntil([&] { return pane.count(UM_NOTDELIVERED) == 1; }, &pane))
        << "posted " << pane.count(UM_NOTDELIVERED) << ", window kept "
        << (contact(alice, kBob)->messageWindow.load() == pane.handle());
    EXPECT_EQ(pane.last(UM_NOTDELIVERED)->second, static_cast<TelvoParam>(token));
    history::ReadResult read = history::readHistory(
        readBytes(history::logFolder(alice.session) + history::historyFileName(kBob)));
    ASSERT_FALSE(read.records.empty());
    EXPECT_EQ(read.records.back().type, HISTORY_NOT_DELIVERED);
    EXPECT_EQ(read.records.back().text, "waiting");
    // logging on again marks nothing twice
    ASSERT_TRUE(logOn(alice));
    EXPECT_EQ(pane.count(UM_NOTDELIVERED), 1);
    bob->messageWindow = 0;
}

TEST_F(Connection, ServerSendingTheClientAwayReadsAsLost) {
    server::ServerOptions options;
    // The first packet after the logon makes the server send the client away.
    options.goAwayAfter = 1;
    startServer(options);
    Client& alice = open(kAlice, "demo1");
    ICQSetMode(alice.session, 0);
    ASSERT_TRUE(waitUntil([&] { return alice.events(ICQ_EVENT_GO_AWAY) == 1; }));
    ASSERT_TRUE(waitUntil([&] { return alice.session->reconnectDelay.load() == 5; }));
    // The text names the cause, while the state line below reads lost just as it does for a silent
    // server.
    EXPECT_EQ(text(alice.session), "Disconnected by the server: retrying in 5 s");
    EXPECT_EQ(connectionLines(kAlice), "connection lost\nretry-in 5\n");
}

TEST_F(Connection, SendRefusalsSayWhy) {
    startServer();
    // Bob lists Alice because the test later looks for her message in the queue of that contact.
    Client& bob = open(kBob, "demo2", {kAlice});
    ASSERT_TRUE(logOn(bob));
    Client& alice = open(kAlice, "demo1", {kBob});
    const std::string bobUin = std::to_string(kBob);
    CtlRun offline = ctl(kAlice, {"send", bobUin, "hello"});
    EXPECT_EQ(offline.status, 1);
    EXPECT_NE(offline.output.find("not connected"), std::string::npos) << offline.output;

    ASSERT_TRUE(logOn(alice));
    // the limit counts the terminating zero: 449 bytes fit, 450 do not
    const std::string longest(ICQ_SRV_MSG_MAX - 1, 'a');
    // 449 bytes plus the terminating zero use up the limit of 450, so the room left is 0.
    EXPECT_EQ(ICQMessageRoom(alice.session, longest.c_str(), nullptr, 0), 0);
    CtlRun fits = ctl(kAlice, {"send", bobUin, longest});
    EXPECT_EQ(fits.status, 0) << fits.output;
    // Exit status 0 does not show that the message arrived, so the test also waits for it in Bob's
    // session.
    EXPECT_TRUE(waitUntil([&] {
        ICQUser* user = contact(bob, kAlice);
        return user != nullptr && user->messageQueue != nullptr &&
               telvo::listCount(user->messageQueue) == 1;
    }));
    // 450 bytes are one over, which also checks the singular "byte"; the next run is two over and
    // must say "bytes".
    CtlRun oneOver = ctl(kAlice, {"send", bobUin, longest + "b"});
    EXPECT_EQ(oneOver.status, 1);
    EXPECT_NE(oneOver.output.find("1 byte too long"), std::string::npos) << oneOver.output;
    CtlRun tooLong = ctl(kAlice, {"send", bobUin, longest + "bc"});
    EXPECT_NE(tooLong.output.find("2 bytes too long"), std::string::npos) << tooLong.output;
    // the limit comes from "SRVMsgMax", in the network code page: "é" is one byte there
    set(kAlice, "SRVMsgMax", "6");
    // The word is four letters but six bytes in UTF-8. In the code page it takes 4 bytes plus the
    // zero, 5 of 6, which leaves room for 1. Counted in UTF-8 it would need 7 and be refused.
    EXPECT_EQ(ctl(kAlice, {"send", bobUin, "\xc3\xa9t\xc3\xa9s"}).status, 0);
    EXPECT_EQ(ICQMessageRoom(alice.session, "\xc3\xa9t\xc3\xa9s", nullptr, 0), 1);
    CtlRun unknown = ctl(kAlice, {"send", "4242", "hello"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.output.find("not in the contact list"), std::string::npos) << unknown.output;
    // nothing refused here opened an alert ("not connected", "too long")
    alice.window->processPending();
    // The low 16 bits hold the alert number. Other warnings may be present, so only numbers 1 and
    // 14 are ruled out.
    for (const platform::RecordedMessage& alert : alice.window->messages(UM_WARNING))
        EXPECT_TRUE((alert.first & 0xFFFF) != 1 && (alert.first & 0xFFFF) != 14)
            << "alert " << (alert.first & 0xFFFF);
}

}  // namespace
}  // namespace telvo::test
