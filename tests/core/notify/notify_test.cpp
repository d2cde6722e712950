/*
 * Checks how events are spread to the main window, to dialogs and to shell scripts. The fixture
 * puts a recording runner and a dialog walker into process-wide hooks, so a test triggers an
 * event, pumps the window and compares the posted messages and the command lines. Both hooks and
 * the start-up steps are shared state and have to be put back, since they refer to objects that
 * die with the test. Posted work happens only when a window is pumped, and several tests depend on
 * that delay.
 */
#include <cstdlib>
#include <gtest/gtest.h>

#include "core/extensions/extfixture.h"
#include "core/extensions/shellrunner.h"
#include "telvo/alerts.h"
#include "telvo/chat.h"
#include "telvo/events.h"
#include "telvo/message.h"
#include "telvo/transfer.h"
#include "telvo/wm.h"

using telvo::exttest::Received;

namespace {

struct Dialog {
    TelvoWindow window;
    uint32_t uin;
};
// Kept at namespace scope because walkDialogs gets no pointer to it: the context argument belongs
// to the visitor. SetUp empties it, so no test sees another's windows.
std::vector<Dialog> g_dialogs;

// Reports every dialog without looking at the UIN, and passes the context through untouched.
// Choosing the dialogs of one user is thus left to the broadcast under test.
void walkDialogs(ICQSession*, telvo::notify::DialogVisitor visit, void* context) {
    for (const Dialog& d : g_dialogs) visit(d.window, d.uin, context);
}

}  // namespace

class NotifyTest : public telvo::exttest::SessionTest {
  protected:
    // The base SetUp comes first because it provides the session that the keys and events need.
    // Both keys apply to every test here, so any test raising SYSEVT_ONLINE also records a
    // command.
    void SetUp() override {
        SessionTest::SetUp();
        telvo::exttest::SessionTest::setKey("Rexx:S0001", "/tools/s.sh %E");
        telvo::exttest::SessionTest::setKey("Rexx:U0003", "/tools/u.sh %u");
        telvo::extensions::setProcessRunner(&m_runner);
        g_dialogs.clear();
        telvo::notify::setDialogWalker(&walkDialogs);
    }
    // The hooks are cleared before the base class is torn down; m_runner dies with the fixture,
    // and a runner pointer left behind would dangle.
    void TearDown() override {
        telvo::notify::setDialogWalker(nullptr);
        telvo::extensions::setProcessRunner(nullptr);
        SessionTest::TearDown();
    }
    telvo::exttest::RecordingRunner m_runner;
};

TEST_F(NotifyTest, SystemAndUserEventsReachWindowScriptsAndOnlyFlaggedUsersRunScripts) {
    m_session->mode.store(0x10012);  // a flag bit above the status
    telvo::notify::systemEvent(m_session, SYSEVT_ONLINE);
    ICQUser* plain = addUser(100, "plain", 0);
    ICQUser* scripted = addUser(200, "scripted", UF_SCRIPTS);
    telvo::notify::userEvent(m_session, USREVT_STATUS, plain);
    telvo::notify::userEvent(m_session, USREVT_STATUS, scripted);

    std::vector<Received> got;
    for (const Received& r : m_window.pump())
        if (r.message == UM_SYSTEMEVENT || r.message == UM_USEREVENT)
            got.push_back(r);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, static_cast<uint32_t>(UM_SYSTEMEVENT));
    EXPECT_EQ(got[0].first, SYSEVT_ONLINE);
    // The mode was 0x10012; the bit 0x10000 is not passed on, which leaves 0x12.
    EXPECT_EQ(got[0].second, 0x12);
    EXPECT_EQ(got[1].message, static_cast<uint32_t>(UM_USEREVENT));
    EXPECT_EQ(got[1].second, reinterpret_cast<TelvoParam>(plain));
    // Both users were posted to the window, but only 200 carries UF_SCRIPTS, so there is no
    // command for 100. Each command first changes to the script's own folder.
    EXPECT_EQ(m_runner.commands(), (std::vector<std::string>{"cd '/tools' && '/tools/s.sh' 1",
                                                             "cd '/tools' && '/tools/u.sh' 200"}));
}

