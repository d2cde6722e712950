// The program's libraries linked as the program links them (the loader's
// library), started the way the loader starts them, with a temporary profile
// and a server address where nobody answers. Every seam between the libraries
// must then be filled: a seam nobody fills fails silently.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <dlfcn.h>
#include <sys/stat.h>

#include "core/contacts/deliveryhooks.h"
#include "core/session/sessionhooks.h"
#include "gui/msgwindow.h"
#include "loader/interface.h"
#include "platform/beep.h"
#include "platform/modules.h"
#include "platform/profile/profilestore.h"
#include "support/tempfolder.h"
#include "telvo/contacts.h"
#include "telvo/core.h"
#include "telvo/events.h"
#include "telvo/peer.h"
#include "telvo/session.h"
#include "telvo/user.h"
#include "telvo/windows.h"

namespace telvo::wiring {
namespace {

constexpr uint32_t kUin = 1001;
constexpr uint32_t kContact = 1000;
// Reached only when something is broken.
constexpr std::chrono::milliseconds kWait{20000};

// Calls the interface library makes through weak declarations or by name, the
// window jobs' weak calls into the tools library, the tools library's and the
// notifications' look-ups of the core, of the tools and of the dialog library.
const char* const kGlobalNames[] = {
    // gui/coreapi.h, core/windows/kitcalls.h
    "ICQRegister",
    "ICQDeRegister",
    "ICQSetHandle",
    "ICQWinBroadcast",
    "ICQPostMessage",
    "ICQRedrawUsers",
    "ICQSetFilter",
    "ICQQueryUser",
    "ICQDeleteUser",
    "ICQSaveContactList",
    "ICQSetUserFlags",
    "ICQQueryMsgTitle",
    "ICQSetWindowTitle",
    "ICQReadNext",
    "ICQDeleteMessage",
    "ICQQueryModeName",
    "ICQLoadLong",
    "ICQLoadString",
    "ICQQueryReserved",
    "ICQQueryPrfString",
    "ICQQueryProfileString",
    "ICQQueryUserNick",
    "ICQQueryUserSound",
    "ICQQueryUserEmail",
    "ICQQueryUserFirstName",
    "ICQQueryUserLastName",
    "ICQLoadMsg",
    "ICQProcessSound",
    "ICQSetMode",
    "ICQGoOffline",
    "ICQDisconnect",
    "ICQReAskAut",
    "ICQRequestBasicInfo",
    "ICQMsgServer",
    "ICQMsgDirect",
    "ICQRequestFile",
    "ICQAcceptRequest",
    "ICQRejectRequest",
    "ICQCanConnect",
    "ICQQueryUserIP",
    "ICQAuthorize",
    "ICQRefuse",
    "ICQRequestAut",
    "ICQAddNewUser",
    "ICQExecuteScript",
    "ICQExecPluginOption",
    "ICQPAddMsgButtons",
    "ICQPSetButtonFactory",
    "ICQCreateURLObject",
    "ICQOpenURL",
    "ICQAllocMemory",
    "ICQFreeMemory",
    "ICQUserClick",
    "ICQSystemClick",
    "ICQEditMsg",
    "ICQStoreWindowPos",
    "ICQRestoreWindowPos",
    "ICQSetFont",
    "ICQQueryModeFlag",
    // looked up by name: the dialog library
    "ICQDlgOpenSearch",
    "ICQDlgOpenUserInfo",
    "ICQDlgOpenCurrentUser",
    "ICQOpenConfigDlg",
    "ICQDlgOpenQueryWindow",
    "ICQSelectFile",
    "ICQAboutBox",
    "ICQChkKbrd",
    "ICQSelectColor",
    "ICQMntDialog",
    "ICQLoadConfiguration",
    "ICQAwayMsg",
    "ICQDlgInitialize",
    // the chat window library, the tools library, the core
    "ICQConfigureChatSystem",
    "ICQLoadChatString",
    "ICQCreateObject",
    "ICQAddAutoAway",
    "ICQQueryModeBitmap",
    "ICQWriteSysLog",
    "TelvoSndSound",
};

// Exports of the sound library, loaded by name and privately.
const char* const kSoundNames[] = {"TelvoSndWav", "ICQMMMsg"};

struct Seam {
    const char* name;
    bool filled;
};

#define TELVO_SEAM(table, field)                 \
    Seam {                                       \
#field, static_cast < bool>(table.field) \
    }

std::vector<Seam> sessionSeams() {
    const SessionHooks& h = sessionHooks();
    return {TELVO_SEAM(h, udpReceiver),        TELVO_SEAM(h, setMode),
            TELVO_SEAM(h, protocolSecond),     TELVO_SEAM(h, protocolMinute),
            TELVO_SEAM(h, sendStatus),         TELVO_SEAM(h, sendSecurity),
            TELVO_SEAM(h, msgServer),          TELVO_SEAM(h, getHostId),
            TELVO_SEAM(h, checkVersion),       TELVO_SEAM(h, cancelSocket),
            TELVO_SEAM(h, closeSocket),        TELVO_SEAM(h, loadContacts),
            TELVO_SEAM(h, saveContacts),       TELVO_SEAM(h, blinkContacts),
            TELVO_SEAM(h, rebuildContactView), TELVO_SEAM(h, contactsMinute),
            TELVO_SEAM(h, sweepUserDatabase),  TELVO_SEAM(h, releaseContactWindows),
            TELVO_SEAM(h, contactMode),        TELVO_SEAM(h, contactPeerOpen),
            TELVO_SEAM(h, queryUserField),     TELVO_SEAM(h, loadCodepages),
            TELVO_SEAM(h, msgDirect),          TELVO_SEAM(h, connectContact),
            TELVO_SEAM(h, transfersSecond),    TELVO_SEAM(h, cancelTransfers),
            TELVO_SEAM(h, removeTransfers),    TELVO_SEAM(h, blinkStep),
            TELVO_SEAM(h, broadcast),          TELVO_SEAM(h, systemEvent),
            TELVO_SEAM(h, destroyWindows),     TELVO_SEAM(h, afterStartup),
            TELVO_SEAM(h, loadPlugins),        TELVO_SEAM(h, unloadPlugins),
            TELVO_SEAM(h, openOptions),        TELVO_SEAM(h, messageBox),
            TELVO_SEAM(h, verifyEvent),        TELVO_SEAM(h, removeAutoAway),
            TELVO_SEAM(h, terminateDialogs),   TELVO_SEAM(h, pointerPosition),
            TELVO_SEAM(h, movePointer),        TELVO_SEAM(h, otherThreadsAlive),
            TELVO_SEAM(h, contactsBlinking),   TELVO_SEAM(h, contactsSecond)};
}

std::vector<Seam> contactSeams() {
    const contacts::ContactHooks& h = contacts::contactHooks();
    return {TELVO_SEAM(h, autoOpen),         TELVO_SEAM(h, showMessage),
            TELVO_SEAM(h, userClick),        TELVO_SEAM(h, systemClick),
            TELVO_SEAM(h, dumpPacket),       TELVO_SEAM(h, addToServerList),
            TELVO_SEAM(h, sendYouWereAdded), TELVO_SEAM(h, updateServerList),
            TELVO_SEAM(h, sendBasicInfo),    TELVO_SEAM(h, forceBirthdayCheck),
            TELVO_SEAM(h, rejectRequest),    TELVO_SEAM(h, acceptRequest),
            TELVO_SEAM(h, connectPeer),      TELVO_SEAM(h, advancePendingChat),
            TELVO_SEAM(h, createObject)};
}

// The peer's table is filled through weak references to the core's functions.
std::vector<Seam> peerSeams() {
    const peer::PeerServices& h = peer::defaultServices();
    return {
        TELVO_SEAM(h, findUser),    TELVO_SEAM(h, addUser),    TELVO_SEAM(h, deliverMessage),
        TELVO_SEAM(h, recordSent),  TELVO_SEAM(h, readString), TELVO_SEAM(h, readInt),
        TELVO_SEAM(h, writeLog),    TELVO_SEAM(h, post),       TELVO_SEAM(h, postOwned),
        TELVO_SEAM(h, isWindow),    TELVO_SEAM(h, broadcast),  TELVO_SEAM(h, userEvent),
        TELVO_SEAM(h, systemEvent), TELVO_SEAM(h, chatEvent),  TELVO_SEAM(h, fileEvent),
        TELVO_SEAM(h, updateUser),  TELVO_SEAM(h, redraw),     TELVO_SEAM(h, awayMessage),
        TELVO_SEAM(h, toRemote),    TELVO_SEAM(h, toLocal),    TELVO_SEAM(h, openTransferWindow),
        TELVO_SEAM(h, beep)};
}

std::string unfilled(const std::vector<Seam>& seams) {
    std::string names;
    for (const Seam& seam : seams)
        if (!seam.filled)
            names += std::string(" ") + seam.name;
    return names;
}

void application() {
    static int argc = 1;
    static char name[] = "telvo-wiring-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* created = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        return created;
    }();
    (void)app;
}

bool pumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + kWait;
    while (std::chrono::steady_clock::now() < end) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

int visibleWindows() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            ++count;
    return count;
}

