// File transfers between two sessions on loopback.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

#include <sys/resource.h>

#include "core/peer/codec/filepackets.h"
#include "peerfixture.h"
#include "rawpeer.h"

using namespace peertest;
using telvo::peer::Bytes;
namespace fs = std::filesystem;

namespace {

// Runs file transfers between two sessions on loopback and checks the files on disk, the recorded
// events and the log. The fixture connects session a to session b, gives b a received folder under
// a fresh temporary root and removes that root afterwards. Most tests write files into the outbox,
// let offerAndAccept() carry one request to its end on both sides and then compare the folders.
// Others drive the receiving side alone, with a request message made by hand and, where needed, a
// RawPeer in the sender's place.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const fs::path& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

// The same size and seed give the same text on every run, because the mt19937 sequence is fixed by
// the standard.
std::string randomText(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string out(size, 0);
    for (char& c : out) c = static_cast<char>('a' + random() % 26);
    return out;
}

bool has(const std::vector<int>& events, int event) {
    return std::find(events.begin(), events.end(), event) != events.end();
}

// Event numbers are the state without its running bit, plus one.
constexpr int eventOf(int state) {
    // A state of 0x85 loses its running bit, becomes 5 and gives event 6; 0x05 gives 6 as well.
    return (state & 0x7F) + 1;
}

class TransferLoopback : public ::testing::Test {
  protected:
    TestPeer a{1001};
    TestPeer b{2002};
    fs::path root;
    fs::path outbox;
    fs::path received;

    void SetUp() override {
        char pattern[] = "/tmp/telvo-transfer-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        outbox = root / "out";
        received = root / "in";
        fs::create_directories(outbox);
        fs::create_directories(received);
        b.set("Received", received.string());
        a.set("NICK", "alice");
        b.set("NICK", "bob");
        a.knowEachOther(b);
        ASSERT_EQ(telvo::peer::connectContact(a.session(), b.uin()), 0);
        // Each session learns of the connection on its own, so both must report it before a
        // request can go out.
        ASSERT_TRUE(waitUntil([&] {
            return telvo::peer::isConnected(a.session(), b.uin()) &&
                   telvo::peer::isConnected(b.session(), a.uin());
        }));
    }
    void TearDown() override { fs::remove_all(root); }

    // Offers the file spec and accepts it on the other side; waits for both ends.
    Delivered offerAndAccept(const std::string& fileSpec) {
        EXPECT_EQ(ICQRequestFile(a.session(), 0, b.uin(), "files", fileSpec.c_str()), 1);
        EXPECT_TRUE(waitUntil([&] { return !b.delivered().empty(); }));
        // The oldest request is taken, so this helper serves one offer per test; a second call
        // would accept the first request again.
        Delivered request = b.delivered().front();
        auto message = makeMessage(MSG_FILE, request.text, request.sequence);
        EXPECT_EQ(ICQAcceptRequest(b.user(a.uin()), message.get()), 1);
        // FILE_ENDED also follows a skip or a failure, so it only says that both sides are done.
        // Tests look for the other events to learn the result.
        EXPECT_TRUE(waitUntil([&] {
            return has(a.fileEvents(), eventOf(FILE_ENDED)) &&
                   has(b.fileEvents(), eventOf(FILE_ENDED));
        }));
        return request;
    }
};

}  // namespace

TEST_F(TransferLoopback, ThreeMatchingFilesArriveIntact) {
    std::map<std::string, std::string> files = {
        {"a.txt", randomText(5000, 1)}, {"b.txt", "x"}, {"c.txt", randomText(10000, 2)}};
    for (auto& [name, data] : files) write(outbox / name, data);
    write(outbox / "d.dat", "not offered");
    Delivered request = offerAndAccept((outbox / "*.txt").string());
    // The text holds the description, the pattern without its folder and the total size, split by
    // 0xFE. The sizes add up as 5000 + 1 + 10000 = 15001, and d.dat is not counted.
    EXPECT_EQ(request.text,
              "files\xFE*.txt\xFE"
              "15001");
    for (auto& [name, data] : files) EXPECT_EQ(contents(received / name), data) << name;
    EXPECT_FALSE(fs::exists(received / "d.dat"));
    EXPECT_TRUE(has(b.fileEvents(), eventOf(FILE_RECEIVED)));
    EXPECT_TRUE(has(a.fileEvents(), eventOf(FILE_SENT)));
}

