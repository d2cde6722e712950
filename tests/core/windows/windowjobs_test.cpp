// Window jobs without a toolkit: the factory makes recording windows, and a
// window "closes" when the test reports it destroyed.
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

#include "core/windows/sessionfixture.h"
#include "platform/recordingwindow.h"
#include "telvo/dialogdata.h"
#include "telvo/events.h"
#include "telvo/windows.h"
#include "telvo/wm.h"

namespace telvo::test {
namespace {

// Windows the factory made, with the texts their controls were given.
struct Made {
    int type = 0;
    std::unique_ptr<platform::RecordingWindow> window;
    std::map<int, std::string> texts;
};
// Owns its entries until TearDown deletes them. It sits at file scope because the factory is a
// plain function and can't capture a fixture; a Made pointer taken by a test stays valid when the
// vector grows.
std::vector<Made*> g_made;

TelvoWindow recordingFactory(ICQSession*, int type, void*) {
    auto* made = new Made;
    made->type = type;
    made->window = std::make_unique<platform::RecordingWindow>();
    // The handler is in place before the handle is returned, so texts sent right after creation
    // are caught too.
    made->window->setHandler([made](uint32_t message, TelvoParam first, TelvoParam second) {
        if (message == UM_SETTEXT)
            made->texts[int(first)] = second ? reinterpret_cast<const char*>(second) : "";
        return TelvoParam(0);
    });
    g_made.push_back(made);
    return made->window->handle();
}

class WindowJobsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        windows::windowHost() = windows::WindowHost{};
        fixture = std::make_unique<SessionFixture>(main.handle());
        // Has to be stored before a test clicks or composes, since this is where the session finds
        // the function that makes its windows.
        fixture->session->windowFactory.store(&recordingFactory);
    }
    void TearDown() override {
        // Reported while the session is still alive, because closing a window writes to the
        // session and its users. Windows a test has already closed are reported a second time
        // here.
        for (Made* made : g_made) {
            windows::windowDestroyed(made->window->handle());
            delete made;
        }
        // The list outlives the test, and the next one counts its windows from zero.
        g_made.clear();
        fixture.reset();
        windows::windowHost() = windows::WindowHost{};
    }
    void close(Made* made) { windows::windowDestroyed(made->window->handle()); }

    platform::RecordingWindow main;
    std::unique_ptr<SessionFixture> fixture;
};

TEST_F(WindowJobsTest, SecondClickOnlyFocusesTheOpenWindow) {
    ICQUser* user = fixture->add(1001, "Echo");
    fixture->deliver(1001, 1, "hello there");
    ASSERT_EQ(fixture->queued(user), 1u);

    // The second argument asks for a compose window when nothing is queued. Here a message is
    // waiting, so the window opens with that message's type, 1, and not 0xFF01.
    ICQUserClick(user, 1);
    ASSERT_EQ(g_made.size(), 1u);
    EXPECT_EQ(g_made[0]->type, 1);
    EXPECT_EQ(g_made[0]->texts[255], "hello there");
    EXPECT_EQ(g_made[0]->texts[251], "1001");
    EXPECT_EQ(user->messageWindow.load(), g_made[0]->window->handle());
    EXPECT_GT(user->messageThread.load(), 0);

    ICQUserClick(user, 1);
    EXPECT_EQ(g_made.size(), 1u) << "a second click must not open another window";
    // Asks for two UM_ACTIVATE messages: opening the window accounts for one and the second click
    // for the other. The five seconds are only an upper limit for the wait.
    EXPECT_TRUE(g_made[0]->window->waitForMessage(UM_ACTIVATE, std::chrono::seconds(5), 2));
    EXPECT_EQ(g_made[0]->window->last(UM_ACTIVATE)->first, 1);
}

TEST_F(WindowJobsTest, ComposeFlagDecidesForAUserWithoutMessages) {
    ICQUser* user = fixture->add(1002, "Quiet");
    // With an empty queue and a zero flag the click opens nothing; the same click with 1 composes.
    ICQUserClick(user, 0);
    EXPECT_TRUE(g_made.empty());
    ICQUserClick(user, 1);
    ASSERT_EQ(g_made.size(), 1u);
    EXPECT_EQ(g_made[0]->type, 0xFF01);
    EXPECT_EQ(g_made[0]->texts[251], "1002");
    EXPECT_EQ(g_made[0]->texts[250], "Quiet");
    // Composing: the window is shown activated.
    EXPECT_EQ(g_made[0]->window->last(UM_ACTIVATE)->first, 1);
    close(g_made[0]);
    // Both halves of the pair are released, the window to 0 and the thread to -1, so a later click
    // can open a window again.
    EXPECT_EQ(user->messageWindow.load(), 0u);
    EXPECT_EQ(user->messageThread.load(), -1);
}

