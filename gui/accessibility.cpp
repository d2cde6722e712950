#include "gui/accessibility.h"

#include <map>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>

#include "gui/contactlist.h"
#include "gui/imagebutton.h"
#include "gui/popupmenu.h"

namespace telvo::gui {

namespace {

class ImageButtonAccessible final : public QAccessibleWidget {
  public:
    explicit ImageButtonAccessible(ImageButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    ImageButton* button() const { return static_cast<ImageButton*>(widget()); }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            if (!button()->accessibleName().isEmpty())
                return button()->accessibleName();
            return !button()->label().isEmpty() ? button()->label() : button()->toolTip();
        }
        if (kind == QAccessible::Description && !button()->label().isEmpty())
            return button()->toolTip();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = button()->isCheckable();
        s.checked = button()->isChecked();
        s.pressed = (button()->state() & ImageButton::Pressed) != 0;
        return s;
    }
    QStringList actionNames() const override {
        QStringList names;
        if (button()->isEnabled())
            names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction())
            button()->activate();
        else
            QAccessibleWidget::doAction(action);
    }
};

// One row of a drawn list: read live from its control, valid while the row exists.
class RowAccessible final : public QAccessibleInterface {
  public:
    RowAccessible(QWidget* control, int row, QAccessible::Role role)
        : m_control(control), m_row(row), m_role(role) {}

    bool isValid() const override { return m_control != nullptr && m_row < rowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(m_control);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return m_role; }

    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name || !isValid())
            return {};
        if (auto* list = dynamic_cast<ContactList*>(m_control.data()))
            return list->spokenRow(m_row);
        if (auto* menu = dynamic_cast<PopupMenu*>(m_control.data()))
            return menu->shownItem(m_row)->visible;
        return {};
    }
    QRect rect() const override {
        if (!isValid())
            return {};
        if (auto* list = dynamic_cast<ContactList*>(m_control.data())) {
            const QRect local = list->rowRect(m_row);
            return QRect(list->viewport()->mapToGlobal(local.topLeft()), local.size());
        }
        if (auto* menu = dynamic_cast<PopupMenu*>(m_control.data())) {
            const QRect local = menu->itemRect(menu->shownItem(m_row));
            return QRect(menu->mapToGlobal(local.topLeft()), local.size());
        }
        return {};
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        if (auto* list = dynamic_cast<ContactList*>(m_control.data())) {
            s.selectable = true;
            s.focusable = true;
            s.selected = list->selected() == m_row;
            s.focused = s.selected && list->hasFocus();
            s.invisible =
                !list->isVisible() || !list->viewport()->rect().intersects(list->rowRect(m_row));
        } else if (auto* menu = dynamic_cast<PopupMenu*>(m_control.data())) {
            s.focusable = true;
            s.focused = menu->hovered() == menu->shownItem(m_row);
            s.hotTracked = s.focused;
            s.invisible = !menu->isVisible();
        }
        return s;
    }

  private:
    int rowCount() const {
        if (auto* list = dynamic_cast<ContactList*>(m_control.data()))
            return list->shownCount();
        if (auto* menu = dynamic_cast<PopupMenu*>(m_control.data()))
            return menu->shownCount();
        return 0;
    }

    QPointer<QWidget> m_control;
    int m_row;
    QAccessible::Role m_role;
};

// A drawn control whose children are its rows, made on demand and kept per
// row number until the control goes.
class RowsAccessible : public QAccessibleWidget {
  public:
    RowsAccessible(QWidget* control, QAccessible::Role role, QAccessible::Role rowRole)
        : QAccessibleWidget(control, role), m_rowRole(rowRole) {}
    ~RowsAccessible() override {
        for (const auto& [row, id] : m_rows) QAccessible::deleteAccessibleInterface(id);
    }

    virtual int rowCount() const = 0;
    virtual int currentRow() const = 0;

    int childCount() const override { return rowCount(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= rowCount())
            return nullptr;
        auto found = m_rows.find(index);
        if (found != m_rows.end())
            return QAccessible::accessibleInterface(found->second);
        auto* row = new RowAccessible(widget(), index, m_rowRole);
        m_rows[index] = QAccessible::registerAccessibleInterface(row);
        return row;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [row, id] : m_rows)
            if (QAccessible::accessibleInterface(id) == child)
                return row < rowCount() ? row : -1;
        return -1;
    }
    QAccessibleInterface* focusChild() const override {
        const int row = currentRow();
        return row >= 0 ? child(row) : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < rowCount(); ++i)
            if (QAccessibleInterface* row = child(i); row && row->rect().contains(x, y))
                return row;
        return nullptr;
    }

  private:
    QAccessible::Role m_rowRole;
    mutable std::map<int, QAccessible::Id> m_rows;
};