TEST_F(TransferLoopback, AnExistingFileIsResumedAtItsSize) {
    std::string data = randomText(7000, 3);
    write(outbox / "big.txt", data);
    write(received / "big.txt", data.substr(0, 3000));
    // This flag on the contact decides without a window: the 3000 bytes already there and the 4000
    // after them must make up the sent file.
    b.user(a.uin())->flags.fetch_or(UF_RESUMEFILES);
    offerAndAccept((outbox / "*.txt").string());
    EXPECT_EQ(contents(received / "big.txt"), data);
    EXPECT_TRUE(has(b.fileEvents(), eventOf(FILE_RECEIVED)));
}

TEST_F(TransferLoopback, ResumeAllAsksOnceForSeveralExistingFiles) {
    b.transferWindow = 77001;
    // The ALL bit lets the first answer stand for later files too, so two.txt raises no second
    // UM_FILEEXISTS.
    b.existingDecision = FILE_DECIDE_RESUME | FILE_DECIDE_ALL;
    for (const char* name : {"one.txt", "two.txt"}) {
        // Each file repeats the first letter of its own name, so bytes that end up in the wrong
        // file would show.
        write(outbox / name, std::string(4000, name[0]));
        write(received / name, std::string(1000, name[0]));
    }
    offerAndAccept((outbox / "*.txt").string());
    EXPECT_EQ(b.posted(UM_FILEEXISTS).size(), 1u);
    EXPECT_EQ(contents(received / "one.txt"), std::string(4000, 'o'));
    EXPECT_EQ(contents(received / "two.txt"), std::string(4000, 't'));
    EXPECT_EQ(b.posted(UM_FILENAME).size(), 2u);
    EXPECT_EQ(b.posted(UM_FILENAME).front().text, "one.txt");
}

TEST_F(TransferLoopback, ReplaceCutsTheExistingFile) {
    b.transferWindow = 77002;
    b.existingDecision = FILE_DECIDE_REPLACE;
    write(outbox / "r.txt", "new contents");
    // The old text is longer than the new one, so writing over it without cutting would leave a
    // visible tail.
    write(received / "r.txt", "old contents that are longer");
    offerAndAccept((outbox / "r.txt").string());
    EXPECT_EQ(contents(received / "r.txt"), "new contents");
}

TEST_F(TransferLoopback, WithoutAWindowAnExistingFileIsSkippedAndLeft) {
    write(outbox / "a.txt", "first");
    write(outbox / "b.txt", "second");
    write(outbox / "c.txt", "third");
    // With transferWindow at 0 nobody can be asked about b.txt, so it must keep its contents,
    // while the files before and after it still arrive.
    write(received / "b.txt", "keep me");
    offerAndAccept((outbox / "*.txt").string());
    EXPECT_EQ(contents(received / "a.txt"), "first");
    EXPECT_EQ(contents(received / "b.txt"), "keep me");
    EXPECT_EQ(contents(received / "c.txt"), "third");
    EXPECT_TRUE(has(a.fileEvents(), eventOf(FILE_SKIPPED)));
}

TEST_F(TransferLoopback, SkipPressedOnTheSendingSideGoesOnWithTheNextFile) {
    a.transferWindow = 77003;
    a.skipOnName = "b.txt";
    write(outbox / "a.txt", "first");
    write(outbox / "b.txt", randomText(9000, 7));
    write(outbox / "c.txt", "third");
    offerAndAccept((outbox / "*.txt").string());
    EXPECT_EQ(contents(received / "a.txt"), "first");
    // Some blocks may have gone out before the skip takes effect, so a part of b.txt can be on
    // disk. contents() gives an empty string for a missing file, which passes too.
    EXPECT_LT(contents(received / "b.txt").size(), 9000u);
    EXPECT_EQ(contents(received / "c.txt"), "third");
    EXPECT_TRUE(has(a.fileEvents(), eventOf(FILE_SKIPPED)));
}

