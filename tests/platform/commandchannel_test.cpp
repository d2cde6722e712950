/*
 * Runs a command server for one number on a Unix stream socket in a temporary folder and talks to
 * it both through the client calls and through hand-made byte streams. The tests fetch requests
 * with poll on their own thread, so a client that waits for an answer has to run on another thread
 * meanwhile. Request value, code and data are checked on the server side, and results and replies
 * on the client side after the client has finished.
 */
#include "platform/commandchannel.h"

#include <cstring>
#include <gtest/gtest.h>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/commandwire.h"
#include "support/tempfolder.h"
#include "support/wait.h"

namespace telvo::platform {
namespace {

constexpr uint32_t kUin = 123456;

class CommandChannelTest : public ::testing::Test {
  protected:
    // The options come by value and their folder is overwritten, so a folder set by the caller has
    // no effect here. A test that needs another folder calls create itself, as the last one does.
    // A null result leaves the reason in m_error.
    std::unique_ptr<CommandChannelServer> makeServer(CommandChannelServer::Open* open,
                                                     CommandChannelOptions options = {}) {
        options.folder = m_folder.path();
        return CommandChannelServer::create(kUin, open, &m_error, options);
    }
    // A raw client that sends exactly these bytes.
    int rawClient(const std::vector<uint8_t>& bytes) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string path = m_folder.file(std::to_string(kUin) + ".ICQ");
        // The copy leaves out the terminator, which the zeroed address supplies.
        std::memcpy(address.sun_path, path.c_str(), path.size());
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        if (!bytes.empty()) {
            // With MSG_NOSIGNAL a peer that has already closed shows up as a failed expectation; a
            // plain send would raise SIGPIPE and end the whole test program.
            EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                      static_cast<ssize_t>(bytes.size()));
        }
        // The caller owns the descriptor. It stays open, so the server sees a silent client and
        // not the end of the stream.
        return fd;
    }
    // Polls until a request arrives (or the bound passes).
    std::optional<CommandRequest> next(CommandChannelServer& server) {
        std::optional<CommandRequest> got;
        // Each poll overwrites got, so if the bound passes the caller receives the empty result of
        // the last attempt.
        support::waitUntil([&] { return (got = server.poll(10)).has_value(); });
        return got;
    }

    support::TempFolder m_folder{"telvo-channel"};
    std::string m_error;
};

TEST_F(CommandChannelTest, SecondServerForTheSameUinGetsAlreadyExists) {
    CommandChannelServer::Open open;
    auto first = makeServer(&open);
    ASSERT_NE(first, nullptr) << m_error;
    EXPECT_EQ(open, CommandChannelServer::Open::Created);
    struct stat info {};
    ASSERT_EQ(::stat(first->socketPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));

    // The first server is still alive here and holds the same number in the same folder.
    EXPECT_EQ(makeServer(&open), nullptr);
    EXPECT_EQ(open, CommandChannelServer::Open::AlreadyExists);
    EXPECT_EQ(m_error, "already exists");
    // the refused attempt left the owner's socket alone
    EXPECT_EQ(sendCommand(kUin, 2, 0, m_folder.path()), CommandResult::Sent);
    // A result of Sent does not tell who took the command; receiving it here shows that the path
    // still leads to the first server.
    ASSERT_TRUE(next(*first).has_value());

    first.reset();
    EXPECT_NE(makeServer(&open), nullptr);  // the lock went with the owner
    EXPECT_EQ(open, CommandChannelServer::Open::Created);
}