TEST_F(NotifyTest, BeforeTheMainWindowEventsStillReachScripts) {
    // With no main window there is nowhere to post, yet the script for the event must still run.
    ICQSetHandle(m_session, 0);
    EXPECT_EQ(ICQQueryMainWindow(m_session), 0u);
    telvo::notify::systemEvent(m_session, SYSEVT_ONLINE);
    EXPECT_TRUE(m_window.pump().empty());
    EXPECT_EQ(m_runner.commands().size(), 1u);
    ICQSetHandle(m_session, m_window.handle());
    EXPECT_EQ(ICQQueryMainWindow(m_session), m_window.handle());
    EXPECT_EQ(ICQQueryUin(m_session), 4711u);
    EXPECT_EQ(ICQQueryUin(nullptr), 0u);
}

TEST_F(NotifyTest, UserBroadcastReachesOnlyThatUsersDialogs) {
    telvo::exttest::MainWindow mine, other, messageWindow;
    ICQUser* user = addUser(100, "ann", 0);
    // The message window is reached through the user record, not through the walker, so it is
    // deliberately left out of g_dialogs.
    user->messageWindow.store(messageWindow.handle());
    g_dialogs = {{mine.handle(), 100}, {other.handle(), 200}};

    ICQUserBroadcast(user, UM_USERCHANGED, reinterpret_cast<TelvoParam>(m_session), 0);
    EXPECT_EQ(mine.only(UM_USERCHANGED).size(), 1u);
    EXPECT_TRUE(other.pump().empty());
    EXPECT_EQ(messageWindow.only(UM_USERCHANGED).size(), 1u);

    // Unlike the user broadcast, this one ignores the UIN: the dialogs of 100 and 200 and the
    // user's message window each get it once.
    ICQWinBroadcast(m_session, UM_MINUTE, 1, 2);
    EXPECT_EQ(mine.only(UM_MINUTE).size(), 1u);
    EXPECT_EQ(other.only(UM_MINUTE).size(), 1u);
    EXPECT_EQ(messageWindow.only(UM_MINUTE).size(), 1u);
    EXPECT_TRUE(m_window.pump().empty());  // the main window is not among them
}

TEST_F(NotifyTest, BlinkStepAnimatesConnectingAndTheSystemIcon) {
    m_session->systemIcons[0].store(40);
    m_session->systemIcons[1].store(41);
    telvo::notify::blinkStep(m_session, 1);
    EXPECT_TRUE(m_window.pump().empty());  // not connecting, nothing filed

    // The two animations have separate conditions: the flag drives UM_CONNECTING, and an entry in
    // systemEvents drives UM_SYSTEMICON. The first step above had neither and posted nothing.
    m_session->flags.fetch_or(SF_CONNECTING);
    ICQSystemItem item{};
    ASSERT_NE(telvo::listAppend(m_session->systemEvents, sizeof item, &item), nullptr);
    telvo::notify::blinkStep(m_session, 1);
    telvo::notify::blinkStep(m_session, 2);
    std::vector<Received> icons = m_window.only(UM_SYSTEMICON);
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].first, 40);  // odd tick: the first icon
    EXPECT_EQ(icons[1].first, 41);
    // Still countable after the icons were fetched, so only() must not throw away the messages it
    // does not return.
    EXPECT_EQ(m_window.only(UM_CONNECTING).size(), 2u);
}

TEST_F(NotifyTest, AfterStartupRunsOnTheMainWindowsLoop) {
    m_session->flags.fetch_or(SF_CONNECTING);
    int dialogInits = 0;
    // The value returned here, 55, has to end up in the session's dialogManager once the posted
    // job has run.
    telvo::notify::startupSteps().initializeDialogs = [&](ICQSession*) {
        ++dialogInits;
        return 55u;
    };
    int objects = 0, watches = 0;
    telvo::notify::startupSteps().createDesktopObject = [&](ICQSession*) { ++objects; };
    telvo::notify::startupSteps().addAutoAway = [&](ICQSession*) { ++watches; };
    telvo::notify::afterStartup(m_session);
    EXPECT_EQ(dialogInits, 0);  // posted, not run on the calling thread
    m_window.pump();
    EXPECT_EQ(dialogInits, 1);
    EXPECT_EQ(m_session->dialogManager.load(), 55u);
    std::vector<Received> events = m_window.only(UM_SYSTEMEVENT);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, SYSEVT_CONNECTING);
    EXPECT_EQ(objects, 1);  // "OBJECT" defaults to 1
    EXPECT_EQ(watches, 1);
    // The steps are shared by the whole process and these lambdas refer to local counters, so they
    // are replaced by defaults before the counters go out of scope.
    telvo::notify::startupSteps() = telvo::notify::StartupSteps{};
}

