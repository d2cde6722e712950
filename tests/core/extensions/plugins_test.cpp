/*
 * Runs the plug-in loader against real shared objects copied into a temporary folder, and checks
 * numbering, menu entries, message window buttons, event routing and unloading. The fixture
 * collects what the plug-ins produce by three routes: menu entries through the main window's
 * receive hook, buttons through a factory function, and the historian's events through a log file
 * named in the environment. Each test installs its modules, then calls loadPlugins() and, where
 * entry points are to run, initializePlugins(). The counter and historian modules give different
 * menu answers, which shows which of them a command reached.
 */
#include <cstdlib>
#include <gtest/gtest.h>

#include "extfixture.h"
#include "telvo/events.h"
#include "telvo/plugin.h"
#include "telvo/wm.h"

namespace fs = std::filesystem;

namespace {

struct Button {
    TelvoWindow parent;
    int id;
    std::string caption;
};
// Global because the button factory is a plain function without a context argument; SetUp()
// empties it so buttons from an earlier test do not count.
std::vector<Button> g_buttons;

int recordButton(TelvoWindow parent, int id, const char* caption) {
    g_buttons.push_back({parent, id, caption});
    return 1;
}

// Holds its own strings, so the checks do not depend on how long the announced entry and its text
// live.
struct MenuItem {
    uint16_t menu;
    uint16_t plugin;
    std::string text;
    std::string icon;
};

// Without TELVO_TEST_BIN the result is empty, and module paths built on it become relative to the
// working directory.
fs::path testBin() {
    const char* bin = std::getenv("TELVO_TEST_BIN");
    return bin != nullptr ? fs::path(bin) : fs::path();
}

}  // namespace

class PluginTest : public telvo::exttest::SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Lies below the ProgramPath the base fixture has set, which is where the loader is
        // expected to look.
        m_plugins = m_folder / "plugins";
        fs::create_directories(m_plugins);
        ::setenv("TELVO_TEST_PLUGIN_LOG", (m_folder / "plugin.log").c_str(), 1);
        ::unsetenv("TELVO_TEST_PLUGIN_FUTURE");
        g_buttons.clear();
        ICQPSetButtonFactory(&recordButton);
        // Runs inside receive(), while the entry that the first parameter points to is still
        // valid. An entry without an icon is recorded with an empty one.
        m_window.onReceive([this](const telvo::exttest::Received& r) {
            if (r.message != UM_PLUGINMENU)
                return;
            auto* item = reinterpret_cast<const ICQPluginMenuEntry*>(r.first);
            m_menu.push_back({item->menu, item->plugin, item->text, item->icon ? item->icon : ""});
        });
    }
    void TearDown() override {
        // The factory is process-wide, so it is removed before the next test. The base TearDown()
        // comes last because it unloads the plug-ins, and the historian still writes to its log in
        // the folder deleted there.
        ICQPSetButtonFactory(nullptr);
        SessionTest::TearDown();
    }
    // A missing module fails the test with its path, but the assertion leaves only this helper and
    // the caller carries on. copy_file throws if the name is already taken, so each name can be
    // used once per test.
    void install(const fs::path& module, const std::string& name) {
        ASSERT_TRUE(fs::exists(module)) << module;
        fs::copy_file(module, m_plugins / name);
    }
    // The leading digits match the numbers the test expects: the counter is 3 and the historian 4.
    // The folder named like a module, the icon and the text file must not take a number.
    void installAll() {
        std::ofstream(m_plugins / "1-broken.so") << "not a module";
        install(testBin() / "testplugins" / "declining.so", "2-declining.so");
        install(testBin() / "plugins" / "counter.so", "3-counter.so");
        fs::copy_file(testBin() / "plugins" / "counter.svg", m_plugins / "counter.svg");
        install(testBin() / "testplugins" / "historian.so", "4-historian.so");
        install(testBin() / "testplugins" / "empty.so", "5-empty.so");
        fs::create_directories(m_plugins / "6-folder.so");
        std::ofstream(m_plugins / "notes.txt") << "ignored";
    }
    std::string pluginLog() { return telvo::exttest::fileText(m_folder / "plugin.log"); }

    fs::path m_plugins;
    std::vector<MenuItem> m_menu;
};