TEST_F(WindowJobsTest, ClosingDeletesTheShownMessageSoTheNextClickShowsTheNext) {
    ICQUser* user = fixture->add(1003, "Talker");
    fixture->deliver(1003, 1, "first");
    fixture->deliver(1003, 1, "second");
    ASSERT_EQ(fixture->queued(user), 2u);

    ICQUserClick(user, 1);
    ASSERT_EQ(g_made.size(), 1u);
    EXPECT_EQ(g_made[0]->texts[255], "first");
    // The shown message stays in the queue while its window is open, and the second one behind it
    // makes this 1. Only closing removes the first, which takes the queue from 2 to 1.
    EXPECT_EQ(g_made[0]->window->last(UM_HASNEXT)->first, 1);
    close(g_made[0]);
    EXPECT_EQ(fixture->queued(user), 1u);
    EXPECT_EQ(user->messageWindow.load(), 0u);

    ICQUserClick(user, 1);
    ASSERT_EQ(g_made.size(), 2u);
    EXPECT_EQ(g_made[1]->texts[255], "second");
    // The second message is now the only one left, so nothing follows it.
    EXPECT_EQ(g_made[1]->window->last(UM_HASNEXT)->first, 0);
}

TEST_F(WindowJobsTest, ComposeForAStrangerUsesTheSystemPairOnce) {
    // 777 was never added, so there is no user to hold the window and thread; the session's own
    // system pair holds them instead.
    ICQEditMsg(fixture->session, 777, 0xFF04);
    ASSERT_EQ(g_made.size(), 1u);
    EXPECT_EQ(g_made[0]->type, 0xFF04);
    EXPECT_EQ(fixture->session->systemWindow.load(), g_made[0]->window->handle());
    ICQEditMsg(fixture->session, 777, 0xFF04);
    EXPECT_EQ(g_made.size(), 1u);
    close(g_made[0]);
    EXPECT_EQ(fixture->session->systemWindow.load(), 0u);
    // The system thread goes back to 0, unlike a user's messageThread, which goes back to -1.
    EXPECT_EQ(fixture->session->systemThread.load(), 0);
}

// Positions: a fake host records where windows go.
struct HostRecorder {
    int x = 0, y = 0, cx = 0, cy = 0;
    bool sized = false;
    int moves = 0;
    // The geometry and move hooks keep a pointer to this recorder, so it has to live as long as
    // calls go through them.
    void install() {
        windows::WindowHost& host = windows::windowHost();
        host.geometry = [this](TelvoWindow, int& gx, int& gy, int& gcx, int& gcy, bool& visible) {
            gx = x, gy = y, gcx = cx, gcy = cy, visible = true;
            return true;
        };
        // The position is always taken over, the size only when asked for. As geometry reads the
        // same fields, a later store sees what the last restore did.
        host.moveTo = [this](TelvoWindow, int mx, int my, int mcx, int mcy, bool size) {
            x = mx, y = my, sized = size, ++moves;
            if (size)
                cx = mcx, cy = mcy;
        };
        host.desktopSize = [](int& w, int& h) { w = 1000, h = 800; };
        host.fontMetrics = [](TelvoWindow, int& average, int& em) { average = 6, em = 14; };
    }
};

