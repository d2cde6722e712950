// Image buttons, popup menus, status marks, menu files and quoting.
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include "gui/artwork.h"
#include "gui/palette.h"
#include "gui/popupmenu.h"
#include "platform/qtcontrols.h"
#include "platform/recordingwindow.h"
#include "tests/gui/guifixture.h"

namespace telvo::test {
namespace {

using gui::ImageButton;
using gui::PopupMenu;

class ControlsTest : public GuiTest {};

TEST_F(ControlsTest, ImageButtonPostsItsCommandUnlessDisabled) {
    platform::RecordingWindow owner;
    QWidget parent;
    auto* button = new ImageButton(&parent, 104, owner.handle(), "System", true);
    button->setGeometry(0, 0, 120, 24);
    parent.show();
    EXPECT_EQ(button->cell(), 0) << "a new button shows no cell";
    button->setCell(0);
    EXPECT_EQ(button->cell(), ImageButton::kCellZero);

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(owner.waitForMessage(gui::kWmCommand, std::chrono::seconds(5)));
    EXPECT_EQ(owner.last(gui::kWmCommand)->first, 104);
    EXPECT_EQ(owner.last(gui::kWmCommand)->second, gui::kCommandFromButton);

    button->setEnabled(false);
    EXPECT_EQ(button->state(), ImageButton::Disabled);
    QTest::mouseClick(button, Qt::LeftButton);
    owner.processPending();
    EXPECT_EQ(owner.count(gui::kWmCommand), 1);

    button->setEnabled(true);
    EXPECT_FALSE(button->setCheck(1));
    EXPECT_TRUE(button->setCheck(0));
    button->click(0);
    EXPECT_TRUE(button->state() & ImageButton::Pressed);
    button->click(1);
    EXPECT_FALSE(button->state() & ImageButton::Pressed);
    owner.processPending();
    EXPECT_EQ(owner.count(gui::kWmCommand), 1) << "BM_CLICK posts no command";

    // The control API reaches the drawn button's text and checked state by id.
    platform::QtControlHost host(&parent);
    host.setText(104, "Mode");
    EXPECT_EQ(button->label(), "Mode");
    host.setChecked(104, true);
    EXPECT_TRUE(button->state() & ImageButton::Checked);
    EXPECT_TRUE(host.checked(104));
}

TEST_F(ControlsTest, PopupMasksRowsAndHoverAndHiddenData) {
    platform::RecordingWindow owner;
    PopupMenu menu(21, owner.handle());
    menu.addItem(1000, 0x01, "Send Message");
    menu.addItem(1004, 0x10, "View Homepage");
    menu.addItem(0xF100, 0x04, "Finger\nfinger %u");
    menu.popupAt(0x01 | 0x04, QPoint(300, 300));
    EXPECT_EQ(menu.shownCount(), 2);
    EXPECT_EQ(menu.height(), 2 * 20 + 8);
    // The homepage row takes no room and cannot be hovered.
    EXPECT_EQ(menu.items()[1].y, PopupMenu::kNotShown);
    const PopupMenu::Item* bottom = menu.itemAt(QPoint(20, menu.height() - 4 - 10));
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(bottom->id, 1000);
    const PopupMenu::Item* above = menu.itemAt(QPoint(20, menu.height() - 4 - 30));
    ASSERT_NE(above, nullptr);
    EXPECT_EQ(above->id, 0xF100);
    EXPECT_EQ(menu.itemData(0xF100), "finger %u");
    EXPECT_EQ(menu.itemData(1000), "") << "no newline: nothing is copied";
    EXPECT_EQ(menu.itemText(1234), QString());
    menu.hide();
}

TEST_F(ControlsTest, EightItemsNearTheTopRightStayOnTheDesktop) {
    PopupMenu menu(20, 0);
    for (int i = 0; i < 8; ++i) menu.addItem(uint16_t(5 + i), 0xFFFF, QString("Mode %1").arg(i));
    QRect desktop = QGuiApplication::primaryScreen()->geometry();
    menu.popupAt(0xFFFF, QPoint(desktop.right() - 2, desktop.top() + 2));
    EXPECT_EQ(menu.height(), 168);
    EXPECT_TRUE(desktop.contains(menu.geometry()));
    menu.hide();
}

// The marks at the right end of a row, compared with the strip's own cells.
TEST_F(ControlsTest, StatusMarksFromTheRightEdge) {
    gui::ContactList list(nullptr);
    alignas(ICQUser) unsigned char storage[sizeof(ICQUser) + 8] = {};
    auto* user = new (storage) ICQUser();
    user->uin.store(1);
    auto row = [&](int32_t mode, uint32_t unknownMask) {
        user->mode.store(mode);
        list.unknownMask = unknownMask;
        QImage image(200, 18, QImage::Format_ARGB32);
        QPainter p(&image);
        list.paintRow(p, QRect(0, 0, 200, 18), {user, QString()}, false);
        return image;
    };
    auto expected = [](std::initializer_list<int> marks) {
        QImage image(200, 18, QImage::Format_ARGB32);
        QPainter p(&image);
        p.fillRect(image.rect(), gui::colours::paleGray());
        int right = 199;
        for (int mark : marks) {
            right -= 10;
            gui::drawCell(p, ICQ_BMP_MARKS, mark, right, 16);
        }
        return image;
    };
    auto marksOf = [](const QImage& image) { return image.copy(150, 0, 50, 18); };
    EXPECT_EQ(marksOf(row(0x280000, 0)), marksOf(expected({3, 2})));
    EXPECT_EQ(marksOf(row(0x400000, 0x7FC0FE00)), marksOf(expected({4})));
    EXPECT_EQ(marksOf(row(0, 0)), marksOf(expected({})));
    user->~ICQUser();
}

// A message arriving between the two clicks moves rows: the double click still
// opens the contact that was under the pointer at the first click.
TEST_F(ControlsTest, DoubleClickOpensTheContactOfTheFirstClick) {
    ICQUser* ann = fixture->add(3001, "ann");
    ICQUser* bob = fixture->add(3002, "bob");
    gui::ContactList list(nullptr);
    list.resize(200, 200);
    list.show();
    auto fill = [&list](std::initializer_list<ICQUser*> users) {
        list.beginRebuild();
        for (ICQUser* u : users) list.appendRow(u, QString::fromUtf8(ICQQueryUserNick(u)));
        list.endRebuild();
    };
    fill({ann, bob});
    std::vector<uint32_t> opened;
    list.onOpen = [&opened](ICQUser* u) { opened.push_back(u != nullptr ? u->uin.load() : 0); };
    const QPoint secondRow(20, gui::ContactList::kRowHeight + gui::ContactList::kRowHeight / 2);
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, secondRow);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, secondRow);
    fill({bob, ann});  // bob's message puts him on top
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, secondRow);
    EXPECT_EQ(opened, std::vector<uint32_t>{3002});
    EXPECT_EQ(list.selectedUser(), bob);
}

