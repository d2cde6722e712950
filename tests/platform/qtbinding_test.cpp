// The Qt bindings with real widgets on the offscreen platform.
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTextEdit>
#include <QVBoxLayout>

#include "platform/controls.h"
#include "platform/qtcontrols.h"
#include "platform/qtwindow.h"
#include "support/wait.h"

namespace telvo::platform {
namespace {

// The tests look controls up by id alone, so ids must stay unique within the dialog. The values
// also show up in expectations: kLine is 10, which is why the text test looks for a line edit
// ending in "10". Ids added or probed elsewhere stay outside 10 to 19, for example 30 to 33, 77
// and 4242.
enum : int {
    kLine = 10,
    kText = 11,
    kPlain = 12,
    kLabel = 13,
    kButton = 14,
    kCheck = 15,
    kRadio = 16,
    kList = 17,
    kCombo = 18,
    kSlider = 19,
};

// Each test gets a new dialog with one control per id, registered as a window whose handler writes
// into m_received and m_thread. The dialog owns the controls, so destroying it takes the whole
// tree down.
class QtBindingTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so these
        // are static rather than locals of this function.
        static int argc = 1;
        static char name[] = "telvo_platform_qt_tests";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process. The check keeps an existing one when the
        // suite setup runs again, for example with repeated tests.
        if (QApplication::instance() == nullptr)
            new QApplication(argc, argv);
    }

    void SetUp() override {
        m_dialog = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_dialog.get());
        // addWidget makes the dialog the parent of the widget, so the bare new expressions below
        // need no delete. The id is set first and the widget is handed back for further setup.
        auto add = [&](QWidget* widget, int id) {
            setControlId(widget, id);
            layout->addWidget(widget);
            return widget;
        };
        add(new QLineEdit, kLine);
        add(new QTextEdit, kText);
        add(new QPlainTextEdit, kPlain);
        add(new QLabel, kLabel);
        add(new QPushButton("Push"), kButton);
        add(new QCheckBox("Check"), kCheck);
        add(new QRadioButton("Radio"), kRadio);
        add(new QListWidget, kList);
        add(new QComboBox, kCombo);
        // add returns a plain QWidget pointer. The static cast holds because the object was
        // created as a QSlider in the same expression.
        auto* slider = static_cast<QSlider*>(add(new QSlider(Qt::Horizontal), kSlider));
        // The upper bound matters to the slider test, where a position of 500 must end up as 100.
        slider->setRange(0, 100);
        // The handler captures the fixture, so it must not be called once the fixture is gone. It
        // stores the message number with the first parameter and ignores the second. Its answer of
        // twice the first parameter lets a test recognise a direct call: 21 gives 42.
        m_window = registerWidgetWindow(m_dialog.get(),
                                        [this](uint32_t message, TelvoParam first, TelvoParam) {
                                            m_received.push_back({message, first});
                                            m_thread = std::this_thread::get_id();
                                            return first * 2;
                                        });
        // Zero is the failed handle. A fatal failure in SetUp keeps the test body from running
        // without a window.
        ASSERT_NE(m_window, 0u);
    }

    std::unique_ptr<QWidget> m_dialog;
    TelvoWindow m_window = 0;
    // Pairs of message number and first parameter, in order of delivery.
    std::vector<std::pair<uint32_t, TelvoParam>> m_received;
    // Thread of the latest delivery, overwritten by each message.
    std::thread::id m_thread;
};

TEST_F(QtBindingTest, TextReachesEveryKindOfControlById) {
    for (int id : {kLine, kText, kPlain, kLabel, kButton, kCheck, kRadio}) {
        // C3 A9 is the UTF-8 form of one accented letter, so a conversion through another encoding
        // would change the text on its way back. The id at the end gives each control a different
        // text, so a write to the wrong control shows up.
        std::string text = "caf\xC3\xA9 " + std::to_string(id);
        setControlText(m_window, id, text);
        EXPECT_EQ(controlText(m_window, id), text) << id;
    }
    EXPECT_EQ(findControl(m_dialog.get(), kLine)->property("controlId").toInt(), kLine);
    // Reading through Qt itself shows that the bytes were decoded into the right characters. The
    // round trip above would also pass if both directions made the same mistake.
    EXPECT_EQ(static_cast<QLineEdit*>(findControl(m_dialog.get(), kLine))->text(),
              QString::fromUtf8("caf\xC3\xA9 10"));
    // An unknown id is an ordinary case: the control is reported as absent and its text reads as
    // empty.
    EXPECT_FALSE(hasControl(m_window, 4242));
    EXPECT_EQ(controlText(m_window, 4242), "");
}

