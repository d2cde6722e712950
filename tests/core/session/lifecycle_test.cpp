#include <filesystem>

#include <sys/stat.h>

#include "platform/beep.h"
#include "platform/commandchannel.h"
#include "platform/modules.h"
#include "sessionfixture.h"
#include "telvo/wm.h"

namespace telvo::test {
namespace {

using SessionLifecycle = SessionTest;

TEST_F(SessionLifecycle, StartsAndStopsWithEveryThreadEnded) {
    ICQSession* session = start();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->running.load(), 1);
    // Mode -1 is the state of a session that has not logged on, and "Unknown" below is the nick
    // used when the profile has no NICK.
    EXPECT_EQ(session->mode.load(), -1);
    EXPECT_STREQ(session->password, "secret");
    EXPECT_STREQ(session->nick, "Unknown");
    EXPECT_GT(session->timerThread.load(), 0);
    EXPECT_EQ(ICQQueryInifile(session), m_profile);
    stop(session);
    // Read only after stop has returned, so the closing lines are already in the file and the
    // absence of "Can't stop" means something.
    std::string text = log();
    EXPECT_NE(text.find("Initializing"), std::string::npos);
    EXPECT_NE(text.find("Stopped"), std::string::npos);
    EXPECT_EQ(text.find("Can't stop"), std::string::npos);
    // the channel is released with the session
    EXPECT_EQ(platform::sendCommand(m_uin, 2, 0), platform::CommandResult::NoSession);
}

TEST_F(SessionLifecycle, SystemLogLineFormatAndPrivateFile) {
    ICQSession* session = start();
    ASSERT_NE(session, nullptr);
    ICQWriteSysLog(session, "value %d and %s", 42, "text");
    // The stamp is month/day/year and a 24-hour time, taken from the fixture's clock, which stands
    // at 13:05:09 on 22 December 2026. That is why the whole line can be compared.
    EXPECT_TRUE(logHas("12/22/2026 13:05:09: value 42 and text\n"));
    EXPECT_TRUE(logHas("12/22/2026 13:05:09: Initializing\n"));
    struct stat info {};
    ASSERT_EQ(::stat(m_logPath.c_str(), &info), 0);
    // The log may be read and written by its owner alone, with no bits for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ICQWriteSysLog(nullptr, "ignored");
}

TEST_F(SessionLifecycle, SecondStartReturnsNullAndShowsTheFirst) {
    ICQSession* first = start();
    ASSERT_NE(first, nullptr);
    RecordingWindow window;
    ASSERT_EQ(ICQRegister(first, window.handle(), nullptr), 1);
    std::atomic<int> logons{0};
    // Stands in for the logon: it only raises SF_CONNECTING, the flag the test waits for below. It
    // has to be installed before the second start, which triggers it.
    sessionHooks().setMode = [](ICQSession* s, int32_t) {
        s->flags.fetch_or(SF_CONNECTING);
        return 0;
    };
    // The UIN's first session still runs, so the second start gives null and passes its request on
    // to that session instead.
    EXPECT_EQ(start(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return window.count(UM_SHOWMAIN) == 1; }, &window));
    // request 1 also logs on an offline session
    EXPECT_TRUE(waitUntil([&] { return (first->flags.load() & SF_CONNECTING) != 0; }));
    (void)logons;
    // The window is a local and is destroyed before TearDown stops the session, so it must be
    // taken out of the session here.
    ICQDeRegister(first, window.handle());
}

TEST_F(SessionLifecycle, StoredPasswordBelongsToItsUin) {
    ASSERT_TRUE(session::storePassword(m_profile, 4711, "hunter2"));
    char back[10] = {};
    EXPECT_TRUE(session::readStoredPassword(m_profile, 4711, back, sizeof back));
    EXPECT_STREQ(back, "hunter2");
    auto stored = store()->read("4711", "PASSWORD");
    ASSERT_TRUE(stored);
    // The stored value has a fixed size of 256 bytes whatever the password's length, here seven
    // characters, and the plain text must not appear anywhere in it.
    EXPECT_EQ(stored->size(), 256u);
    EXPECT_EQ(stored->find("hunter2"), std::string::npos);
    // the same bytes under another UIN do not read back
    store()->write("4712", "PASSWORD", stored->data(), stored->size());
    // The result of the read is not checked, since only the text matters: the UIN takes part in
    // the scrambling, so 4711's bytes must not give "hunter2" for 4712.
    char other[10] = {};
    session::readStoredPassword(m_profile, 4712, other, sizeof other);
    EXPECT_STRNE(other, "hunter2");
}

