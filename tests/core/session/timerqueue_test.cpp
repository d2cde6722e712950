#include <cstdio>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/commandchannel.h"
#include "platform/commandwire.h"
#include "sessionfixture.h"
#include "telvo/wm.h"

namespace telvo::test {
namespace {

// What the fake hooks saw; the hooks are plain function pointers.
struct Seen {
    std::atomic<int> seconds{0};
    std::atomic<int> minutes{0};
    std::atomic<int> minuteBroadcasts{0};
    std::atomic<int> statusSent{0};
    std::atomic<int> lastMode{12345};
    std::atomic<int> modeCalls{0};
    std::atomic<int> disconnects{0};
};
// Points at the running test's counters. It must be set before a session starts and stay set until
// the last one has stopped.
Seen* g_seen = nullptr;

constexpr uint32_t kContact = 777;

class TimerQueue : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        g_seen = &m_seen;
        SessionHooks& hooks = sessionHooks();
        hooks.protocolSecond = [](ICQSession*) { ++g_seen->seconds; };
        hooks.protocolMinute = [](ICQSession*) { ++g_seen->minutes; };
        hooks.broadcast = [](ICQSession*, uint32_t message, TelvoParam, TelvoParam) {
            if (message == UM_MINUTE)
                ++g_seen->minuteBroadcasts;
        };
        hooks.sendStatus = [](ICQSession*) { ++g_seen->statusSent; };
        hooks.setMode = [](ICQSession*, int32_t mode) {
            g_seen->lastMode = mode;
            ++g_seen->modeCalls;
            return 0;
        };
        hooks.disconnect = [](ICQSession*) {
            ++g_seen->disconnects;
            return 1;
        };
        hooks.contactMode = [](ICQSession*, uint32_t uin, int32_t* mode) {
            if (uin != kContact)
                return -1;
            *mode = 0x20011;
            return 0;
        };
        hooks.contactPeerOpen = [](ICQSession*, uint32_t uin, int* open) {
            if (uin != kContact)
                return -1;
            *open = 1;
            return 0;
        };
        hooks.queryUserField = [](ICQSession*, uint32_t uin, int selector, char* buffer,
                                  size_t size) {
            if (uin != kContact)
                return -1;
            const char* text = selector == 1 ? "Nicky" : selector == 4 ? "n@example.org" : "";
            std::snprintf(buffer, size, "%s", text);
            return 0;
        };
    }
    void TearDown() override {
        SessionTest::TearDown();
        g_seen = nullptr;
    }

    // Request 5 through the channel; the answered block.
    std::vector<uint8_t> ask(uint8_t type, uint32_t uin, size_t size, uint8_t extra = 0) {
        // The filling makes bytes that the session did not write recognisable: an untouched 32-bit
        // field reads 0xAAAAAAAA.
        std::vector<uint8_t> block(size, 0xAA);
        block[0] = block[1] = 0;
        // Bytes 0 and 1 take the result, byte 2 the type and bytes 3 to 6 the UIN, lowest byte
        // first: 777 becomes 09 03 00 00. The size check in the loop lets a test ask with a block
        // too short for the UIN.
        block[2] = type;
        for (int i = 0; i < 4 && 3 + i < static_cast<int>(size); ++i)
            block[3 + i] = static_cast<uint8_t>(uin >> (8 * i));
        // Type 6 carries its selector in byte 7, so its blocks must have at least 8 bytes.
        if (type == 6)
            block[7] = extra;
        std::vector<uint8_t> answer;
        // EXPECT, because ASSERT can't be used in a function that returns a value. After a failure
        // the tests see whatever answer arrived.
        EXPECT_EQ(platform::sendRequest(m_uin, block, &answer, 10000),
                  platform::CommandResult::Sent);
        return answer;
    }
    // The timer thread has read the clock once it made its first birthday check.
    static void waitForTimer(ICQSession* session) {
        // Moving the clock earlier could make the new time the thread's first reading, and no
        // second would be counted.
        ASSERT_TRUE(waitUntil([&] { return session->lastDay.load() != 0; }));
    }
    static int16_t result(const std::vector<uint8_t>& block) {
        // The low byte comes first and the sign is kept, so FF FF reads as -1. An answer without a
        // result gives 99, which matches neither 0 nor -1.
        return block.size() < 2 ? 99 : static_cast<int16_t>(block[0] | block[1] << 8);
    }
    static uint32_t at32(const std::vector<uint8_t>& block, size_t at) {
        // The top byte is made unsigned before the shift, so that a value such as 0xAA does not
        // run into the sign bit. The block must reach to at + 3.
        return block[at] | block[at + 1] << 8 | block[at + 2] << 16 |
               static_cast<uint32_t>(block[at + 3]) << 24;
    }

    Seen m_seen;
};