// On the selected row's strip the pending-message envelopes keep their flap:
// something on them is coloured or darker than the white body.
TEST_F(ControlsTest, SelectedRowMessageIconsAreNotBlankWhite) {
    for (int cell : {0, 1}) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            ASSERT_TRUE(gui::drawCell(p, ICQ_BMP_STATUS_HILITE, cell, 0, 15)) << cell;
        }
        int opaque = 0, drawn = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() < 200)
                    continue;
                ++opaque;
                if (c.lightness() < 160 || c.hslSaturation() > 60)
                    ++drawn;
            }
        EXPECT_GT(opaque, 20) << cell;
        EXPECT_GT(drawn, 4) << "cell " << cell << " is a blank block on the selected row";
    }
}

TEST_F(ControlsTest, MessageIconRequestsUpToFifteen) {
    createMain();
    QImage before = main->windowIcon().pixmap(16).toImage();
    platform::sendMessage(main->handle(), 5255, main->handle(), 16 << 16);
    EXPECT_EQ(main->windowIcon().pixmap(16).toImage(), before);
    platform::sendMessage(main->handle(), 5255, main->handle(), 15 << 16);
    EXPECT_EQ(main->windowIcon().pixmap(16).toImage(), gui::statusIcon(7).pixmap(16).toImage());
}

TEST_F(ControlsTest, HelpersAndCommandFilesFillTheirMenus) {
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    const std::string iconFile = fixture->folder().file("finger.png");
    ASSERT_TRUE(icon.save(QString::fromStdString(iconFile)));
    fixture->folder().write("HELPERS.DAT",
                            "; a comment, with a comma\n"
                            "no comma here\n"
                            "Ping,ping -c 1 %i\n"
                            "Finger,finger," +
                                iconFile +
                                "%u\n"
                                "Trace,traceroute,/no/such/icon.png\n"
                                "Last,last," +
                                iconFile);
    std::filesystem::create_directories(fixture->folder().file("Scripts"));
    fixture->folder().write("Scripts/greet.v2.cmd", "echo hi\n");
    fixture->folder().write("Scripts/readme.txt", "not a command file\n");
    createMain();

    std::vector<const PopupMenu::Item*> helpers;
    for (const PopupMenu::Item& item : main->menu(gui::kMenuUser)->items())
        if ((item.id & 0xFF00) == 0xF100)
            helpers.push_back(&item);
    ASSERT_EQ(helpers.size(), 2u);
    // Numbered from 0 in file order: Ping 0 (no icon field), Finger 1, Trace 2, Last 3.
    EXPECT_EQ(helpers[0]->id, 0xF101);
    EXPECT_EQ(helpers[0]->text, QString::fromStdString("Finger\nfinger " + iconFile + "%u"));
    EXPECT_EQ(helpers[0]->mask, 0x04);
    EXPECT_EQ(helpers[1]->id, 0xF103);

    const auto& scripts = main->menu(gui::kMenuScripts)->items();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0].id, 0xF201);
    EXPECT_EQ(scripts[0].text, "greet.v2.cmd");
    EXPECT_EQ(scripts[0].mask, 0x08);
}

TEST(QuoteTest, LinesThatDoNotFitKeepOnlyTheirMark) {
    EXPECT_EQ(gui::quoteLines("one\ntwo"), QByteArray(">one\n>two\n"));
    QByteArray text = QByteArray(600, 'a') + '\n' + QByteArray(500, 'b') + '\n' + "end";
    QByteArray quoted = gui::quoteLines(text);
    EXPECT_TRUE(quoted.startsWith('>' + QByteArray(600, 'a') + '\n'));
    EXPECT_EQ(quoted, '>' + QByteArray(600, 'a') + "\n>>end\n");
    EXPECT_LT(quoted.size(), 1024);
}

TEST(BoundedTextTest, LimitsCountBytesAndNeverSplitACharacter) {
    // "é" is two bytes: 79 of them hold 39 characters, not 79.
    const QString accents(79, QChar(0xE9));
    EXPECT_EQ(gui::boundedUtf8(accents, 79).size(), 78);
    EXPECT_EQ(gui::boundedUtf8(accents, 79), QString(39, QChar(0xE9)).toUtf8());
    EXPECT_EQ(gui::boundedUtf8("plain", 79), QByteArray("plain"));
    EXPECT_EQ(gui::boundedUtf8("plain", 3), QByteArray("pla"));
    EXPECT_TRUE(gui::boundedUtf8("x", 0).isEmpty());
}

}  // namespace
}  // namespace telvo::test