TEST_F(SessionLifecycle, StartWithoutPasswordUsesTheStoredOne) {
    set("REMEMBERPW", "1");
    ICQSession* first = start("given");
    ASSERT_NE(first, nullptr);
    // The first session must end before the next start, because a second start for a running UIN
    // gives null.
    stop(first);
    ASSERT_TRUE(get("PASSWORD"));
    // A null password makes the session fall back on the one remembered in the profile.
    ICQSession* second = start(nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->password, "given");
}

TEST_F(SessionLifecycle, NoPasswordKnownGivesNull) {
    EXPECT_EQ(start(nullptr), nullptr);
    // The failed start also writes both keys. The fallback "?" makes a missing key fail the check
    // instead of passing for "0".
    EXPECT_EQ(get("SAVEPASS").value_or("?"), "0");
    EXPECT_EQ(get("REMEMBERPW").value_or("?"), "0");
    // the channel was released, so a later start works
    EXPECT_NE(start("secret"), nullptr);
}

TEST_F(SessionLifecycle, RememberZeroDeletesStoredPassword) {
    set("REMEMBERPW", "1");
    ICQSession* first = start("given");
    ASSERT_NE(first, nullptr);
    stop(first);
    set("REMEMBERPW", "0");
    // A password is given again, so this start succeeds on its own; what is tested is that
    // REMEMBERPW 0 removes the value kept by the first session.
    ICQSession* second = start("given");
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(get("PASSWORD"));
}

TEST_F(SessionLifecycle, ConfigurationLoadReadsKeys) {
    set("NICK", "Mona");
    set("USERFLT", "5");
    set("AUTOOPEN", "3");
    set("SoundModes", "7");
    set("AAwayFlg", "2");
    set("PEER", "0");
    set("HISTORY", "1");
    set("retry:Offline", "6");
    ICQSession* session = start();
    ASSERT_NE(session, nullptr);
    EXPECT_STREQ(session->nick, "Mona");
    EXPECT_EQ(session->userFilter.load(), 5);
    EXPECT_EQ(session->autoOpenModes.load(), 3);
    EXPECT_EQ(session->soundModes.load(), 7);
    EXPECT_EQ(session->autoAwayModes.load(), 2);
    EXPECT_EQ(session->retryCount.load(), 6);
    uint32_t flags = session->flags.load();
    // PEER was set to 0 and must clear its flag, HISTORY was set to 1 and must raise its own. The
    // two flags after them have no key in this profile and show the defaults.
    EXPECT_EQ(flags & SF_PEER, 0u);
    EXPECT_NE(flags & SF_HISTORY, 0u);
    EXPECT_NE(flags & SF_AUTHORIZE, 0u);  // default 1
    EXPECT_NE(flags & SF_ESC2CLOSE, 0u);
    // Loading also writes: the default port appears in the UIN's section and the UIN itself in
    // MAIN, though the test set neither.
    EXPECT_EQ(get("SRVPort").value_or(""), "4000");
    EXPECT_EQ(store()->read("MAIN", "UIN").value_or(""), std::to_string(m_uin));
}

TEST_F(SessionLifecycle, HistoryIsOnUnlessTurnedOff) {
    ICQSession* fresh = start();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->flags.load() & SF_HISTORY, 0u);
    EXPECT_FALSE(get("HISTORY"));  // the default is not written into the profile
    stop(fresh);
    set("HISTORY", "0");
    ICQSession* off = start();
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->flags.load() & SF_HISTORY, 0u);
    stop(off);
}

TEST_F(SessionLifecycle, SoundModuleDisabledOrMissing) {
    set("MMOS2", "0");
    ICQSession* session = start();
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(logHas("Multimedia system disabled"));
    EXPECT_EQ(ICQMMLoaded(session), 0);
    stop(session);
    EXPECT_NE(log().find("Multimedia system unloaded"), std::string::npos);

    // a module folder without the sound module
    set("MMOS2", "1");
    // The slash is needed because the folder and the module's file name are joined without a
    // separator, as the next test does too.
    platform::setModuleFolder(m_folder.string() + "/");
    session = start();
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(logHas("Can't load multimedia module"));
    std::string text = log();
    EXPECT_NE(text.find("Loading Multimedia system..."), std::string::npos);
    // The start goes on without sound: the attempt and its failure are logged, the success line is
    // not, and ICQMMLoaded stays 0.
    EXPECT_EQ(text.find("TELVOSND.DLL loaded..."), std::string::npos);
    EXPECT_EQ(ICQMMLoaded(session), 0);
    stop(session);
    // The folder setting is not part of a session and would otherwise stay in force for the next
    // test, which looks for the real module.
    platform::setModuleFolder("");
}