TEST_F(TransferLoopback, SpeedFiftyWaitsAfterEachBlock) {
    CountingClock clock;
    a.session()->timeSource = &clock;
    a.set("File:Speed", "50");
    write(outbox / "s.txt", randomText(5000, 4));  // three blocks
    offerAndAccept((outbox / "s.txt").string());
    EXPECT_EQ(contents(received / "s.txt").size(), 5000u);
    // Each of the three blocks asks for 50 * 50 = 2500 ms, 7500 ms in all, which the clock adds up
    // without sleeping.
    EXPECT_EQ(clock.total(), 3 * 50 * 50);
    // The clock is a local variable and the session outlives it, so the pointer is cleared before
    // the clock is destroyed.
    a.session()->timeSource = nullptr;
}

TEST_F(TransferLoopback, FullSpeedDoesNotWait) {
    CountingClock clock;
    a.session()->timeSource = &clock;
    write(outbox / "f.txt", randomText(5000, 5));
    offerAndAccept((outbox / "f.txt").string());
    // File:Speed is not set here, so this also covers the default.
    EXPECT_EQ(clock.total(), 0);
    a.session()->timeSource = nullptr;
}

TEST_F(TransferLoopback, AnEmptyFileEndsReceived) {
    // There are no bytes whose arrival could complete this file, yet it must be created and
    // reported as received.
    write(outbox / "empty.txt", "");
    offerAndAccept((outbox / "*.txt").string());
    EXPECT_TRUE(fs::exists(received / "empty.txt"));
    EXPECT_TRUE(has(b.fileEvents(), eventOf(FILE_RECEIVED)));
}

TEST_F(TransferLoopback, NothingMatchingIsReportedToTheWindow) {
    // The contact's own window is passed so that the failure has somewhere to go: UM_FILEREQUEST
    // with 1 as its second parameter.
    TelvoWindow window = a.user(b.uin())->messageWindow;
    EXPECT_EQ(ICQRequestFile(a.session(), window, b.uin(), "x", (outbox / "*.none").c_str()), 0);
    auto posted = a.posted(UM_FILEREQUEST);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].second, 1);
    EXPECT_TRUE(b.delivered().empty());
}

TEST_F(TransferLoopback, ARefusalIsNotShownToTheSender) {
    write(outbox / "a.txt", "a");
    ASSERT_EQ(ICQRequestFile(a.session(), 0, b.uin(), "files", (outbox / "a.txt").c_str()), 1);
    ASSERT_TRUE(waitUntil([&] { return !b.delivered().empty(); }));
    auto message =
        makeMessage(MSG_FILE, b.delivered().front().text, b.delivered().front().sequence);
    ASSERT_EQ(ICQRejectRequest(b.user(a.uin()), message.get(), "no thanks"), 1);
    // The absence of an event cannot be waited for, so the refusal gets 200 ms to arrive before
    // the sender's records are checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(a.awayTexts().empty());
    EXPECT_TRUE(a.fileEvents().empty());
}

TEST_F(TransferLoopback, ASilentTransferTimesOutAfter120Seconds) {
    // accepted, but the sender never comes
    auto message = makeMessage(MSG_FILE,
                               "d\xFEx.txt\xFE"
                               "10",
                               999);
    ASSERT_EQ(ICQAcceptRequest(b.user(a.uin()), message.get()), 1);
    // The ticks are given by hand instead of waiting two minutes. After 120 of them the transfer
    // must still be open; the 121st reports the timeout.
    for (int second = 0; second < 120; ++second) telvo::transfer::secondTick(b.session());
    EXPECT_FALSE(has(b.fileEvents(), eventOf(FILE_TIMEDOUT)));
    telvo::transfer::secondTick(b.session());
    EXPECT_TRUE(has(b.fileEvents(), eventOf(FILE_TIMEDOUT)));
}

