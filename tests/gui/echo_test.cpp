// The whole road in one process: a local server with the demo accounts, a real
// session, the main window; a message to Echo through the server comes back,
// is filed for Echo and opens with its text, the conversation above it.
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

#include <QApplication>

#include "gui/conversationmodel.h"
#include "gui/conversationview.h"
#include "support/profileserver.h"
#include "telvo/contacts.h"
#include "telvo/core.h"
#include "telvo/protocol.h"
#include "tests/gui/guifixture.h"

namespace telvo::test {
namespace {

// The account the session logs on with; "demo1" in SetUp is its password argument, and its number
// is also the profile section that holds its settings.
constexpr uint32_t kDemoUin = 1001;
constexpr uint32_t kEchoUin = 1000;

class EchoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_setup.open({kDemoUin}));
        m_session = m_setup.startSession(kDemoUin, "demo1");
        ASSERT_NE(m_session, nullptr);
    }
    void TearDown() override {
        if (m_main != nullptr) {
            m_main->close();
            pump();
        }
        if (m_session != nullptr)
            ICQStop(m_session);
        delete m_main;
        pump();
        m_setup.close();
    }
    ICQUser* echo() { return ICQQueryUser(m_session, kEchoUin); }
    // The pane's rows as "me: text" or "them: text", oldest first.
    static QStringList conversation(gui::MessageWindow* window) {
        QStringList rows;
        gui::ConversationView* view = window->conversationView();
        if (view == nullptr || !view->isVisible() || !view->loaded())
            return rows;
        const gui::ConversationModel* model = view->conversation();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << (model->entry(row).own ? "me: " : "them: ") + model->entry(row).text;
        return rows;
    }
    gui::MessageWindow* openWindow(int type) {
        gui::MessageWindow* found = nullptr;
        pumpUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = dynamic_cast<gui::MessageWindow*>(w);
                    m && m->isVisible() && m->type() == type)
                    found = m;
            return found != nullptr;
        });
        return found;
    }

    ProfileServer m_setup{"telvo-echo"};
    ICQSession* m_session = nullptr;
    gui::MainWindow* m_main = nullptr;
};

TEST_F(EchoTest, MessageThroughTheServerComesBackAndOpensWithItsText) {
    ICQAddUser(m_session, kEchoUin, "Echo", nullptr, nullptr, nullptr, nullptr, UF_CONFIRMED);
    TelvoWindow handle = ICQCreateMainWindow(m_session, m_setup.profile());
    ASSERT_NE(handle, 0u);
    m_main = dynamic_cast<gui::MainWindow*>(gui::QtWindow::fromHandle(handle));
    ASSERT_NE(m_main, nullptr);

    ICQSetMode(m_session, 0);
    ASSERT_TRUE(pumpUntil([&] {
        return (m_session->flags.load() & SF_LOGGED_ON) && echo() != nullptr &&
               echo()->mode.load() != -1;
    })) << "Echo never showed online: flags "
        << std::hex << m_session->flags.load() << " mode " << m_session->mode.load() << " echo "
        << (echo() ? echo()->mode.load() : -2);
    ASSERT_TRUE(pumpUntil([&] {
        for (const auto& row : m_main->list()->rows())
            if (row.user != nullptr && row.user->uin.load() == kEchoUin &&
                row.user->mode.load() != -1)
                return true;
        return false;
    }));

    ICQUserClick(echo(), 1);
    gui::MessageWindow* compose = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = dynamic_cast<gui::MessageWindow*>(w); m && m->isVisible())
                compose = m;
        return compose != nullptr;
    }));
    EXPECT_EQ(compose->type(), 0xFF01);
    const TelvoWindow composeHandle = compose->handle();
    compose->controls().setText(gui::kFieldText, "ping from the interface test");
    ASSERT_TRUE(pumpUntil([&] { return compose->controls().enabled(gui::kBtnSendServer); }));
    compose->command(gui::kBtnSendServer);
    ASSERT_TRUE(pumpUntil([&] { return !platform::isWindow(composeHandle); }))
        << "an accepted send closes the window";

    ASSERT_TRUE(pumpUntil([&] {
        return echo() != nullptr && ICQQueryMsgType(m_session, echo()) == 1;
    })) << "Echo's answer was not filed";
    ICQUserClick(echo(), 1);
    gui::MessageWindow* reading = openWindow(1);
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(reading->controls().text(gui::kFieldText), "ping from the interface test");
    EXPECT_EQ(reading->controls().text(gui::kFieldUin), "1000");
    // what was sent and what came back, in order, from the history kept by default
    const QStringList both = {"me: ping from the interface test",
                              "them: ping from the interface test"};
    EXPECT_TRUE(pumpUntil([&] { return conversation(reading) == both; }))
        << conversation(reading).join(" | ").toStdString();
    reading->close();
    pump();
    EXPECT_EQ(ICQQueryMsgType(m_session, echo()), 0) << "closing deletes the shown message";

    // a new window reads the same conversation again, and takes the next exchange in place
    ICQUserClick(echo(), 1);
    gui::MessageWindow* again = openWindow(0xFF01);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(pumpUntil([&] { return conversation(again) == both; }))
        << conversation(again).join(" | ").toStdString();
    ASSERT_NE(ICQMsgServer(m_session, 0, kEchoUin, 1, "second ping", nullptr), 0);
    QStringList four = both;
    four << "me: second ping"
         << "them: second ping";
    EXPECT_TRUE(pumpUntil([&] { return conversation(again) == four; }))
        << conversation(again).join(" | ").toStdString();
    again->close();
    pump();
}

}  // namespace
}  // namespace telvo::test