TEST_F(QtBindingTest, EnabledCheckedAndSlider) {
    setControlEnabled(m_window, kLine, false);
    EXPECT_FALSE(controlEnabled(m_window, kLine));
    // Asks the widget too, so the result does not rest on the binding's own answer.
    EXPECT_FALSE(findControl(m_dialog.get(), kLine)->isEnabled());
    setControlChecked(m_window, kCheck, true);
    setControlChecked(m_window, kRadio, true);
    EXPECT_TRUE(controlChecked(m_window, kCheck));
    EXPECT_TRUE(controlChecked(m_window, kRadio));
    setControlSliderPosition(m_window, kSlider, 42);
    EXPECT_EQ(controlSliderPosition(m_window, kSlider), 42);
    // 500 lies above the range of 0 to 100 from SetUp, and the slider clamps it to 100.
    setControlSliderPosition(m_window, kSlider, 500);
    EXPECT_EQ(controlSliderPosition(m_window, kSlider), 100);
}

TEST_F(QtBindingTest, ListsAndCombosKeepValuesSortedInsertAndSelection) {
    for (int id : {kList, kCombo}) {
        // The last argument asks for sorted insertion and the result is the index used. "m" lands
        // at 0, "c" goes before it at 0, and "x" goes after both at 2. "a" is inserted unsorted,
        // so it is appended at 3 although it would sort first. The final order is c, m, x, a.
        EXPECT_EQ(insertControlItem(m_window, id, "m", 1, true), 0);
        EXPECT_EQ(insertControlItem(m_window, id, "c", 2, true), 0);
        EXPECT_EQ(insertControlItem(m_window, id, "x", 3, true), 2);
        EXPECT_EQ(insertControlItem(m_window, id, "a", 4, false), 3);
        ASSERT_EQ(controlItemCount(m_window, id), 4);
        EXPECT_EQ(controlItemText(m_window, id, 1), "m");
        // Values move with their items when a later insert shifts them: index 2 holds "x" with 3,
        // index 3 holds "a" with 4.
        EXPECT_EQ(controlItemValue(m_window, id, 2), 3);
        EXPECT_EQ(controlItemValue(m_window, id, 3), 4);
        selectControlItem(m_window, id, 2);
        EXPECT_EQ(controlSelectedItem(m_window, id), 2) << id;
        // For a list or combo box the control text is the text of the selected item.
        EXPECT_EQ(controlText(m_window, id), "x");
        // -1 clears the selection and is also what is reported when nothing is selected.
        selectControlItem(m_window, id, -1);
        EXPECT_EQ(controlSelectedItem(m_window, id), -1) << id;
        deleteAllControlItems(m_window, id);
        EXPECT_EQ(controlItemCount(m_window, id), 0);
    }
}

// A drawn list answering the list calls by itself: sorted keeps its own order.
class DrawnList final : public QWidget, public ListControl {
  public:
    int count() const override { return int(items.size()); }
    // The sorted flag is ignored and the item goes to the end, so the returned index is the old
    // count.
    int insert(const std::string& text, intptr_t value, bool) override {
        items.emplace_back(text, value);
        return count() - 1;
    }
    // The index is not checked here or in valueAt, so a caller must keep it between 0 and count()
    // - 1.
    std::string textAt(int index) const override { return items[size_t(index)].first; }
    intptr_t valueAt(int index) const override { return items[size_t(index)].second; }
    int selected() const override { return current; }
    void select(int index) override { current = index; }
    void clear() override { items.clear(); }
    std::vector<std::pair<std::string, intptr_t>> items;
    int current = -1;
};

