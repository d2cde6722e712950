#include "gui/keyboardhelp.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace telvo::gui {

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("KeyboardHelp", text);
}
}  // namespace

std::vector<std::pair<QString, std::vector<KeyHelp>>> keyboardHelp() {
    return {
        {tr("Every window"),
         {{tr("Tab, Shift+Tab"), tr("Next or previous control")},
          {tr("Space, Enter"), tr("Press the focused button")},
          {tr("Esc, Ctrl+W"), tr("Close the window")}}},
        {tr("Search/Add"), {{tr("Enter on a result"), tr("Add the contact")}}},
        {tr("Main window"),
         {{tr("F10, Alt"), tr("Open the main menu")},
          {tr("Up, Down, Home, End, Page Up, Page Down"), tr("Choose a contact")},
          {tr("Enter"), tr("Open the contact's message window")},
          {tr("Menu, Shift+F10"), tr("Open the contact's menu")},
          {tr("F11"), tr("Redraw the contact list")},
          {tr("F12"), tr("Connect again")}}},
        {tr("Menus"),
         {{tr("Up, Down"), tr("Move between items")},
          {tr("Enter, Space"), tr("Choose the item")},
          {tr("First letter"), tr("Go to the item, or choose it when it is the only one")},
          {tr("Esc"), tr("Close the menu")}}},
        {tr("Message window"),
         {{tr("Ctrl+Enter"), tr("Send")},
          {tr("F2"), tr("Send, or reply")},
          {tr("F4, F6"), tr("Next message; switch between message and URL")},
          {tr("F8"), tr("The contact's history")},
          {tr("Esc"), tr("Close; a typed message is kept for the next opening")}}},
        {tr("Away message"),
         {{tr("Enter"), tr("New line")},
          {tr("Ctrl+Enter"), tr("Save the text")},
          {tr("Esc"), tr("Keep the text as it was")},
          {tr("Tab"), tr("Next control")}}},
    };
}

void showKeyboardHelp(QWidget* parent) {
    auto* box = new QDialog(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName("keyboardHelp");
    box->setWindowTitle(tr("Keyboard"));
    auto* list = new QTreeWidget(box);
    list->setAccessibleName(tr("Keys"));
    list->setColumnCount(2);
    list->setHeaderLabels({tr("Keys"), tr("Does")});
    list->setRootIsDecorated(false);
    for (const auto& [window, keys] : keyboardHelp()) {
        auto* group = new QTreeWidgetItem(list, {window});
        QFont bold = group->font(0);
        bold.setBold(true);
        group->setFont(0, bold);
        group->setFirstColumnSpanned(true);
        for (const KeyHelp& key : keys) new QTreeWidgetItem(list, {key.keys, key.does});
    }
    list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    list->header()->setStretchLastSection(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, box);
    QObject::connect(buttons, &QDialogButtonBox::rejected, box, &QDialog::reject);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(list);
    layout->addWidget(buttons);
    box->resize(520, 440);
    box->open();
}

}  // namespace telvo::gui