class Wiring : public ::testing::Test {
  protected:
    void SetUp() override {
        application();
        m_folder.usePrivateSessionFolders();
        const char* bin = std::getenv("TELVO_TEST_BIN");
        ASSERT_NE(bin, nullptr);
        platform::setModuleFolder(bin);

        std::string error;
        m_profile = platform::openProfile(m_folder.file("Telvo.INI"), &error);
        ASSERT_NE(m_profile, 0u) << error;
        platform::ProfileStore* store = platform::profileStore(m_profile);
        const std::string folder = m_folder.path() + "/";
        const std::string uin = std::to_string(kUin);
        // Port 9 on loopback: the logon goes nowhere and nothing answers.
        const std::vector<std::vector<std::string>> settings = {
            {"MAIN", "UIN", uin},         {"MAIN", "Create", "0"},
            {"MAIN", "DataPath", folder}, {"MAIN", "ProgramPath", folder},
            {uin, "SERVER", "127.0.0.1"}, {uin, "SRVPort", "9"},
            {uin, "Configure", "2"},      {uin, "MODE", "0"},
            {uin, "NICK", "Alice"},       {uin, "LogFile", m_folder.file("system.log")},
        };
        for (const auto& s : settings) store->write(s[0], s[1], s[2].data(), s[2].size());
        m_folder.write(uin + ".DAT",
                       ";This is an automatically generated file.\n"
                       ";It will be read and overwritten.\n;Do Not Edit!\n"
                       "1000,\"Echo\",\"echo@example.org\",\"\",\"0\",\"Echo\",\"Service\",\"\"\n");
    }