TEST_F(TransferLoopback, AFailedWriteEndsTheTransferAndKeepsWhatArrived) {
    std::string data = randomText(10000, 6);
    write(outbox / "w.txt", data);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write fails with an error that the receiver can handle.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    // Only the soft limit is lowered, so the saved one can be put back without privileges. It
    // holds for the whole process, which is why it is restored right after the transfer.
    limit.rlim_cur = 3000;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    offerAndAccept((outbox / "w.txt").string());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(has(b.fileEvents(), eventOf(FILE_FAILED)));
    // The first 3000 bytes fit under the limit and must stay on disk after the failure.
    EXPECT_EQ(contents(received / "w.txt"), data.substr(0, 3000));
    EXPECT_TRUE(b.logged("Error writing " + (received / "w.txt").string() + ": "));
}

TEST_F(TransferLoopback, DataReachesTheDiskEverySixtyFourKilobytes) {
    std::string data = randomText(600 * 1024, 7);
    write(outbox / "long.txt", data);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    limit.rlim_cur = 70 * 1024;  // the second 64 KB piece cannot be written
    ::setrlimit(RLIMIT_FSIZE, &limit);
    offerAndAccept((outbox / "long.txt").string());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(has(b.fileEvents(), eventOf(FILE_FAILED)));
    PeerState* peer = telvo::peer::state(b.session());
    // The ended transfer is still in the list, and the lock keeps the list steady while its byte
    // count is read.
    std::lock_guard lock(peer->mutex);
    ASSERT_FALSE(peer->transfers.empty());
    // the failure showed with the second piece, not after a large buffer
    EXPECT_LE(peer->transfers.front()->bytesDone.load(), 128u * 1024u);
    // This is the first 64 KB piece plus the 6 KB of the second that still fit under the limit.
    EXPECT_EQ(fs::file_size(received / "long.txt"), 70u * 1024u);
}

TEST_F(TransferLoopback, ReceivedNamesStayInsideTheReceivedFolder) {
    auto message = makeMessage(MSG_FILE,
                               "d\xFE"
                               "evil\xFE"
                               "8",
                               999);
    ASSERT_EQ(ICQAcceptRequest(b.user(a.uin()), message.get()), 1);
    RawPeer sender(telvo::peer::state(b.session())->filePort);
    // The handshake carries a's uin because b has just accepted a file from that contact; an
    // unknown uin is turned away, as the next test shows.
    sender.sendFramed(handshakeFrom(a.uin(), 1));
    sender.sendFramed(telvo::peer::encodeFileStart({2, 8, 100, "raw"}));
    Bytes packet;
    ASSERT_TRUE(sender.readFrame(packet));
    ASSERT_TRUE(telvo::peer::decodeFileStartAnswer(packet.data(), packet.size()));
    // Backslashes count as separators here: only the last part may survive, so the file must
    // become evil.txt inside the received folder.
    sender.sendFramed(telvo::peer::encodeFileInfo({"..\\..\\evil.txt", 4, 100}));
    ASSERT_TRUE(sender.readFrame(packet));
    ASSERT_TRUE(telvo::peer::decodeFileResume(packet.data(), packet.size()));
    uint8_t bytes[4] = {'e', 'v', 'i', 'l'};
    sender.sendFramed(telvo::peer::encodeFileData(bytes, 4));
    // After the last slash only dots remain, which is no usable file name, so the receiver must
    // close the connection instead of answering.
    sender.sendFramed(telvo::peer::encodeFileInfo({"../..", 4, 100}));
    EXPECT_TRUE(sender.closedByPeer());
    EXPECT_EQ(contents(received / "evil.txt"), "evil");
    EXPECT_FALSE(fs::exists(root / "evil.txt"));
    EXPECT_FALSE(fs::exists(root / "out" / "evil.txt"));
    ASSERT_TRUE(waitUntil([&] { return has(b.fileEvents(), eventOf(FILE_ENDED)); }));
    EXPECT_TRUE(has(b.fileEvents(), eventOf(FILE_FAILED)));
}

