// Saved places brought back on screen, minimum sizes at which nothing is cut,
// and main windows that say whose they are.
#include <QAbstractButton>
#include <QLabel>
#include <QScreen>

#include "gui/cascade.h"
#include "gui/screenplace.h"
#include "tests/gui/guifixture.h"

namespace telvo::test {
namespace {

// Runs a table of wanted places against one or two screens, then tries the minimum size and the
// empty screen list on their own.
TEST(KeptOnScreen, PlacesFromAnotherScreenLayoutComeBack) {
    const QList<QRect> one = {QRect(0, 0, 1280, 1024)};
    const QList<QRect> two = {QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080)};
    struct Case {
        const char* name;
        QList<QRect> screens;
        QRect wanted;
        QRect expected;
    };
    // A place moves just far enough to fit. On one screen, 1423 + 300 passes 1280, so x becomes
    // 1280 - 300 = 980, and 900 + 400 passes 1024, so y becomes 624. The second screen ends at
    // 1280 + 1920 = 3200, which gives 2900. The straddling place covers 80 pixels of the first
    // screen and 220 of the second, so it goes to x 1280.
    const Case cases[] = {
        {"inside stays", one, QRect(100, 100, 300, 400), QRect(100, 100, 300, 400)},
        {"above and right after a DPI change", one, QRect(1423, -310, 300, 400),
         QRect(980, 0, 300, 400)},
        {"left and below", one, QRect(-500, 900, 300, 400), QRect(0, 624, 300, 400)},
        {"larger than the screen shrinks", one, QRect(10, 10, 2000, 1500), QRect(0, 0, 1280, 1024)},
        {"on the second screen stays there", two, QRect(1500, 100, 300, 400),
         QRect(1500, 100, 300, 400)},
        {"past the second screen comes to it", two, QRect(3500, 100, 300, 400),
         QRect(2900, 100, 300, 400)},
        {"straddling goes to the screen holding most", two, QRect(1200, 100, 300, 400),
         QRect(1280, 100, 300, 400)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gui::keptOnScreen(c.wanted, c.screens), c.expected) << c.name;
        const QRect kept = gui::keptOnScreen(c.wanted, c.screens);
        // The whole rectangle must lie in a single screen; one spread over two screens would fail
        // here.
        bool inside = false;
        for (const QRect& screen : c.screens) inside = inside || screen.contains(kept);
        EXPECT_TRUE(inside) << c.name;
    }
    // The minimum size replaces the smaller wanted one, 50x50 growing to 120x200, while the corner
    // stays at 10,10.
    EXPECT_EQ(gui::keptOnScreen(QRect(10, 10, 50, 50), one, QSize(120, 200)),
              QRect(10, 10, 120, 200))
        << "never below the window's minimum";
    // With no screens there is nothing to fit to, and the place comes back unchanged.
    EXPECT_EQ(gui::keptOnScreen(QRect(5, 5, 10, 10), {}), QRect(5, 5, 10, 10));
}

// Gives these tests a suite name of their own while keeping the set-up of GuiTest.
class WindowPlaceTest : public GuiTest {};

// Message windows without a saved place step down from the last one on the
// main window's screen; a saved place is kept, and never shared by two.
TEST_F(WindowPlaceTest, NewMessageWindowsCascade) {
    createMain();
    main->show();
    for (uint32_t uin : {5001u, 5002u, 5003u, 5004u}) online(uin, "Contact", 0);
    auto compose = [&](uint32_t uin) {
        ICQEditMsg(fixture->session, uin, 0xFF01);
        gui::MessageWindow* found = nullptr;
        EXPECT_TRUE(pumpUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = dynamic_cast<gui::MessageWindow*>(w);
                    m && m->isVisible() && m->user() && m->user()->uin.load() == uin)
                    found = m;
            return found != nullptr;
        }));
        return found;
    };
    gui::MessageWindow* first = compose(5001);
    gui::MessageWindow* second = compose(5002);
    gui::MessageWindow* third = compose(5003);
    ASSERT_TRUE(first && second && third);
    const QRect screen = main->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(first->geometry().center()));
    EXPECT_EQ(second->pos() - first->pos(), QPoint(gui::kCascadeStep, gui::kCascadeStep));
    EXPECT_EQ(third->pos() - second->pos(), QPoint(gui::kCascadeStep, gui::kCascadeStep));

    // the place saved when one closes is where the next opens, unless one is there
    const QPoint kept = third->pos();
    third->close();
    pump();
    gui::MessageWindow* fourth = compose(5004);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->pos(), kept);
    gui::MessageWindow* again = compose(5003);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->pos(), fourth->pos());
}