    void TearDown() override {
        for (QWidget* widget : QApplication::topLevelWidgets()) widget->close();
        QApplication::processEvents();
        if (m_session != nullptr) {
            loader::closeSessionWindows(m_session);
            ICQStop(m_session);
        }
        QApplication::processEvents();
        if (m_profile != 0)
            platform::closeProfile(m_profile);
    }

    // The loader's start sequence.
    void start() {
        loader::wireLibraries();
        m_session = ICQStart(kUin, "demo1", m_profile);
        ASSERT_NE(m_session, nullptr);
        ASSERT_EQ(loader::registerInterfaceClasses(), 0);
        ASSERT_EQ(loader::initializeChatWindows(), 0);
        ASSERT_NE(loader::createMainWindow(m_session, m_profile), 0u);
        // The after-start-up job ran once the dialog library answered.
        ASSERT_TRUE(pumpUntil([&] { return m_session->dialogManager.load() != 0; }))
            << "the dialog library was not initialized after start-up";
    }

    support::TempFolder m_folder{"telvo-wiring"};
    TelvoProfile m_profile = 0;
    ICQSession* m_session = nullptr;
};

TEST_F(Wiring, EverySeamIsFilledAfterStart) {
    start();
    std::string missing;
    for (const char* name : kGlobalNames)
        if (::dlsym(RTLD_DEFAULT, name) == nullptr)
            missing += std::string(" ") + name;
    EXPECT_EQ(missing, "") << "not in the program's global scope";

    ASSERT_NE(m_session->soundModule, nullptr) << "the sound library was not loaded by name";
    missing.clear();
    for (const char* name : kSoundNames)
        if (platform::moduleSymbol(m_session->soundModule, name) == nullptr)
            missing += std::string(" ") + name;
    EXPECT_EQ(missing, "") << "not exported by the sound library";
    EXPECT_NE(m_session->playWaveEntry.load(), nullptr);
    EXPECT_NE(m_session->soundMessageEntry.load(), nullptr);

    EXPECT_EQ(unfilled(sessionSeams()), "") << "session hooks";
    EXPECT_EQ(unfilled(contactSeams()), "") << "contact hooks";
    EXPECT_EQ(unfilled(peerSeams()), "") << "peer services";
    EXPECT_TRUE(static_cast<bool>(notify::startupSteps().initializeDialogs));
    EXPECT_NE(platform::beepHook(), nullptr) << "the sound library's tone player";
}

// The peer's away text reaches the dialog library's away window.
TEST_F(Wiring, PeerAwayTextOpensTheAwayWindow) {
    start();
    QApplication::processEvents();
    const int before = visibleWindows();
    peer::defaultServices().awayMessage(m_session, kContact, "Out for lunch", 0, 0);
    EXPECT_TRUE(pumpUntil([&] { return visibleWindows() > before; })) << "no away window opened";
}

// The "MoveMouse" nudge: called from a thread other than the interface's, the
// hooks post to it and never wait for it.
TEST_F(Wiring, PointerHooksWorkFromAnotherThread) {
    start();
    SessionHooks& hooks = sessionHooks();
    ASSERT_NE(hooks.pointerPosition, nullptr);
    ASSERT_NE(hooks.movePointer, nullptr);
    std::thread([&] { hooks.movePointer(12, 34); }).join();
    int x = 0;
    int y = 0;
    EXPECT_TRUE(pumpUntil([&] {
        bool known = false;
        std::thread([&] { known = hooks.pointerPosition(&x, &y); }).join();
        return known && x == 12 && y == 34;
    })) << "pointer at "
        << x << "," << y;
}

// Esc reaches the dialog library's keyboard check, which closes the window
// (Esc-to-close is on by default); the main window stays.
TEST_F(Wiring, EscapeClosesAMessageWindow) {
    start();
    ICQUser* echo = ICQQueryUser(m_session, kContact);
    ASSERT_NE(echo, nullptr);
    ICQUserClick(echo, 1);
    QPointer<gui::MessageWindow> window;
    ASSERT_TRUE(pumpUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = dynamic_cast<gui::MessageWindow*>(widget);
                found && found->isVisible())
                window = found;
        return window != nullptr;
    })) << "no message window";
    QTest::keyClick(window.data(), Qt::Key_Escape);
    EXPECT_TRUE(pumpUntil([&] { return window == nullptr || !window->isVisible(); }))
        << "Esc left the message window open";
}

}  // namespace
}  // namespace telvo::wiring