TEST_F(NotifyTest, SystemQueueItemsRunTheirScriptAndAreRecordedNowhere) {
    // All three recording flags are switched on, so the empty log and the absent folder below come
    // from the kind of item and not from the settings.
    m_session->flags.fetch_or(SF_LOGMSG | SF_HISTORY | SF_USELOG);
    setKey("Rexx:s0004", "/tools/url.sh %E %u");
    ICQSystemItem* item = static_cast<ICQSystemItem*>(
        telvo::listAppend(m_session->systemEvents, sizeof(ICQSystemItem) + 8, nullptr));
    ASSERT_NE(item, nullptr);
    item->message.type.store(MSG_URL);
    telvo::notify::systemMessageFiled(m_session, item);
    // The item has no user, so %u becomes nothing and the command ends in a blank after the 4.
    EXPECT_EQ(m_runner.commands(), (std::vector<std::string>{"cd '/tools' && '/tools/url.sh' 4 "}));
    std::vector<Received> filed = m_window.only(UM_SYSTEMMSG);
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_EQ(filed[0].first, reinterpret_cast<TelvoParam>(item));
    EXPECT_EQ(systemLog(), "");
    EXPECT_FALSE(std::filesystem::exists(m_folder / "Logs"));
}

TEST_F(NotifyTest, ChatAndFileEventsPostAndRunTheirScripts) {
    setKey("Rexx:c0001", "/tools/chat.sh %E %u");
    setKey("Rexx:F0009", "/tools/file.sh %P %n");
    // UF_SCRIPTS is not set, and the file script runs all the same: that flag does not hold back
    // file events. The contact is needed for %n, found through the transfer's UIN 300.
    ICQUser* peer = addUser(300, "carl", 0);
    ICQChatSession chat;
    chat.session = m_session;
    telvo::notify::chatEvent(&chat, CHTEVT_START);
    ICQTransfer transfer;
    transfer.session = m_session;
    transfer.uin = 300;
    transfer.currentName = "holiday $(rm).jpg";
    telvo::notify::fileEvent(m_session, &transfer, FILEVT_RECEIVED);

    std::vector<Received> chats = m_window.only(UM_CHATEVENT);
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(chats[0].second, reinterpret_cast<TelvoParam>(&chat));
    std::vector<Received> files = m_window.only(UM_FILEEVENT);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].first, FILEVT_RECEIVED);
    // Characters special to the shell become blanks: in "holiday $(rm).jpg" the $, ( and ) are
    // replaced, which gives three blanks before rm and one after it. The chat has no peer set, so
    // its %u is empty.
    EXPECT_EQ(m_runner.commands(),
              (std::vector<std::string>{"cd '/tools' && '/tools/chat.sh' 1 ",
                                        "cd '/tools' && '/tools/file.sh' holiday   rm .jpg carl"}));
    (void)peer;
}

TEST_F(NotifyTest, AStoppedSessionsStartUpJobDoesNotRun) {
    int dialogInits = 0;
    telvo::notify::startupSteps().initializeDialogs = [&](ICQSession*) {
        ++dialogInits;
        return 1u;
    };
    telvo::notify::afterStartup(m_session);
    // Has to come before the pump: the job is already queued by then, and the cancel must keep it
    // from running when its message is handled.
    telvo::notify::cancelAfterStartup(m_session);
    m_window.pump();
    EXPECT_EQ(dialogInits, 0);
    telvo::notify::startupSteps() = telvo::notify::StartupSteps{};
}

TEST_F(NotifyTest, AlertsCarryStringIdLocationAndTag) {
    // The tag travels as a pointer in the second parameter and is read only after the pump, so it
    // needs storage that lasts until then.
    static const char kTag[] = "CONTACT";
    ICQPostWarning(m_window.handle(), 6, 158, kTag);
    ICQPostNetError(m_window.handle(), 4, 12, 10061);
    std::vector<Received> got = m_window.pump();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, static_cast<uint32_t>(UM_WARNING));
    // The string number takes the high half and the location the low half: 158 * 65536 + 6 =
    // 10354694.
    EXPECT_EQ(got[0].first, (158 << 16) | 6);
    EXPECT_STREQ(reinterpret_cast<const char*>(got[0].second), "CONTACT");
    EXPECT_EQ(got[1].message, static_cast<uint32_t>(UM_NETERROR));
    EXPECT_EQ(got[1].second, 10061);
}