TEST_F(CommandChannelTest, StaleSocketFileIsReplacedAndNoSessionIsClear) {
    EXPECT_EQ(sendCommand(kUin, 1, 0, m_folder.path()), CommandResult::NoSession);
    // Now something exists at the socket's path, but it is a plain file that nobody listens on, so
    // the client's answer must be the same as with no file.
    m_folder.write(std::to_string(kUin) + ".ICQ", "left by a crash");
    EXPECT_EQ(sendCommand(kUin, 1, 0, m_folder.path()), CommandResult::NoSession);
    CommandChannelServer::Open open;
    auto server = makeServer(&open);
    ASSERT_NE(server, nullptr) << m_error;
    // The value does not fit in 32 bits: cut to that size it would arrive as -705032704, so the
    // check below covers the full 64-bit width in both sign and size.
    EXPECT_EQ(sendCommand(kUin, 4, -5000000000LL, m_folder.path()), CommandResult::Sent);
    auto request = next(*server);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->code, 4u);
    EXPECT_EQ(request->value, -5000000000LL);
    EXPECT_EQ(request->client, 0u);
}

TEST_F(CommandChannelTest, RequestFiveIsAnsweredOverTheSameConnection) {
    CommandChannelServer::Open open;
    auto server = makeServer(&open);
    ASSERT_NE(server, nullptr) << m_error;
    std::vector<uint8_t> reply;
    // Starts as Failed, so the check for Sent passes only if the client thread really stored that
    // result.
    CommandResult result = CommandResult::Failed;
    // The call waits for its reply, which this test sends from the main thread, so making it there
    // would block the test against itself.
    std::thread client([&] {
        result = sendRequest(kUin, {1, 2, 3}, &reply, 10000, m_folder.path());
    });
    auto request = next(*server);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->code, kCommandWithReply);
    EXPECT_EQ(request->data, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(server->reply(*request, {0, 0, 9}));
    EXPECT_FALSE(server->reply(*request, {1}));  // answered once only
    // The client thread writes result and reply without a lock; they may be read only after this
    // join.
    client.join();
    EXPECT_EQ(result, CommandResult::Sent);
    EXPECT_EQ(reply, (std::vector<uint8_t>{0, 0, 9}));
}

TEST_F(CommandChannelTest, RepliesMayComeLaterAndOutOfOrderAndUnansweredOnesFail) {
    CommandChannelServer::Open open;
    auto server = makeServer(&open);
    ASSERT_NE(server, nullptr);
    // Each client writes only its own slot of both arrays, and the slots are read after the joins,
    // so no lock is needed.
    std::vector<uint8_t> replies[3];
    // Prefilled with Sent, so a failure counted below must have been stored by sendRequest itself.
    CommandResult results[3] = {CommandResult::Sent, CommandResult::Sent, CommandResult::Sent};
    std::vector<CommandRequest> requests;
    std::vector<std::thread> clients;
    for (uint8_t i = 0; i < 3; ++i) {
        clients.emplace_back(
            [&, i] { results[i] = sendRequest(kUin, {i}, &replies[i], 10000, m_folder.path()); });
        // Taking each request before the next client starts fixes the order: requests[i] belongs
        // to client i.
        auto request = next(*server);
        ASSERT_TRUE(request.has_value());
        requests.push_back(*request);
    }
    EXPECT_FALSE(server->poll(0).has_value());  // looking again keeps them waiting
    // The reply is derived from the request's own byte, 12 for client 2 and 10 for client 0, so
    // answers that reached the wrong client would show.
    EXPECT_TRUE(server->reply(requests[2], {static_cast<uint8_t>(requests[2].data[0] + 10)}));
    EXPECT_TRUE(server->reply(requests[0], {static_cast<uint8_t>(requests[0].data[0] + 10)}));
    // Client 1 is still waiting at this point, and its call has to come back with something other
    // than Sent.
    server.reset();  // the third is never answered
    for (auto& c : clients) c.join();
    int failed = 0;
    for (int i = 0; i < 3; ++i) {
        if (results[i] == CommandResult::Sent) {
            EXPECT_EQ(replies[i], (std::vector<uint8_t>{static_cast<uint8_t>(i + 10)}));
        } else {
            ++failed;
        }
    }
    EXPECT_EQ(failed, 1);
}