TEST_F(TransferLoopback, MalformedFilePacketsEndTheConnection) {
    struct Attack {
        Bytes start;
    };
    Bytes truncated = telvo::peer::encodeFileStart({1, 1, 100, "raw"});
    truncated.resize(10);
    Bytes absurdNick = telvo::peer::encodeFileStart({1, 1, 100, "raw"});
    // Offsets 17 and 18 are the nick's length, low byte first: 0xFF 0x7F claims 32767 bytes, far
    // more than the packet has.
    absurdNick[17] = 0xFF;
    absurdNick[18] = 0x7F;
    for (const Bytes& start : {truncated, absurdNick, Bytes{9, 9, 9}}) {
        // Each bad packet costs its connection, so every round needs a newly accepted request and
        // a new socket.
        auto message = makeMessage(MSG_FILE,
                                   "d\xFEx\xFE"
                                   "1",
                                   999);
        ASSERT_EQ(ICQAcceptRequest(b.user(a.uin()), message.get()), 1);
        RawPeer sender(telvo::peer::state(b.session())->filePort);
        sender.sendFramed(handshakeFrom(a.uin(), 1));
        sender.sendFramed(start);
        EXPECT_TRUE(sender.closedByPeer());
    }
    // a stranger is not served at all
    RawPeer stranger(telvo::peer::state(b.session())->filePort);
    // This uin is not among b's contacts and no file was accepted from it, so the handshake alone
    // must end the connection.
    stranger.sendFramed(handshakeFrom(4242, 1));
    EXPECT_TRUE(stranger.closedByPeer());
    EXPECT_TRUE(b.logged("File from 4242 (127.0.0.1 rejected"));
    EXPECT_TRUE(fs::is_empty(received));
}

// What the offer and the file packets declare bounds what reaches the disk.
TEST_F(TransferLoopback, DataPastTheDeclaredSizeIsStoppedAndRemoved) {
    struct Case {
        const char* why;
        uint32_t announced;  // in the file transfer's first packet
        uint32_t fileSize;   // in the file's own packet
        size_t sent;
    };
    const Case cases[] = {
        {"20 MB after an offer of 100 bytes", 100, 100, 20u << 20},
        {"more than the file's own packet says", 100, 50, 100},
        {"a transfer announcing more than was offered", 20u << 20, 20u << 20, 20u << 20},
    };
    std::vector<uint8_t> block(2048, 'z');
    int number = 0;
    for (const Case& c : cases) {
        const std::string name = "big" + std::to_string(++number) + ".bin";
        auto message = makeMessage(MSG_FILE, "d\xFE" + name + "\xFE" + "100", 900 + number);
        ASSERT_EQ(ICQAcceptRequest(b.user(a.uin()), message.get()), 1) << c.why;
        RawPeer sender(telvo::peer::state(b.session())->filePort);
        sender.sendFramed(handshakeFrom(a.uin(), 1));
        sender.sendFramed(telvo::peer::encodeFileStart({1, c.announced, 100, "raw"}));
        Bytes packet;
        if (c.announced <= 100) {
            ASSERT_TRUE(sender.readFrame(packet)) << c.why;
            sender.sendFramed(telvo::peer::encodeFileInfo({name, c.fileSize, 100}));
            ASSERT_TRUE(sender.readFrame(packet)) << c.why;
            // sent until the receiver hangs up
            for (size_t done = 0; done < c.sent; done += block.size()) {
                Bytes data = telvo::peer::encodeFileData(block.data(),
                                                         std::min(block.size(), c.sent - done));
                if (::send(sender.fd(), telvo::peer::frame(data).data(), data.size() + 2,
                           MSG_NOSIGNAL) < 0)
                    break;
            }
        }
        EXPECT_TRUE(sender.closedByPeer()) << c.why;
        EXPECT_FALSE(fs::exists(received / name)) << c.why;
    }
    ASSERT_TRUE(waitUntil([&] { return b.logged("is longer than it was declared; removed"); }));
    EXPECT_TRUE(b.logged("bytes announced, 100 offered; refused"));
}

TEST_F(TransferLoopback, ReceivedFilesArePrivate) {
    const fs::path fresh = root / "fresh";
    b.set("Received", fresh.string());
    write(outbox / "secret.txt", "only for you");
    offerAndAccept((outbox / "secret.txt").string());
    EXPECT_EQ(contents(fresh / "secret.txt"), "only for you");
    EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(fresh / "secret.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}