TEST_F(QtBindingTest, GroupBoxesDrawnWidgetsAndDrawnListsShareTheOneHost) {
    enum : int { kGroup = 30, kDrawn = 31, kPlainWidget = 32, kDrawnList = 33 };
    auto* group = new QGroupBox("Old", m_dialog.get());
    setControlId(group, kGroup);
    auto* drawn = new QWidget(m_dialog.get());
    // The dynamic properties decide where state goes. With "text" and "checked" present, the calls
    // below read and write them; the plain widget has neither, so its text becomes the window
    // title and it reads as unchecked.
    drawn->setProperty("text", QString());
    drawn->setProperty("checked", false);
    setControlId(drawn, kDrawn);
    auto* plain = new QWidget(m_dialog.get());
    setControlId(plain, kPlainWidget);
    auto* list = new DrawnList;
    // DrawnList has no constructor taking a parent. Setting it here gives the dialog ownership and
    // puts the list where the id lookup can find it.
    list->setParent(m_dialog.get());
    setControlId(list, kDrawnList);

    setControlText(m_window, kGroup, "Details");
    EXPECT_EQ(group->title(), "Details");
    EXPECT_EQ(controlText(m_window, kGroup), "Details");
    setControlText(m_window, kDrawn, "Send");
    setControlChecked(m_window, kDrawn, true);
    EXPECT_EQ(drawn->property("text").toString(), "Send");
    EXPECT_EQ(controlText(m_window, kDrawn), "Send");
    EXPECT_TRUE(controlChecked(m_window, kDrawn));
    setControlText(m_window, kPlainWidget, "Title");
    EXPECT_EQ(plain->windowTitle(), "Title");
    EXPECT_FALSE(controlChecked(m_window, kPlainWidget));

    EXPECT_EQ(insertControlItem(m_window, kDrawnList, "z", 7, true), 0);
    // "a" stays behind "z" even with sorting requested, because the drawn list decides its own
    // order.
    EXPECT_EQ(insertControlItem(m_window, kDrawnList, "a", 8, true), 1);
    EXPECT_EQ(controlItemText(m_window, kDrawnList, 1), "a");
    EXPECT_EQ(controlItemValue(m_window, kDrawnList, 0), 7);
    EXPECT_EQ(controlItemText(m_window, kDrawnList, 5), "") << "out of range is empty";
    // An index outside the list reads as value 0, the counterpart of the empty text above.
    EXPECT_EQ(controlItemValue(m_window, kDrawnList, -1), 0);
    selectControlItem(m_window, kDrawnList, 1);
    EXPECT_EQ(controlSelectedItem(m_window, kDrawnList), 1);
    EXPECT_EQ(controlText(m_window, kDrawnList), "a");
    // A drawn list takes its text from the selection, so setting one has no effect. It must not
    // fall through to the window title as it does for the plain widget.
    setControlText(m_window, kDrawnList, "ignored");
    EXPECT_TRUE(list->windowTitle().isEmpty());
    deleteAllControlItems(m_window, kDrawnList);
    EXPECT_EQ(controlItemCount(m_window, kDrawnList), 0);
}

TEST_F(QtBindingTest, AChildWithTheIdWinsOverTheRoot) {
    // Root and line edit now share id 10, and the lookup must prefer the child.
    setControlId(m_dialog.get(), kLine);
    // className returns a C string. Comparing with a std::string compares the characters, not two
    // pointers.
    EXPECT_EQ(findControl(m_dialog.get(), kLine)->metaObject()->className(),
              std::string("QLineEdit"));
    // No child has id 77, so the lookup ends at the root itself.
    setControlId(m_dialog.get(), 77);
    EXPECT_EQ(findControl(m_dialog.get(), 77), m_dialog.get());
}

TEST_F(QtBindingTest, PostsFromAnotherThreadArriveOnTheInterfaceThreadInOrder) {
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i) postMessage(m_window, 500, i, 0);
    });
    // After the join all 100 messages are queued and no other thread is running, so the empty
    // check cannot race with the poster.
    poster.join();
    EXPECT_TRUE(m_received.empty());  // nothing before the event loop runs
    EXPECT_TRUE(support::waitUntil([&] {
        // Queued messages are delivered from Qt's event loop, so each poll has to run it.
        QCoreApplication::processEvents();
        return m_received.size() == 100;
    }));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(m_received[i].second, i);
    EXPECT_EQ(m_thread, std::this_thread::get_id());
    // A send needs no event loop and returns the handler's answer at once: 21 * 2 is 42.
    EXPECT_EQ(sendMessage(m_window, 501, 21, 0), 42);
}

TEST_F(QtBindingTest, DestroyingTheWidgetUnregistersItsWindowAndControls) {
    EXPECT_EQ(widgetWindow(m_dialog.get()), m_window);
    ASSERT_NE(widgetBinding(m_dialog.get()), nullptr);
    postMessage(m_window, 600, 1, 0);  // queued, then dropped with the window
    // Destroying the widget is the only close here; nothing unregisters the window by hand. The
    // handle, the control host and the queued message must all go with it.
    m_dialog.reset();
    EXPECT_FALSE(isWindow(m_window));
    EXPECT_EQ(controlHost(m_window), nullptr);
    EXPECT_FALSE(postMessage(m_window, 601, 0, 0));
    QCoreApplication::processEvents();  // the pending delivery event finds nothing
    EXPECT_TRUE(m_received.empty());
}

}  // namespace
}  // namespace telvo::platform