class ContactListAccessible final : public RowsAccessible {
  public:
    explicit ContactListAccessible(ContactList* list)
        : RowsAccessible(list, QAccessible::List, QAccessible::ListItem) {}
    ContactList* list() const { return static_cast<ContactList*>(widget()); }
    int rowCount() const override { return list()->shownCount(); }
    int currentRow() const override { return list()->selected(); }
    QString text(QAccessible::Text kind) const override {
        QString own = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && own.isEmpty())
            return QCoreApplication::translate("ContactList", "Contacts");
        return own;
    }
};

class PopupMenuAccessible final : public RowsAccessible {
  public:
    explicit PopupMenuAccessible(PopupMenu* menu)
        : RowsAccessible(menu, QAccessible::PopupMenu, QAccessible::MenuItem) {}
    PopupMenu* menu() const { return static_cast<PopupMenu*>(widget()); }
    int rowCount() const override { return menu()->shownCount(); }
    int currentRow() const override { return menu()->shownIndex(menu()->hovered()); }
};

// The list that drops down from a combo box reads as the combo box.
void nameDropDown(QAbstractItemView* view) {
    if (!view->accessibleName().isEmpty() || view->parent() == nullptr)
        return;
    auto* combo = qobject_cast<QComboBox*>(view->parent()->parent());
    if (combo == nullptr)
        return;
    QAccessibleInterface* named = QAccessible::queryAccessibleInterface(combo);
    if (named != nullptr && !named->text(QAccessible::Name).isEmpty())
        view->setAccessibleName(named->text(QAccessible::Name));
}

// Names the stock controls of every window as it is first shown.
class ShownWindows final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow())
                nameStockControls(w);
        return false;
    }
};

QAccessibleInterface* drawnControls(const QString&, QObject* object) {
    if (auto* button = dynamic_cast<ImageButton*>(object))
        return new ImageButtonAccessible(button);
    if (auto* list = dynamic_cast<ContactList*>(object))
        return new ContactListAccessible(list);
    if (auto* menu = dynamic_cast<PopupMenu*>(object))
        return new PopupMenuAccessible(menu);
    // Qt's own interface reads the name given here, just before it is made
    if (auto* view = qobject_cast<QAbstractItemView*>(object))
        nameDropDown(view);
    return nullptr;
}

}  // namespace

void nameStockControls(QWidget* window) {
    if (window == nullptr)
        return;
    // item views do not read the label that names them: hand them its text
    for (QLabel* label : window->findChildren<QLabel*>()) {
        auto* view = qobject_cast<QAbstractItemView*>(label->buddy());
        if (view == nullptr || !view->accessibleName().isEmpty())
            continue;
        QString name = label->text().remove('&').trimmed();
        if (name.endsWith(':'))
            name.chop(1);
        view->setAccessibleName(name);
    }
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        if (edit->accessibleName().isEmpty() && !edit->placeholderText().isEmpty())
            edit->setAccessibleName(edit->placeholderText());
        for (QToolButton* clear : edit->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            if (clear->accessibleName().isEmpty())
                clear->setAccessibleName(QCoreApplication::translate("LineEdit", "Clear"));
    }
    for (QComboBox* combo : window->findChildren<QComboBox*>()) {
        // the list is made with its first popup; asking for it earlier would make it
        if (auto* view = combo->findChild<QAbstractItemView*>())
            nameDropDown(view);
    }
}

void installAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(drawnControls);
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(new ShownWindows(app));
        return true;
    }();
    (void)installed;
}

void announceRowsChanged(QWidget* control) {
    QAccessibleEvent event(control, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void announceRowName(QWidget* control, int row) {
    QAccessibleEvent event(control, QAccessible::NameChanged);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

void announceCurrentRow(QWidget* control, int row) {
    if (row < 0)
        return;
    QAccessibleEvent event(control, QAccessible::Focus);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

}  // namespace telvo::gui