TEST_F(WindowJobsTest, StoredPositionOfWrongSizeIsIgnoredAndTheWindowCentred) {
    HostRecorder host;
    host.install();
    // Centring on the 1000 x 800 desktop gives (1000 - 200) / 2 = 400 and (800 - 100) / 2 = 350.
    host.cx = 200, host.cy = 100;
    platform::RecordingWindow window;

    // One byte short of the 36-byte record, so the value is refused as a whole: the call returns 0
    // and the window keeps its size.
    fixture->setUserKey("swp:msg", std::string(35, '\x01'));
    EXPECT_EQ(ICQRestoreWindowPos(fixture->session, window.handle(), "msg", 0, 0), 0);
    EXPECT_EQ(host.x, 400);
    EXPECT_EQ(host.y, 350);
    EXPECT_FALSE(host.sized);

    // With a default size: computed from the font (90 x 6, 23 x 14) and centred.
    EXPECT_EQ(ICQRestoreWindowPos(fixture->session, window.handle(), "msg", 90, 23), 0);
    // 90 x 6 = 540 wide and 23 x 14 = 322 high, which puts the left edge at (1000 - 540) / 2 =
    // 230.
    EXPECT_EQ(host.cx, 540);
    EXPECT_EQ(host.cy, 322);
    EXPECT_EQ(host.x, 230);

    // A stored 36-byte record round-trips.
    host.x = 12, host.y = 34, host.cx = 300, host.cy = 200;
    EXPECT_EQ(ICQStoreWindowPos(fixture->session, window.handle(), "msg"), 1);
    // Cleared so that 12 and 34 can only come back from the profile.
    host.x = host.y = 0;
    // The default size of 90 by 23 is passed again, but the stored width of 300 wins over it.
    EXPECT_EQ(ICQRestoreWindowPos(fixture->session, window.handle(), "msg", 90, 23), 1);
    EXPECT_EQ(host.x, 12);
    EXPECT_EQ(host.y, 34);
    EXPECT_EQ(host.cx, 300);
}

TEST_F(WindowJobsTest, ConfigureWindowHidesAddressesOfAUserWithTheHideIpBit) {
    ICQUser* user = fixture->add(1004, "Private");
    user->ip.store(0x0100007F);  // 127.0.0.1 in network order
    // In memory on a little-endian machine the bytes are C0 A8 01 0A, which reads as 192.168.1.10.
    user->realIp.store(0x0A01A8C0);
    user->port.store(4000);
    platform::RecordingWindow window;
    std::map<int, std::string> texts;
    window.setHandler([&](uint32_t message, TelvoParam first, TelvoParam second) {
        if (message == UM_SETTEXT)
            texts[int(first)] = reinterpret_cast<const char*>(second);
        return TelvoParam(0);
    });

    struct Case {
        int32_t mode;
        const char* showIp;
        const char* expected263;
        const char* expected264;
    };
    // The addresses are hidden only when the mode has bit 0x20000 and ShowIP is 0. Either ShowIP 1
    // or a mode without the bit shows both, each with the user's port.
    const Case cases[] = {
        {0x20000, "0", "N/A", "N/A"},
        {0x20000, "1", "127.0.0.1:4000", "192.168.1.10:4000"},
        {0, "0", "127.0.0.1:4000", "192.168.1.10:4000"},
    };
    for (const Case& c : cases) {
        user->mode.store(c.mode);
        fixture->setKey("ReservedKeys", "ShowIP", c.showIp);
        // Without this, a text from the case before could pass for one set by this call.
        texts.clear();
        ICQConfigureWindow(fixture->session, user, 1004, window.handle());
        EXPECT_EQ(texts[263], c.expected263) << std::hex << c.mode << " ShowIP " << c.showIp;
        EXPECT_EQ(texts[264], c.expected264) << std::hex << c.mode << " ShowIP " << c.showIp;
        EXPECT_EQ(texts[251], "1004");
        EXPECT_EQ(texts[250], "Private");
    }
    EXPECT_TRUE(window.last(UM_CONFIG).has_value());
}

TEST_F(WindowJobsTest, ConfigureWindowWithoutAUserShowsTheBareUin) {
    platform::RecordingWindow window;
    std::map<int, std::string> texts;
    window.setHandler([&](uint32_t message, TelvoParam first, TelvoParam second) {
        if (message == UM_SETTEXT)
            texts[int(first)] = reinterpret_cast<const char*>(second);
        return TelvoParam(0);
    });
    // With no user to take a nick from, the number fills the nick control as well, and the status
    // message carries -1.
    ICQConfigureWindow(fixture->session, nullptr, 5555, window.handle());
    EXPECT_EQ(texts[251], "5555");
    EXPECT_EQ(texts[250], "5555");
    auto status = window.last(UM_USERSTATUS);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->second, -1);
}