TEST_F(PluginTest, DiscoveryNumbersInitializesAndRoutes) {
    installAll();
    telvo::plugins::loadPlugins(m_session);
    // The broken, declining and empty modules keep their numbers although they do not run, so the
    // count is 5 rather than 2.
    EXPECT_EQ(telvo::plugins::pluginCount(m_session), 5);
    std::string log = systemLog();
    EXPECT_NE(log.find(": Error loading module\n"), std::string::npos) << log;
    EXPECT_NE(log.find("1-broken.so"), std::string::npos) << log;
    EXPECT_NE(log.find(": rc="), std::string::npos) << log;
    EXPECT_NE(log.find("2-declining.so declined to load"), std::string::npos) << log;
    EXPECT_NE(log.find("5-empty.so has no plug-in entry points; skipped"), std::string::npos)
        << log;

    telvo::plugins::initializePlugins(m_session, m_window.handle());
    // Only the historian writes this log. The declining module would trap if it were initialized,
    // so getting this far also shows that it was left alone.
    EXPECT_EQ(pluginLog(), "initialize 0\n");
    // There is no pump() before this check, so the entry has to arrive as a direct send, not as a
    // post.
    ASSERT_EQ(m_menu.size(), 1u);  // the historian has a menu entry point but no menu strings
    EXPECT_EQ(m_menu[0].menu, 1);
    EXPECT_EQ(m_menu[0].plugin, 3);
    EXPECT_EQ(m_menu[0].text, "Message counter");
    EXPECT_EQ(m_menu[0].icon, (m_plugins / "counter.svg").string());
    EXPECT_EQ(ICQQueryHistoryPlugin(m_session), 1);

    // The return value is the next free id: 9000 plus the two buttons added gives 9002.
    EXPECT_EQ(ICQPAddMsgButtons(m_session, 77, ICQP_FIRST_BUTTON_ID), 9002);
    ASSERT_EQ(g_buttons.size(), 2u);
    EXPECT_EQ(g_buttons[0].id, 9000);
    EXPECT_EQ(g_buttons[0].caption, "Count");
    EXPECT_EQ(g_buttons[1].id, 9001);
    EXPECT_EQ(g_buttons[1].caption, "History");
    EXPECT_EQ(g_buttons[1].parent, 77u);

    // buttons: the historian's menu hears command 98
    EXPECT_EQ(ICQExecPluginOption(m_session, nullptr, ICQP_COMMAND_MSGWINDOW, 9001, 0), 1098);
    // The counter answers with its count, still 0 here. The two received messages that follow
    // raise it to 2, which its menu entry then returns.
    EXPECT_EQ(ICQExecPluginOption(m_session, nullptr, ICQP_COMMAND_MSGWINDOW, 9000, 0), 0);
    ICQPMessageReceived(m_session, 12345, nullptr);
    ICQPMessageReceived(m_session, 12345, nullptr);
    // menu entries: by plug-in number
    EXPECT_EQ(ICQExecPluginOption(m_session, nullptr, 5, 3, 0), 2);
    EXPECT_EQ(ICQExecPluginOption(m_session, nullptr, 5, 4, 0), 1005);
    EXPECT_NE(ICQExecPluginOption(m_session, nullptr, 5, 2, 0), 0);  // the entry, no menu
    // Number 9 is beyond the five entries and button 9005 was never handed out, so both answer 0.
    // Number 2 exists but was declined, and gives a non-zero result.
    EXPECT_EQ(ICQExecPluginOption(m_session, nullptr, 5, 9, 0), 0);
    EXPECT_EQ(ICQExecPluginOption(m_session, nullptr, ICQP_COMMAND_MSGWINDOW, 9005, 0), 0);

    telvo::plugins::systemEvent(m_session, SYSEVT_ONLINE);
    telvo::plugins::userEvent(m_session, nullptr, USREVT_OFFLINE);
    telvo::plugins::messageChanged(m_session, 12345, nullptr);
    telvo::plugins::unloadPlugins(m_session);
    EXPECT_EQ(pluginLog(), "initialize 0\nsystem 1\nuser 2\nchanged 12345\nterminate 0\n");
    // unloaded: the entry stays, without entry points
    intptr_t entry = ICQExecPluginOption(m_session, nullptr, 5, 4, 0);
    EXPECT_NE(entry, 0);
    // 1005 would be the historian's own answer, 1000 plus command 5, and would mean its code was
    // still being called after unloading.
    EXPECT_NE(entry, 1005);
}

TEST_F(PluginTest, SamplePluginFromTheProgramFolder) {
    setMain("ProgramPath", testBin().string());
    telvo::plugins::loadPlugins(m_session);
    telvo::plugins::initializePlugins(m_session, m_window.handle());
    ASSERT_FALSE(m_menu.empty());
    // The number is taken from the announced entry, since other modules in the program folder
    // could shift the counter's position.
    uint16_t number = m_menu[0].plugin;
    EXPECT_EQ(m_menu[0].text, "Message counter");
    ICQPAddMsgButtons(m_session, 5, ICQP_FIRST_BUTTON_ID);
    ASSERT_FALSE(g_buttons.empty());
    EXPECT_EQ(g_buttons[0].caption, "Count");
    ICQPMessageReceived(m_session, 1, nullptr);
    EXPECT_EQ(ICQExecPluginOption(m_session, nullptr, ICQP_COMMAND_MSGWINDOW, g_buttons[0].id, 0),
              1);
    EXPECT_EQ(ICQExecPluginOption(m_session, nullptr, 1, number, 0), 1);
    EXPECT_EQ(ICQQueryHistoryPlugin(m_session), 0);
}

TEST_F(PluginTest, EmptyFolderLoadsNothing) {
    telvo::plugins::loadPlugins(m_session);
    telvo::plugins::initializePlugins(m_session, m_window.handle());
    EXPECT_EQ(telvo::plugins::pluginCount(m_session), 0);
    EXPECT_TRUE(m_window.pump().empty());
    EXPECT_EQ(systemLog(), "");
    // With no plug-ins no button is added, so the first id comes back unchanged as the next free
    // one.
    EXPECT_EQ(ICQPAddMsgButtons(m_session, 5, ICQP_FIRST_BUTTON_ID), ICQP_FIRST_BUTTON_ID);
}

TEST_F(PluginTest, NewerInterfaceIsSkipped) {
    ::setenv("TELVO_TEST_PLUGIN_FUTURE", "1", 1);
    install(testBin() / "testplugins" / "historian.so", "historian.so");
    telvo::plugins::loadPlugins(m_session);
    EXPECT_NE(systemLog().find("needs plug-in interface 2"), std::string::npos) << systemLog();
    // The only module in the folder has number 1. Its entry stays, but 1005 would show that the
    // rejected module had been called.
    intptr_t entry = ICQExecPluginOption(m_session, nullptr, 5, 1, 0);  // kept entry, no module
    EXPECT_NE(entry, 0);
    EXPECT_NE(entry, 1005);
    ::unsetenv("TELVO_TEST_PLUGIN_FUTURE");
}
