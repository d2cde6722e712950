// Walks a window's accessible tree in process, as a screen reader would read
// it, and sorts the interactive nodes into named and unnamed ones.
#pragma once

#include <string>
#include <vector>

#include <QAccessible>
#include <QGroupBox>
#include <QWidget>

namespace telvo::test {

struct AccessReport {
    int named = 0;
    // "role 'name' (class #id)" of every interactive node lacking a name or role
    std::vector<std::string> unnamed;
    // the rows of item views (list and menu items) with their names
    std::vector<std::string> rows;
};

inline bool isInteractiveRole(QAccessible::Role role) {
    switch (role) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::EditableText:
        case QAccessible::SpinBox:
        case QAccessible::Slider:
        case QAccessible::Dial:
        case QAccessible::List:
        case QAccessible::Tree:
        case QAccessible::Table:
        case QAccessible::PageTab:
        case QAccessible::MenuItem:
        case QAccessible::PopupMenu:
        case QAccessible::MenuBar:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::Link:
        case QAccessible::ListItem:
            return true;
        default:
            return false;
    }
}

inline std::string describe(QAccessibleInterface* node) {
    std::string text = std::to_string(int(node->role())) + " '" +
                       node->text(QAccessible::Name).toStdString() + "'";
    if (QObject* object = node->object()) {
        text += std::string(" (") + object->metaObject()->className();
        const QVariant id = object->property("controlId");
        if (id.isValid())
            text += " #" + std::to_string(id.toInt());
        if (!object->objectName().isEmpty())
            text += " " + object->objectName().toStdString();
        text += ")";
    }
    return text;
}

// A widget the window draws itself that still reads as a plain client area: a
// control with an id and no children of its own.
inline bool isDrawnControl(QAccessibleInterface* node) {
    auto* widget = qobject_cast<QWidget*>(node->object());
    if (widget == nullptr || widget->isWindow() || !widget->property("controlId").isValid())
        return false;
    const QAccessible::Role role = node->role();
    const bool plain = role == QAccessible::Client || role == QAccessible::NoRole;
    return plain && (widget->focusPolicy() != Qt::NoFocus || widget->testAttribute(Qt::WA_Hover));
}

// Qt falls back on the title of the group around a control without a label:
// that names the group, not the control.
inline bool namedOnlyByGroup(QAccessibleInterface* node, const QString& name) {
    auto* widget = qobject_cast<QWidget*>(node->object());
    if (widget == nullptr || !widget->accessibleName().isEmpty())
        return false;
    for (QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget())
        if (auto* group = qobject_cast<QGroupBox*>(up))
            if (group->title().remove('&').trimmed() == name.trimmed())
                return true;
    return false;
}

inline void walkAccessible(QAccessibleInterface* node, AccessReport& report, int depth = 0) {
    if (node == nullptr || !node->isValid() || depth > 64)
        return;
    const QAccessible::Role role = node->role();
    if (role == QAccessible::ScrollBar)
        return;
    const bool itemRow = role == QAccessible::ListItem || role == QAccessible::MenuItem;
    if (isInteractiveRole(role) || isDrawnControl(node)) {
        const QString name = node->text(QAccessible::Name);
        const bool named = !name.trimmed().isEmpty() && !namedOnlyByGroup(node, name);
        const bool hasRole = role != QAccessible::Client && role != QAccessible::NoRole;
        if (named && hasRole)
            ++report.named;
        else
            report.unnamed.push_back(describe(node));
        if (itemRow)
            report.rows.push_back(node->text(QAccessible::Name).toStdString());
    }
    // table and tree cells are data; their container carries the name
    if (role == QAccessible::Table || role == QAccessible::Tree)
        return;
    const int count = node->childCount();
    for (int i = 0; i < count; ++i) walkAccessible(node->child(i), report, depth + 1);
}

inline AccessReport accessReport(QWidget* window) {
    AccessReport report;
    walkAccessible(QAccessible::queryAccessibleInterface(window), report);
    return report;
}

}  // namespace telvo::test