TEST_F(CommandChannelTest, TruncatedOrOversizedRequestsDoNotStallTheServer) {
    CommandChannelServer::Open open;
    CommandChannelOptions options;
    // Two of the clients below never finish their message, so it is the deadline that ends them; a
    // short one keeps the test quick.
    options.deadlineMs = 200;
    auto server = makeServer(&open, options);
    ASSERT_NE(server, nullptr);
    // Sixteen bytes: the code 5 first, and the length of the data block in the last four, lowest
    // byte first.
    std::vector<uint8_t> header = {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0};
    std::vector<uint8_t> oversized = header;
    // Lowest byte first, 0x01 and 0x10 give 1 + 16 * 256 = 4097.
    oversized[12] = 0x01;
    oversized[13] = 0x10;  // 4097 bytes announced
    int halfHeader = rawClient({5, 0, 0});
    int shortBlock = rawClient(header);  // announces 10 bytes, sends none
    int tooLong = rawClient(oversized);
    EXPECT_TRUE(support::waitUntil([&] {
        server->poll(0);
        return server->rejectedCount() == 3;
    }));
    // each of them was answered with result -1 before it was closed
    for (int fd : {halfHeader, shortBlock, tooLong}) {
        auto answer = wire::readReply(fd, 5000);
        ASSERT_TRUE(answer.has_value());
        // Two bytes of 0xFF are -1 when read as a signed 16-bit number.
        EXPECT_EQ(*answer, (std::vector<uint8_t>{0xFF, 0xFF}));
    }
    // a good request behind them still gets through
    EXPECT_EQ(sendCommand(kUin, 3, 0, m_folder.path()), CommandResult::Sent);
    auto request = next(*server);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->code, 3u);
    // Closed only now, so none of the three rejections can be due to a client hanging up.
    for (int fd : {halfHeader, shortBlock, tooLong}) ::close(fd);
}

TEST_F(CommandChannelTest, ClientOfAnotherUidIsRefused) {
    CommandChannelServer::Open open;
    CommandChannelOptions options;
    // The test's own user can then never match, which exercises the refusal without a second
    // account.
    options.peerUid = ::getuid() + 1;  // as if every client were someone else
    auto server = makeServer(&open, options);
    ASSERT_NE(server, nullptr);
    // Sent does not mean accepted: the client gets it even though the server goes on to refuse the
    // connection.
    EXPECT_EQ(sendCommand(kUin, 2, 0, m_folder.path()), CommandResult::Sent);
    EXPECT_TRUE(support::waitUntil([&] {
        // Checked on every round, so a request handed out before the rejection is counted also
        // fails the test.
        EXPECT_FALSE(server->poll(10).has_value());
        return server->rejectedCount() == 1;
    }));
}

TEST_F(CommandChannelTest, FolderIsPrivateAndChosenByTheEnvironment) {
    std::string folder = m_folder.file("runtime");
    ::setenv("TELVO_RUNTIME_DIR", folder.c_str(), 1);
    std::string chosen = commandChannelFolder();
    ::unsetenv("TELVO_RUNTIME_DIR");
    EXPECT_EQ(chosen, folder + "/");
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // a folder others may write to is tightened; a file is refused
    ::chmod(folder.c_str(), 0777);
    CommandChannelServer::Open open;
    CommandChannelOptions options;
    options.folder = folder;
    // The server is a temporary and is gone after this statement; what matters afterwards is the
    // mode that create left on the folder.
    EXPECT_NE(CommandChannelServer::create(kUin, &open, &m_error, options), nullptr);
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    options.folder = m_folder.write("plainfile", "x");
    EXPECT_EQ(CommandChannelServer::create(kUin, &open, &m_error, options), nullptr);
    EXPECT_EQ(open, CommandChannelServer::Open::Failed);
}

}  // namespace
}  // namespace telvo::platform