TEST_F(SessionLifecycle, SoundModuleLoadsWhenBuilt) {
    // The module is optional in a build, so its absence skips the test rather than failing it.
    if (!std::filesystem::exists(platform::moduleFolder() + platform::moduleFileName("TELVOSND")))
        GTEST_SKIP() << "no sound module in " << platform::moduleFolder();
    ICQSession* session = start();
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(logHas("TELVOSND.DLL loaded..."));
    // Polled, because the module may report itself ready later than the log line appears.
    EXPECT_TRUE(waitUntil([&] { return ICQMMLoaded(session) == 1; }));
}

TEST_F(SessionLifecycle, FirstRunWritesServerAndConfiguredRunDoesNot) {
    std::atomic<int> opened{0};
    // The hook's lambda captures nothing, so it reaches this test's counter through a static
    // pointer.
    static std::atomic<int>* s_opened = nullptr;
    s_opened = &opened;
    sessionHooks().openOptions = [](ICQSession*) { ++*s_opened; };
    ICQSession* session = start();
    ASSERT_NE(session, nullptr);
    RecordingWindow window;
    ASSERT_EQ(ICQRegister(session, window.handle(), nullptr), 1);
    EXPECT_EQ(get("SERVER").value_or(""), "localhost");
    EXPECT_EQ(opened.load(), 1);
    ASSERT_EQ(ICQDeRegister(session, window.handle()), 1);

    // Removes what the first registration wrote. With the key still there, the check after the
    // second registration could not show whether it was written again.
    store()->deleteKey(std::to_string(m_uin), "SERVER");
    set("Configure", "2");
    ASSERT_EQ(ICQRegister(session, window.handle(), nullptr), 1);
    EXPECT_FALSE(get("SERVER"));
    // Still 1: with Configure at 2, registering neither fills in the server nor opens the options.
    EXPECT_EQ(opened.load(), 1);
    ICQDeRegister(session, window.handle());
}

TEST_F(SessionLifecycle, RegisterSendsSessionAndPostsStartup) {
    ICQSession* session = start();
    ASSERT_NE(session, nullptr);
    set("Configure", "2");
    RecordingWindow window;
    RecordingWindow other;
    EXPECT_EQ(ICQRegister(session, window.handle(), nullptr), 1);
    // 5197 is sent, so it is there before any pumping
    auto messages = window.messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].message, static_cast<uint32_t>(UM_SESSION));
    EXPECT_EQ(messages[0].first, reinterpret_cast<TelvoParam>(session));
    EXPECT_EQ(messages[0].second, static_cast<TelvoParam>(m_uin));
    EXPECT_TRUE(waitUntil([&] { return window.count(UM_RECEIVER) == 1; }, &window));

    // A session has one main window at a time: a second window is refused with 0 and the first
    // stays registered.
    EXPECT_EQ(ICQRegister(session, other.handle(), nullptr), 0);
    EXPECT_EQ(session->mainWindow.load(), window.handle());
    // Only the registered window can deregister; any other handle gets 0 and changes nothing.
    EXPECT_EQ(ICQDeRegister(session, other.handle()), 0);
    EXPECT_EQ(session->mainWindow.load(), window.handle());
    EXPECT_EQ(ICQDeRegister(session, window.handle()), 1);
    EXPECT_EQ(session->mainWindow.load(), 0u);
    // After the release a new registration is accepted, even with handle 0, so nothing is left for
    // the local windows to receive.
    EXPECT_EQ(ICQRegister(session, 0, nullptr), 1);
}

TEST_F(SessionLifecycle, MemoryExports) {
    EXPECT_EQ(ICQAllocMemory(nullptr, 16), nullptr);
    // The address is made up and must never be touched: without a session the call has no memory
    // manager to give the block back to.
    ICQFreeMemory(nullptr, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(ICQQueryMemoryManager(nullptr), nullptr);
    EXPECT_EQ(ICQMMLoaded(nullptr), 0);
    EXPECT_EQ(ICQQueryInifile(nullptr), 0u);
    EXPECT_EQ(ICQRegister(nullptr, 1, nullptr), 0);
    EXPECT_EQ(ICQStop(nullptr), 0);

    ICQSession* session = start();
    ASSERT_NE(session, nullptr);
    auto* block = static_cast<unsigned char*>(ICQAllocMemory(session, 64));
    ASSERT_NE(block, nullptr);
    // Blocks come zero-filled, which callers may rely on.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(block[i], 0);
    EXPECT_EQ(ICQQueryMemoryManager(session), &session->memory);
    ICQFreeMemory(session, block);
}

}  // namespace
}  // namespace telvo::test