TEST_F(TimerQueue, SecondsAndMinutesFollowTheClock) {
    ICQSession* session = start();
    ASSERT_NE(session, nullptr);
    // nothing runs while the clock stands still
    waitForTimer(session);
    int before = m_seen.seconds.load();
    m_clock.advanceSeconds(1);
    EXPECT_TRUE(waitUntil([&] { return m_seen.seconds.load() == before + 1; }));
    EXPECT_EQ(m_seen.minutes.load(), 0);
    m_clock.advanceSeconds(61);
    EXPECT_TRUE(waitUntil([&] { return m_seen.minutes.load() == 1; }));
    EXPECT_EQ(m_seen.minuteBroadcasts.load(), 1);
    // The jump of 61 seconds, from 13:05:10 to 13:06:11, counts as one second and one minute:
    // missed seconds are not made up for, so the total is before + 2.
    EXPECT_EQ(m_seen.seconds.load(), before + 2);
}

TEST_F(TimerQueue, BirthdayFollowsTheDay) {
    set("BDAY", "23");
    set("BMONTH", "12");
    ICQSession* session = start();
    ASSERT_NE(session, nullptr);
    waitForTimer(session);
    EXPECT_EQ(session->flags.load() & SF_BIRTHDAY, 0u);
    // The clock starts on 22 December, the day before the birthday set above. Reaching the 23rd
    // must raise the flag and send the status, and the 24th must clear the flag again.
    m_clock.setDay(23, 12);
    EXPECT_TRUE(waitUntil([&] { return (session->flags.load() & SF_BIRTHDAY) != 0; }));
    EXPECT_TRUE(waitUntil([&] { return m_seen.statusSent.load() >= 1; }));
    m_clock.setDay(24, 12);
    EXPECT_TRUE(waitUntil([&] { return (session->flags.load() & SF_BIRTHDAY) == 0; }));
}

// The place of a pretend pointer, global because the hook lambdas capture nothing.
std::atomic<int> g_pointerX{100};
std::atomic<int> g_pointerY{200};

TEST_F(TimerQueue, MoveMouseNudgesAnIdlePointerEverySecond) {
    // The key lies in the section ReservedKeys and not under the UIN, so set() can't write it.
    store()->write("ReservedKeys", "MoveMouse", "1", 1);
    sessionHooks().pointerPosition = [](int* x, int* y) {
        *x = g_pointerX;
        *y = g_pointerY;
        return true;
    };
    sessionHooks().movePointer = [](int x, int y) {
        g_pointerX = x;
        g_pointerY = y;
    };
    ICQSession* session = start();
    ASSERT_NE(session, nullptr);
    waitForTimer(session);
    m_clock.advanceSeconds(1);
    // Nudges go back and forth: from 100, 200 to 101, 201 in one second and back in the next, so
    // the pointer does not wander.
    EXPECT_TRUE(waitUntil([] { return g_pointerX == 101 && g_pointerY == 201; }));
    m_clock.advanceSeconds(1);
    EXPECT_TRUE(waitUntil([] { return g_pointerX == 100 && g_pointerY == 200; }));
    // a pointer that moved is left alone for that second
    int before = m_seen.seconds.load();
    // As if the user had moved it: the timer left it at 100 and now finds 50.
    g_pointerX = 50;
    m_clock.advanceSeconds(1);
    // A pointer that stays put gives nothing to wait for, so the seconds counter shows that the
    // tick has come.
    EXPECT_TRUE(waitUntil([&] { return m_seen.seconds.load() > before; }));
    EXPECT_EQ(g_pointerX.load(), 50);
}

TEST_F(TimerQueue, ModeRequests) {
    ICQSession* session = start();
    ASSERT_NE(session, nullptr);
    // offline asked from outside is the user's choice: a disconnect
    ASSERT_EQ(platform::sendCommand(m_uin, 4, 0x1FF), platform::CommandResult::Sent);
    EXPECT_TRUE(waitUntil([&] { return m_seen.disconnects.load() == 1; }));
    EXPECT_EQ(m_seen.modeCalls.load(), 0);
    ASSERT_EQ(platform::sendCommand(m_uin, 4, 1), platform::CommandResult::Sent);
    EXPECT_TRUE(waitUntil([&] { return m_seen.modeCalls.load() == 1; }));
    EXPECT_EQ(m_seen.lastMode.load(), 1);
}

TEST_F(TimerQueue, ShowAndCloseReachTheMainWindow) {
    ICQSession* session = start();
    ASSERT_NE(session, nullptr);
    set("Configure", "2");
    RecordingWindow window;
    ASSERT_EQ(ICQRegister(session, window.handle(), nullptr), 1);
    ASSERT_EQ(platform::sendCommand(m_uin, 2, 0), platform::CommandResult::Sent);
    EXPECT_TRUE(waitUntil([&] { return window.count(UM_SHOWMAIN) == 1; }, &window));
    EXPECT_EQ(m_seen.modeCalls.load(), 0);  // 2 only shows
    ASSERT_EQ(platform::sendCommand(m_uin, 3, 0), platform::CommandResult::Sent);
    EXPECT_TRUE(waitUntil([&] { return window.count(TELVO_WM_CLOSE) == 1; }, &window));
    // The window is a local, so it is taken out of the session before it goes and before TearDown
    // stops the session.
    ICQDeRegister(session, window.handle());
}