TEST_F(WindowPlaceTest, AStoredPlaceOffTheScreenIsRestoredOnIt) {
    createMain();
    ASSERT_NE(main, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    main->show();
    // Past the right edge and above the top, so both coordinates have to be corrected.
    main->move(screen.right() + 400, screen.top() - 310);
    ASSERT_EQ(ICQStoreWindowPos(fixture->session, main->handle(), "Main"), 1);
    // Moved away after storing, so the place checked below can only come from the restore.
    main->move(screen.topLeft());
    ASSERT_EQ(ICQRestoreWindowPos(fixture->session, main->handle(), "Main", 30, 25), 1);
    EXPECT_TRUE(screen.contains(main->frameGeometry()))
        << main->frameGeometry().x() << "," << main->frameGeometry().y();
    // Touching the right edge shows that the window was pushed back by the shortest way, not
    // centred or put at a default place.
    EXPECT_EQ(main->frameGeometry().right(), screen.right()) << "moved only as far as needed";
}

// At its minimum size every control of the window is inside it, and no button
// or label is narrower than its text.
void expectNothingCut(QWidget* window, const std::string& name) {
    // Qt bounds a resize by the minimum size, so asking for 1x1 gives the smallest window a user
    // can reach.
    window->resize(1, 1);
    QApplication::processEvents();
    EXPECT_EQ(window->size(), window->minimumSize()) << name;
    // A minimum of a pixel or so would satisfy the check above and mean nothing.
    EXPECT_GT(window->minimumWidth(), 50) << name;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // Hidden controls take no room, and a child that is a window of its own, such as a popup,
        // need not lie inside this one.
        if (!child->isVisibleTo(window) || child->window() != window)
            continue;
        // A nested child's position is relative to its parent, so it is mapped to the window
        // before comparing.
        const QRect at(child->mapTo(window, QPoint(0, 0)), child->size());
        EXPECT_TRUE(window->rect().contains(at))
            << name << ": " << child->metaObject()->className() << " "
            << child->property("controlId").toInt() << " at " << at.x() << "," << at.y() << " "
            << at.width() << "x" << at.height();
        // Stays empty for controls without a caption and for labels that wrap, which may well be
        // narrower than their text.
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(child))
            text = b->text();
        else if (auto* l = qobject_cast<QLabel*>(child); l && !l->wordWrap())
            text = l->text();
        else if (auto* image = dynamic_cast<gui::ImageButton*>(child))
            text = image->label();
        if (!text.isEmpty()) {
            // Measured in the control's own font, and without any margin: this is the least width
            // at which the text fits.
            EXPECT_GE(child->width(), QFontMetrics(child->font()).horizontalAdvance(text))
                << name << ": " << text.toStdString() << " is cut";
        }
    }
}

TEST_F(WindowPlaceTest, MinimumSizesCutNothing) {
    createMain();
    ASSERT_NE(main, nullptr);
    main->show();
    expectNothingCut(main, "main window");
    for (int type : {0xFF01, 0xFF02, 0xFF03, 1, 2, 4, 6, 7, 12}) {
        TelvoWindow handle = ICQCreateMsgWindow(fixture->session, type, nullptr);
        auto* window = dynamic_cast<gui::MessageWindow*>(gui::QtWindow::fromHandle(handle));
        ASSERT_NE(window, nullptr);
        // The session is handed over by message before the window is shown and measured.
        platform::sendMessage(handle, UM_SETSESSION, reinterpret_cast<TelvoParam>(fixture->session),
                              0);
        window->show();
        pump();
        expectNothingCut(window, "message window " + std::to_string(type));
        window->close();
        pump();
    }
}

TEST_F(WindowPlaceTest, MainWindowIsTitledWithNickAndUin) {
    fixture->setUserKey("NICK", "alice");
    createMain();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->windowTitle(), "alice (4711)");
}

// Two accounts share one profile: each main window says whose it is and comes
// back where that account left it.
TEST_F(WindowPlaceTest, TwoAccountsEachOpenWhereTheyWereLeft) {
    // Lives on the stack of this test, so bob's window, which uses its session, is closed and
    // deleted before the end.
    SessionFixture other(0, 4712);
    // Both sessions now read and write the same profile; only the UIN tells their keys apart.
    other.session->profile = fixture->profile();
    fixture->setUserKey("NICK", "alice");
    for (auto [key, value] : {std::pair{"NICK", "bob"}, {"Configure", "2"}, {"TrayIcon", "0"}})
        fixture->setKey("4712", key, value);
    createMain();
    auto* bob = dynamic_cast<gui::MainWindow*>(
        gui::QtWindow::fromHandle(ICQCreateMainWindow(other.session, fixture->profile())));
    ASSERT_TRUE(main != nullptr && bob != nullptr);
    pump();
    EXPECT_EQ(main->windowTitle(), "alice (4711)");
    EXPECT_EQ(bob->windowTitle(), "bob (4712)");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint aliceAt = screen.topLeft() + QPoint(30, 40);
    const QPoint bobAt = screen.topLeft() + QPoint(300, 60);
    main->show();
    bob->show();
    main->move(aliceAt);
    bob->move(bobAt);
    ASSERT_EQ(ICQStoreWindowPos(fixture->session, main->handle(), "Main"), 1);
    ASSERT_EQ(ICQStoreWindowPos(other.session, bob->handle(), "Main"), 1);
    // Both windows go to the same corner, so each must find its own stored place again. If both
    // accounts shared one "Main" entry, bob's store would have replaced alice's and both would
    // land at bobAt.
    main->move(screen.topLeft());
    bob->move(screen.topLeft());
    ICQRestoreWindowPos(fixture->session, main->handle(), "Main", 30, 25);
    ICQRestoreWindowPos(other.session, bob->handle(), "Main", 30, 25);
    // The frame is compared because move() places the frame's corner, not that of the client area.
    EXPECT_EQ(main->frameGeometry().topLeft(), aliceAt);
    EXPECT_EQ(bob->frameGeometry().topLeft(), bobAt);
    bob->close();
    pump();
    delete bob;
    pump();
}

}  // namespace
}  // namespace telvo::test