namespace telvo::test {
namespace {

// These are globals because the beep and receiver hooks are lambdas without captures.
std::atomic<int> g_beeps{0};
std::atomic<bool> g_release{false};
ICQSession* g_stuck = nullptr;

TEST_F(SessionLifecycle, StuckThreadsAreNamedByBeepsAndWaitedFor) {
    sessionHooks().udpReceiver = [](ICQSession*) {
        // ignores running and cancels until the test lets it go
        while (!g_release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    platform::BeepHook previous = platform::beepHook();
    platform::setBeepHook([](int, int) { ++g_beeps; });
    g_beeps = 0;
    g_release = false;

    set("LogFile", m_logPath);
    set("MMOS2", "0");  // a loaded sound module would take the beeps
    session::StartOptions options;
    options.clock = &m_clock;
    // The fixture's start() would switch the network off, and the receiver hook has to run here.
    // The session is also kept out of m_sessions, since the stopper thread ends it and TearDown
    // must not stop it twice.
    ICQSession* session = session::startSession(m_uin, "pw", m_profile, options);
    ASSERT_NE(session, nullptr);
    g_stuck = session;
    // No thread stands behind this token; the entry alone makes ICQStop wait until it is set back
    // to -1.
    session->tcpThread.store(session::nextThreadToken());  // a peer listener that hangs too

    // ICQStop blocks until both entries are clear, and only this test clears them, so it needs a
    // thread of its own.
    std::thread stopper([session] { ICQStop(session); });
    EXPECT_TRUE(logHas("Can't stop UDP thread"));
    EXPECT_TRUE(logHas("Can't stop TCP thread"));
    // nothing was freed yet: both still count as running
    EXPECT_EQ(g_stuck->running.load(), 0);
    // The TCP entry must be cleared before the receiver is released. While the receiver hangs, the
    // session can't be freed; after the release it may go at any moment, and g_stuck must not be
    // used again.
    g_stuck->tcpThread.store(-1);
    g_release = true;
    stopper.join();
    platform::setBeepHook(previous);

    // The number of beeps is the thread's place in the list: one for UDP and three for TCP make 4.
    // The timer thread ended in time and adds none.
    EXPECT_EQ(g_beeps.load(), 1 + 3);  // UDP is first, TCP third
    std::string text = log();
    EXPECT_EQ(text.find("Can't stop Timer thread"), std::string::npos);
    EXPECT_NE(text.find("Stopped"), std::string::npos);
    EXPECT_EQ(text.find("still running"), std::string::npos);
}

// Names of this process's threads (the kernel's "comm", 15 characters).
int threadsNamed(const std::string& name) {
    int found = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::string comm = readFile((task.path() / "comm").string());
        if (comm.substr(0, comm.find('\n')) == name)
            ++found;
    }
    return found;
}

std::atomic<bool> g_unloaded{false};
void (*g_realLoadContacts)(ICQSession*) = nullptr;
void (*g_realUnload)(ICQSession*) = nullptr;

TEST_F(SessionLifecycle, WhatTheStartUpStartsWhileTheSessionStopsEndsWithIt) {
    // the start-up thread goes on only after the stop unloaded the session's
    // parts, as a slow contact file makes it do
    SessionHooks& hooks = sessionHooks();
    ASSERT_NE(hooks.startHistoryIndex, nullptr);
    g_realLoadContacts = hooks.loadContacts;
    g_realUnload = hooks.unloadPlugins;
    g_unloaded = false;
    hooks.loadContacts = [](ICQSession* session) {
        waitUntil([] { return g_unloaded.load(); });
        if (g_realLoadContacts != nullptr)
            g_realLoadContacts(session);
    };
    hooks.unloadPlugins = [](ICQSession* session) {
        if (g_realUnload != nullptr)
            g_realUnload(session);
        g_unloaded = true;
    };
    ICQSession* session = start("pw", false);
    ASSERT_NE(session, nullptr);
    ICQStop(session);
    EXPECT_TRUE(g_unloaded.load());
    // the index writes to the session's log: alive, it would write into freed memory
    EXPECT_EQ(threadsNamed("history index"), 0);
    EXPECT_EQ(log().find("still running"), std::string::npos);
}

}  // namespace
}  // namespace telvo::test