TEST_F(TimerQueue, CloseBeforeTheMainWindowExistsIsKeptForIt) {
    ICQSession* session = start();
    ASSERT_NE(session, nullptr);
    set("Configure", "2");
    waitForTimer(session);
    // a script that closes the program right after starting it
    ASSERT_EQ(platform::sendCommand(m_uin, 3, 0), platform::CommandResult::Sent);
    // Created only after the close request was sent, so the message it gets can only come from the
    // request the session kept.
    RecordingWindow window;
    ASSERT_EQ(ICQRegister(session, window.handle(), nullptr), 1);
    EXPECT_TRUE(waitUntil([&] { return window.count(TELVO_WM_CLOSE) == 1; }, &window));
    ICQDeRegister(session, window.handle());
}

TEST_F(TimerQueue, QueriesAnswerThroughTheChannel) {
    ICQSession* session = start();
    ASSERT_NE(session, nullptr);

    // Seven bytes of head and a 32-bit answer at offset 7 make the 11 bytes that types 2 and 4 ask
    // for.
    auto status = ask(2, kContact, 11);
    EXPECT_EQ(result(status), 0);
    EXPECT_EQ(at32(status, 7), 0x20011u);
    auto unknown = ask(2, 999, 11);
    EXPECT_EQ(result(unknown), -1);
    EXPECT_EQ(at32(unknown, 7), 0xAAAAAAAAu);  // answer field untouched

    auto connection = ask(4, kContact, 11);
    EXPECT_EQ(result(connection), 0);
    EXPECT_EQ(at32(connection, 7), 1u);
    EXPECT_EQ(result(ask(4, 999, 11)), -1);

    // Type 5 needs no UIN and puts its answer there: byte 3 tells whether SF_CONNECTING is set,
    // and the mode follows at offset 4, -1 at first.
    auto state = ask(5, 0, 8);
    EXPECT_EQ(result(state), 0);
    EXPECT_EQ(state[3], 0);
    EXPECT_EQ(static_cast<int32_t>(at32(state, 4)), -1);
    session->flags.fetch_or(SF_CONNECTING);
    session->mode.store(1);
    state = ask(5, 0, 8);
    EXPECT_EQ(state[3], 1);
    EXPECT_EQ(at32(state, 4), 1u);

    // The first 8 bytes are the head with the selector, and the 64 after them are room for the
    // text, which comes back ended by a zero.
    auto nick = ask(6, kContact, 8 + 64, 1);
    EXPECT_EQ(result(nick), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(nick.data() + 8), "Nicky");
    EXPECT_EQ(result(ask(6, 999, 8 + 64, 1)), -1);
}

TEST_F(TimerQueue, BadRequestsGetMinusOneAndTheSessionGoesOn) {
    ICQSession* session = start();
    ASSERT_NE(session, nullptr);
    // types 8 and up are the control requests; 200 is none of them
    EXPECT_EQ(result(ask(200, 0, 8)), -1);
    EXPECT_TRUE(logHas("Unknow queue command received"));
    // a block too short for its type
    EXPECT_EQ(result(ask(2, kContact, 5)), -1);
    // no block at all
    std::vector<uint8_t> answer;
    ASSERT_EQ(platform::sendRequest(m_uin, {}, &answer, 10000), platform::CommandResult::Sent);
    // Even a request without a block is answered with at least two bytes; a shorter answer would
    // read as 99 here.
    EXPECT_EQ(result(answer), -1);
    // a missing export answers -1 with a line
    sessionHooks().contactMode = nullptr;
    EXPECT_EQ(result(ask(2, kContact, 11)), -1);
    EXPECT_TRUE(logHas("Queue request not available yet: contact status"));
    // Another query still works, so the bad requests ended neither the timer thread nor the
    // channel.
    EXPECT_EQ(result(ask(5, 0, 8)), 0);
}

TEST_F(TimerQueue, TruncatedRequestAnswersMinusOneAndTheSessionGoesOn) {
    ICQSession* session = start();
    ASSERT_NE(session, nullptr);
    // a header that promises a longer block than it sends, then silence
    uint8_t frame[16 + 5] = {5};
    // The first byte 5 is the request and byte 12 the length of the block: 11 bytes are promised
    // after the 16-byte header, but only 5 are sent.
    frame[12] = 11;
    std::string path = platform::commandChannelFolder() + std::to_string(m_uin) + ".ICQ";
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path is copied without its final zero, which the zeroed address supplies; this needs a
    // path shorter than sun_path.
    std::memcpy(address.sun_path, path.c_str(), path.size());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // MSG_NOSIGNAL turns a connection closed by the session into a failed check instead of a
    // signal that ends the test program.
    ASSERT_EQ(::send(fd, frame, sizeof frame, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof frame));
    // after the channel's deadline the session answers -1 and closes
    auto answer = platform::wire::readReply(fd, 10000);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(result(*answer), -1);
    ::close(fd);
    // A fresh request on a new connection shows that the stalled one did not keep the channel
    // blocked.
    EXPECT_EQ(result(ask(5, 0, 8)), 0);
}

}  // namespace
}  // namespace telvo::test
