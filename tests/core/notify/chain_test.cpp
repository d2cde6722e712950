// A message delivered to a flagged user, end to end: user log, history record,
// system-log copy, event script, plug-in, 5248 and user event 25, in this order.
#include <cstdlib>
#include <gtest/gtest.h>

#include "core/extensions/extfixture.h"
#include "core/extensions/shellrunner.h"
#include "telvo/contacts.h"
#include "telvo/events.h"
#include "telvo/history.h"
#include "telvo/message.h"
#include "telvo/plugin.h"
#include "telvo/wm.h"

namespace fs = std::filesystem;
using telvo::exttest::fileBytes;
using telvo::exttest::fileText;

class DeliveryChainTest : public telvo::exttest::SessionTest {};

// Three observers write into one list: the script runner's start hook, the window's post hook and
// the plug-in's own counter, which both hooks read. The order of steps is therefore taken while
// the delivery is still running, not afterwards.
TEST_F(DeliveryChainTest, FlaggedUserMessageRunsTheWholeChainInOrder) {
    const char* bin = std::getenv("TELVO_TEST_BIN");
    ASSERT_NE(bin, nullptr);
    setMain("ProgramPath", bin);  // the sample plug-in is found in the build's plugins/
    // The command expected below shows each replacement: %u becomes 12345, %n bob, %E 1 and %U the
    // session's own 4711.
    setKey("Rexx:u0001", "/tools/onmessage.sh %u %n %E %U");
    m_session->flags.fetch_or(SF_LOGMSG);
    ICQUser* user = addUser(12345, "bob", UF_CONFIRMED | UF_LOG | UF_HISTORY | UF_SCRIPTS);
    ASSERT_NE(user, nullptr);

    telvo::plugins::loadPlugins(m_session);
    telvo::plugins::initializePlugins(m_session, m_window.handle());
    int counter = 0;
    // Plug-ins are numbered from 1, so 0 can mean "not found". The counter is recognised by
    // answering 0 to option 1, which holds only while no message has been counted; the search must
    // stay ahead of the delivery.
    for (uint16_t number = 1; number <= telvo::plugins::pluginCount(m_session); ++number)
        if (ICQExecPluginOption(m_session, nullptr, 1, number, 0) == 0)
            counter = number;
    ASSERT_NE(counter, 0) << "the message counter plug-in was not loaded";
    auto counted = [&] { return ICQExecPluginOption(m_session, nullptr, 1, counter, 0); };
    // Empties the queue, so that the pump after the delivery returns only what the delivery
    // caused.
    m_window.pump();

    std::vector<std::string> steps;
    telvo::exttest::RecordingRunner runner;
    telvo::exttest::RunnerScope scope(&runner);
    fs::path logs = m_folder / "Logs";
    // A record is added to the list only if it can already be read back when the script starts;
    // one written later would be absent and the final comparison would fail.
    runner.onStart([&](const std::string& command) {
        // by the time the script starts, everything is recorded and nothing told yet
        EXPECT_EQ(command, "cd '/tools' && '/tools/onmessage.sh' 12345 bob 1 4711");
        std::string userLog = fileText(logs / "bob.log");
        if (userLog.find("\n*** Received at 12/22/2026 14:30:05 ***\n\nhello there\n") == 0)
            steps.push_back("user log");
        auto history = telvo::history::readHistory(fileBytes(logs / "00012345.ICQ"));
        if (history.records.size() == 1 && history.badChecksumOffsets.empty() &&
            history.records[0].text == "hello there")
            steps.push_back("history");
        if (systemLog().find("12/22/2026 14:30:05 USER: bob  UIN: 00012345 ***\n\nhello there\n") !=
            std::string::npos)
            steps.push_back("system log");
        if (counted() == 0)
            steps.push_back("script");
    });
    m_window.onPost([&] {
        steps.push_back(counted() == 1 ? "posted after plug-in" : "posted before plug-in");
    });

    std::string text = "hello there";
    ICQUser* sender = telvo::contacts::deliverMessage(m_session, 12345, MSG_TEXT, nullptr,
                                                      text.size(), text.data(), 0, 0);
    EXPECT_EQ(sender, user);
    EXPECT_EQ(counted(), 1);  // ICQPMessageReceived of the sample plug-in
    // The window belongs to the fixture and outlives this body, while the hook refers to locals,
    // so it is removed once the delivery is over.
    m_window.onPost(nullptr);

    std::vector<telvo::exttest::Received> told;
    for (const auto& r : m_window.pump())
        if (r.message == UM_USERMSG || r.message == UM_USEREVENT)
            told.push_back(r);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].message, static_cast<uint32_t>(UM_USERMSG));
    EXPECT_EQ(told[0].first, reinterpret_cast<TelvoParam>(user));
    EXPECT_NE(told[0].second, 0);
    EXPECT_EQ(told[1].message, static_cast<uint32_t>(UM_USEREVENT));
    EXPECT_EQ(told[1].first, USREVT_MESSAGE);

    // the first post is 5248: everything before it ran in order
    ASSERT_GE(steps.size(), 5u);
    // Later posts append further entries, so only the first five are compared. The size check
    // above keeps begin() + 5 within the list.
    EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + 5),
              (std::vector<std::string>{"user log", "history", "system log", "script",
                                        "posted after plug-in"}));
    EXPECT_EQ(runner.commands().size(), 1u);
}
