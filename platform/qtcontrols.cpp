/*
 * Implements the control calls by integer id on top of Qt widgets. Each call looks the widget up
 * afresh through control() and findControl(), then tries the supported widget types until a cast
 * succeeds. No widget is cached, so children may be added or removed between calls. A missing or
 * unsuitable control is not an error: getters return an empty, zero, false or -1 result and
 * setters do nothing.
 */
#include "platform/qtcontrols.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

namespace telvo::platform {

namespace {

QString fromUtf8(const std::string& text) {
    // The explicit length keeps embedded zero bytes, which a conversion from a plain C string
    // would cut off.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toUtf8(const QString& text) {
    QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool hasId(const QObject* object, int id) {
    // An untagged widget yields an invalid QVariant whose toInt() is 0, so without the isValid()
    // check a search for id 0 would match it.
    QVariant value = object->property(kControlIdProperty);
    return value.isValid() && value.toInt() == id;
}

// Where a sorted insert goes: before the first item whose text is greater.
template <typename TextAt>
int sortedPosition(int count, const std::string& text, TextAt textAt) {
    // Compares bytes and expects the items to be in order already. With "a", "b", "d" present,
    // inserting "b" stops at "d" and gives 2, so an equal text lands after the existing one.
    // Uppercase ASCII sorts before lowercase.
    for (int i = 0; i < count; ++i)
        if (textAt(i) > text)
            return i;
    // Nothing is greater, or the list is empty: append.
    return count;
}

ListControl* asList(QWidget* w) {
    // ListControl is not a QObject, so qobject_cast cannot find it; dynamic_cast crosses from the
    // widget to its other base. A null widget gives null.
    return dynamic_cast<ListControl*>(w);
}

// A drawn widget's own property, when it declares one (or was given one).
bool hasProperty(const QWidget* w, const char* name) {
    // The meta-object knows properties declared with Q_PROPERTY; the second test finds dynamic
    // ones set at run time. Dereferences w, so callers must rule out null first.
    return w->metaObject()->indexOfProperty(name) >= 0 || w->property(name).isValid();
}

}  // namespace

void setControlId(QWidget* widget, int id) {
    if (widget != nullptr)
        widget->setProperty(kControlIdProperty, id);
}

QWidget* findControl(QWidget* root, int id) {
    if (root == nullptr)
        return nullptr;
    // The search is recursive, so controls nested in group boxes or pages are found too. If
    // several share an id, the first in Qt's order wins.
    const auto children = root->findChildren<QWidget*>();
    for (QWidget* child : children)
        if (hasId(child, id))
            return child;
    // A child with the id wins over the root: a page tagged with its own id
    // in a notebook still reaches its controls.
    return hasId(root, id) ? root : nullptr;
}

QtControlHost::QtControlHost(QWidget* root) : m_root(root) {}

QWidget* QtControlHost::control(int id) const {
    // m_root is a QPointer and turns null when the root widget is destroyed. Lookups then find
    // nothing, and the calls act as they do for a missing control.
    return findControl(m_root.data(), id);
}

bool QtControlHost::hasControl(int id) const {
    return control(id) != nullptr;
}

std::string QtControlHost::text(int id) const {
    QWidget* w = control(id);
    // qobject_cast accepts null and returns null, so the casts need no check of w; the explicit
    // null test comes before the first direct use of it.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return toUtf8(e->text());
    if (auto* e = qobject_cast<QTextEdit*>(w))
        return toUtf8(e->toPlainText());
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return toUtf8(e->toPlainText());
    if (auto* l = qobject_cast<QLabel*>(w))
        return toUtf8(l->text());
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return toUtf8(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return toUtf8(g->title());
    if (auto* c = qobject_cast<QComboBox*>(w))
        return toUtf8(c->currentText());
    if (auto* l = qobject_cast<QListWidget*>(w))
        return l->currentItem() != nullptr ? toUtf8(l->currentItem()->text()) : std::string();
    if (ListControl* l = asList(w))
        return l->selected() >= 0 ? l->textAt(l->selected()) : std::string();
    if (w == nullptr)
        return {};
    if (hasProperty(w, "text"))
        return toUtf8(w->property("text").toString());
    return toUtf8(w->windowTitle());
}

void QtControlHost::setText(int id, const std::string& text) {
    QWidget* w = control(id);
    // The order of the branches matters. List widgets are caught before the fallbacks, so setting
    // text on one leaves its window title alone. For a combo box, setEditText() has an effect only
    // when the box is editable.
    QString value = fromUtf8(text);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(value);
    else if (auto* e = qobject_cast<QTextEdit*>(w))
        e->setPlainText(value);
    else if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        e->setPlainText(value);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(value);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(value);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(value);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setEditText(value);
    else if (w == nullptr || qobject_cast<QListWidget*>(w) != nullptr || asList(w) != nullptr)
        return;
    else if (hasProperty(w, "text"))
        w->setProperty("text", value);
    else
        w->setWindowTitle(value);
}

bool QtControlHost::enabled(int id) const {
    QWidget* w = control(id);
    // Qt also reports a widget as disabled while one of its ancestors is, so this can be false
    // right after setEnabled(id, true).
    return w != nullptr && w->isEnabled();
}

void QtControlHost::setEnabled(int id, bool enabled) {
    if (QWidget* w = control(id))
        w->setEnabled(enabled);
}

bool QtControlHost::checked(int id) const {
    QWidget* w = control(id);
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->isChecked();
    return w != nullptr && hasProperty(w, "checked") && w->property("checked").toBool();
}

void QtControlHost::setChecked(int id, bool checked) {
    QWidget* w = control(id);
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setChecked(checked);
    else if (w != nullptr && hasProperty(w, "checked"))
        w->setProperty("checked", checked);
}

int QtControlHost::itemCount(int id) const {
    QWidget* w = control(id);
    if (ListControl* l = asList(w))
        return l->count();
    if (auto* l = qobject_cast<QListWidget*>(w))
        return l->count();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->count();
    return 0;
}

int QtControlHost::insertItem(int id, const std::string& text, intptr_t value, bool sorted) {
    QWidget* w = control(id);
    if (ListControl* l = asList(w))
        return l->insert(text, value, sorted);
    // Widened to 64 bits because QVariant has a ready type for that; itemValue() reads it back
    // with toLongLong() and narrows it to intptr_t.
    QVariant data = QVariant::fromValue<qlonglong>(value);
    if (auto* l = qobject_cast<QListWidget*>(w)) {
        // Worked out before the insertion, so when appending to three items count() is 3, which is
        // the new item's index.
        int at = sorted ? sortedPosition(l->count(), text,
                                         [&](int i) { return toUtf8(l->item(i)->text()); })
                        : l->count();
        // Made without a parent; insertItem() passes ownership to the list widget, which deletes
        // the item later. The value is set first so that it is in place when the list announces
        // the new row.
        auto* item = new QListWidgetItem(fromUtf8(text));
        item->setData(Qt::UserRole, data);
        l->insertItem(at, item);
        return at;
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        int at =
            sorted ? sortedPosition(c->count(), text, [&](int i) { return toUtf8(c->itemText(i)); })
                   : c->count();
        // QComboBox files this data under Qt::UserRole, the role itemData() reads by default.
        c->insertItem(at, fromUtf8(text), data);
        return at;
    }
    return -1;
}

std::string QtControlHost::itemText(int id, int index) const {
    QWidget* w = control(id);
    // The range is checked here, so textAt() is not called from this method with an index outside
    // 0 to count() - 1.
    if (ListControl* l = asList(w))
        return index >= 0 && index < l->count() ? l->textAt(index) : std::string();
    // QListWidget::item() returns null for an index out of range, which replaces a bounds check.
    if (auto* l = qobject_cast<QListWidget*>(w))
        return l->item(index) != nullptr ? toUtf8(l->item(index)->text()) : std::string();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return index >= 0 && index < c->count() ? toUtf8(c->itemText(index)) : std::string();
    return {};
}

intptr_t QtControlHost::itemValue(int id, int index) const {
    QWidget* w = control(id);
    // A result of 0 is ambiguous: it means a stored 0, a bad index or no such list.
    if (ListControl* l = asList(w))
        return index >= 0 && index < l->count() ? l->valueAt(index) : 0;
    if (auto* l = qobject_cast<QListWidget*>(w))
        return l->item(index) != nullptr
                   ? static_cast<intptr_t>(l->item(index)->data(Qt::UserRole).toLongLong())
                   : 0;
    if (auto* c = qobject_cast<QComboBox*>(w))
        return index >= 0 && index < c->count()
                   ? static_cast<intptr_t>(c->itemData(index).toLongLong())
                   : 0;
    return 0;
}

int QtControlHost::selectedItem(int id) const {
    QWidget* w = control(id);
    if (ListControl* l = asList(w))
        return l->selected();
    // In Qt the current item is the one with keyboard focus and may be unselected, so both
    // conditions are needed before its row counts as the selection.
    if (auto* l = qobject_cast<QListWidget*>(w))
        return l->currentItem() != nullptr && l->currentItem()->isSelected() ? l->currentRow() : -1;
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentIndex();
    return -1;
}

void QtControlHost::selectItem(int id, int index) {
    QWidget* w = control(id);
    if (ListControl* l = asList(w)) {
        // The index is passed on unchecked, so an implementation of ListControl must itself cope
        // with -1 and values past the end.
        l->select(index);
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        if (index >= 0 && index < l->count()) {
            l->setCurrentRow(index);
            // Depending on the selection mode, making a row current need not select it.
            // selectedItem() wants both, so the selection is set explicitly.
            l->item(index)->setSelected(true);
        } else {
            // Clearing the selection leaves the current item in place, and text() would still
            // return it; the current row has to be reset as well.
            l->clearSelection();
            l->setCurrentRow(-1);
        }
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // Any index out of range becomes -1, which leaves the combo box with no current item.
        c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
    }
}

// Item values are plain integers to the widget, so whatever a value may refer to is not freed
// here.
void QtControlHost::deleteAllItems(int id) {
    QWidget* w = control(id);
    if (ListControl* l = asList(w))
        l->clear();
    else if (auto* l = qobject_cast<QListWidget*>(w))
        l->clear();
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->clear();
}

int QtControlHost::sliderPosition(int id) const {
    auto* s = qobject_cast<QAbstractSlider*>(control(id));
    // 0 is also the answer for a missing slider, so it does not prove that one exists.
    return s != nullptr ? s->value() : 0;
}

void QtControlHost::setSliderPosition(int id, int position) {
    // Qt clamps the value to the slider's range: 150 on a 0 to 100 slider becomes 100.
    if (auto* s = qobject_cast<QAbstractSlider*>(control(id)))
        s->setValue(position);
}

}  // namespace telvo::platform