TEST_F(WindowJobsTest, DialogListFeedsTheUserBroadcast) {
    ICQUser* user = fixture->add(1005, "Friend");
    platform::RecordingWindow mine, other;
    // This dialog is tied to the user, while the other is registered with the session alone, so
    // the user broadcast should reach only this one.
    ICQUserDialog(fixture->session, user, 1, mine.handle());
    ICQRegisterDialog(fixture->session, 2, other.handle());
    ICQUserBroadcast(user, UM_USERCHANGED, 1, 2);
    EXPECT_TRUE(mine.waitForMessage(UM_USERCHANGED, std::chrono::seconds(5)));
    // Handles whatever is waiting before the count is read; otherwise a zero could just mean the
    // message had not been handled yet.
    other.processPending();
    EXPECT_EQ(other.count(UM_USERCHANGED), 0);
    ICQDeRegisterDialog(fixture->session, mine.handle());
    ICQUserBroadcast(user, UM_USERCHANGED, 1, 2);
    mine.processPending();
    // Still the one message from before the dialog was deregistered.
    EXPECT_EQ(mine.count(UM_USERCHANGED), 1);
    ICQDeRegisterDialog(fixture->session, other.handle());
}

TEST_F(WindowJobsTest, MessageToAStrangerFillsTheDetailsAndRegistersADialog) {
    // 8080 is not in the contact list, so the nick, address and names in the window come from
    // these arguments.
    EXPECT_EQ(ICQMessageTo(fixture->session, 8080, "Stranger", "s@example.org", "Sam", "Stone", 0),
              1);
    ASSERT_EQ(g_made.size(), 1u);
    Made* made = g_made[0];
    EXPECT_EQ(made->type, 0xFF01);
    EXPECT_EQ(made->texts[251], "8080");
    EXPECT_EQ(made->texts[250], "Stranger");
    EXPECT_EQ(made->texts[252], "s@example.org");
    EXPECT_EQ(made->texts[260], "Sam");
    EXPECT_EQ(made->texts[261], "Stone");
    // Registered as a dialog: broadcasts reach it until it closes.
    ICQWinBroadcast(fixture->session, UM_MINUTE, 0, 0);
    EXPECT_TRUE(made->window->waitForMessage(UM_MINUTE, std::chrono::seconds(5)));
    close(made);
    ICQWinBroadcast(fixture->session, UM_MINUTE, 0, 0);
    made->window->processPending();
    // The first broadcast is the only one counted; the one sent after closing did not arrive.
    EXPECT_EQ(made->window->count(UM_MINUTE), 1);
}

TEST_F(WindowJobsTest, OpenWindowHandsTheDialogItsDataBlock) {
    ICQUser* user = fixture->add(1006, "Subject");
    // Static because the lambda below captures nothing and still has to reach this test's window.
    static platform::RecordingWindow* dialog = nullptr;
    platform::RecordingWindow window;
    dialog = &window;
    auto make = [](ICQSession*, TelvoWindow, void* argument) -> TelvoWindow {
        // The argument is handed through untouched. It is only compared and never followed, so any
        // made-up value will do.
        EXPECT_EQ(argument, reinterpret_cast<void*>(0x42));
        return dialog->handle();
    };
    EXPECT_EQ(
        ICQOpenWindow(fixture->session, user, 0, "userinfo", make, reinterpret_cast<void*>(0x42)),
        1);
    auto data = window.last(UM_SETDATA);
    ASSERT_TRUE(data.has_value());
    // Read after ICQOpenWindow has returned, so the block must outlive that call.
    auto* block = reinterpret_cast<const ICQDialogData*>(data->first);
    EXPECT_EQ(block->window, window.handle());
    EXPECT_EQ(block->uin, 1006u);
    EXPECT_EQ(block->user, user);
    EXPECT_STREQ(block->windowName, "userinfo");
    ICQUserBroadcast(user, UM_USERCHANGED, 0, 0);
    // Waits for two UM_USERCHANGED messages, of which the broadcast above is one; the other comes
    // from opening the window.
    EXPECT_TRUE(window.waitForMessage(UM_USERCHANGED, std::chrono::seconds(5), 2));
    // This window is not in g_made, so TearDown would not report it; it has to be done while the
    // window and the session still exist.
    windows::windowDestroyed(window.handle());
    dialog = nullptr;
}

}  // namespace
}  // namespace telvo::test
