#include "gui/keyboardhelp.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace telvo::gui {

namespace {
// the texts of this file, in one context for translators
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(KeyboardHelp)
};
}  // namespace

std::vector<std::pair<QString, std::vector<KeyHelp>>> keyboardHelp() {
    return {
        {Texts::tr("Every window"),
         {{Texts::tr("Tab, Shift+Tab"), Texts::tr("Next or previous control")},
          {Texts::tr("Space, Enter"), Texts::tr("Press the focused button")},
          {Texts::tr("Esc, Ctrl+W"), Texts::tr("Close the window")}}},
        {Texts::tr("Search/Add"), {{Texts::tr("Enter on a result"), Texts::tr("Add the contact")}}},
        {Texts::tr("Main window"),
         {{Texts::tr("F10, Alt"), Texts::tr("Open the main menu")},
          {Texts::tr("Up, Down, Home, End, Page Up, Page Down"), Texts::tr("Choose a contact")},
          {Texts::tr("Enter"), Texts::tr("Open the contact's message window")},
          {Texts::tr("Menu, Shift+F10"), Texts::tr("Open the contact's menu")},
          {Texts::tr("F11"), Texts::tr("Redraw the contact list")},
          {Texts::tr("F12"), Texts::tr("Connect again")}}},
        {Texts::tr("Menus"),
         {{Texts::tr("Up, Down"), Texts::tr("Move between items")},
          {Texts::tr("Enter, Space"), Texts::tr("Choose the item")},
          {Texts::tr("First letter"),
           Texts::tr("Go to the item, or choose it when it is the only one")},
          {Texts::tr("Esc"), Texts::tr("Close the menu")}}},
        {Texts::tr("Message window"),
         {{Texts::tr("Ctrl+Enter"), Texts::tr("Send")},
          {Texts::tr("F2"), Texts::tr("Send, or reply")},
          {Texts::tr("F4, F6"), Texts::tr("Next message; switch between message and URL")},
          {Texts::tr("F8"), Texts::tr("The contact's history")},
          {Texts::tr("Esc"), Texts::tr("Close; a typed message is kept for the next opening")}}},
        {Texts::tr("Away message"),
         {{Texts::tr("Enter"), Texts::tr("New line")},
          {Texts::tr("Ctrl+Enter"), Texts::tr("Save the text")},
          {Texts::tr("Esc"), Texts::tr("Keep the text as it was")},
          {Texts::tr("Tab"), Texts::tr("Next control")}}},
    };
}

void showKeyboardHelp(QWidget* parent) {
    auto* box = new QDialog(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName("keyboardHelp");
    box->setWindowTitle(Texts::tr("Keyboard"));
    auto* list = new QTreeWidget(box);
    list->setAccessibleName(Texts::tr("Keys"));
    list->setColumnCount(2);
    list->setHeaderLabels({Texts::tr("Keys"), Texts::tr("Does")});
    list->setRootIsDecorated(false);
    for (const auto& [window, keys] : keyboardHelp()) {
        auto* group = new QTreeWidgetItem(list, {window});
        QFont bold = group->font(0);
        bold.setBold(true);
        group->setFont(0, bold);
        group->setFirstColumnSpanned(true);
        for (const KeyHelp& key : keys) new QTreeWidgetItem(list, {key.keys, key.does});
    }
    // both columns as wide as their texts; a narrow window scrolls rather than cuts them
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->header()->setStretchLastSection(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, box);
    QObject::connect(buttons, &QDialogButtonBox::rejected, box, &QDialog::reject);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(list);
    layout->addWidget(buttons);
    // wide enough for both columns in every language, up to most of the screen
    int keysWidth = 0, doesWidth = 0;
    const QFontMetrics metrics(list->font());
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        keysWidth = std::max(keysWidth, metrics.horizontalAdvance(item->text(0)));
        doesWidth = std::max(doesWidth, metrics.horizontalAdvance(item->text(1)));
    }
    // the cells' margins, the frame and the scroll bar
    const int both = keysWidth + doesWidth + 4 * metrics.averageCharWidth() +
                     2 * list->frameWidth() +
                     list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 24;
    const QScreen* screen = box->screen();
    const int most = screen != nullptr ? screen->availableGeometry().width() * 9 / 10 : both;
    box->resize(std::clamp(both, 520, std::max(520, most)), 440);
    box->open();
}

}  // namespace telvo::gui
