// What a window at large text or in a longer language gets wrong: a text with
// less room than it needs, a control cut by its parent or the window edge, two
// controls on top of each other, a tab or group title without room.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>

#include "gui/imagebutton.h"
#include "support/qtapp.h"

namespace telvo::test {

// What the widget shows as text, empty for one that shows none.
inline QString shownText(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->pixmap().isNull() ? label->text() : QString();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (auto* image = dynamic_cast<const gui::ImageButton*>(w))
        return image->label();
    if (auto* box = qobject_cast<const QGroupBox*>(w))
        return box->title();
    if (auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->isEditable() ? QString() : combo->currentText();
    return {};
}

inline std::string describe(const QWidget* w) {
    std::string text = w->metaObject()->className();
    const QVariant id = w->property("controlId");
    if (id.isValid())
        text += " #" + std::to_string(id.toInt());
    else if (!w->objectName().isEmpty())
        text += " " + w->objectName().toStdString();
    return text + " '" + shownText(w).toStdString() + "'";
}

// The room the widget's text needs, with what the style draws around it (a
// check box's box, a button's margins), not the style's taste in minimum
// widths. checkWidth is false where only the height can tell (wrapped text).
inline QSize textNeed(const QWidget* w, bool& checkWidth) {
    const QFontMetrics metrics(w->font());
    const QString text = shownText(w).remove('&');
    checkWidth = true;
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->wordWrap()) {
            checkWidth = false;
            return {0, label->heightForWidth(label->width())};
        }
        if (Qt::mightBeRichText(label->text()))
            return label->sizeHint();
        const QMargins margins = label->contentsMargins();
        return {metrics.horizontalAdvance(text) + margins.left() + margins.right(),
                metrics.height() + margins.top() + margins.bottom()};
    }
    if (qobject_cast<const QPushButton*>(w) != nullptr) {
        // the text is drawn inside the button's frame
        const int frame = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
        return {metrics.horizontalAdvance(text) + 2 * frame, metrics.height()};
    }
    if (auto* box = qobject_cast<const QGroupBox*>(w)) {
        // where the style puts the title, which it does not clip to the box
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.textAlignment = box->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (box->isCheckable())
            option.subControls |= QStyle::SC_GroupBoxCheckBox;
        option.lineWidth = 1;
        const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                         QStyle::SC_GroupBoxLabel, box);
        return {title.right() + 1, title.bottom() + 1};
    }
    if (auto* combo = qobject_cast<const QComboBox*>(w)) {
        // the current choice goes in the field beside the arrow
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        option.frame = combo->hasFrame();
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, combo);
        return {metrics.horizontalAdvance(combo->currentText()) + combo->width() - field.width(),
                metrics.height()};
    }
    // check boxes, radio buttons and the drawn buttons measure just their content
    return w->sizeHint();
}

// The controls a user reads or works: two of them may not overlap.
inline bool isControl(const QWidget* w) {
    if (qobject_cast<const QGroupBox*>(w) != nullptr)
        return false;  // a frame that others sit in
    if (!shownText(w).trimmed().isEmpty())
        return true;
    return qobject_cast<const QLineEdit*>(w) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(w) != nullptr ||
           qobject_cast<const QComboBox*>(w) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(w) != nullptr ||
           qobject_cast<const QTextEdit*>(w) != nullptr ||
           (qobject_cast<const QAbstractItemView*>(w) != nullptr);
}

// Inside a scrolled area, the viewport decides what is shown, not the window.
inline bool insideScrolledArea(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p != nullptr && p != window; p = p->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
            area != nullptr && area->viewport() == p)
            return true;
    return false;
}

// The controls inside another one (a spin box's line edit, a combo box's
// field) belong to it.
inline bool partOfControl(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p != nullptr && p != window; p = p->parentWidget())
        if (isControl(p))
            return true;
    return false;
}

inline QRect inWindow(const QWidget* w, const QWidget* window) {
    return {w->mapTo(window, QPoint(0, 0)), w->size()};
}

// Every fault of the window as it is shown now, one line each.
inline std::vector<std::string> layoutFaults(QWidget* window) {
    std::vector<std::string> faults;
    std::vector<const QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->window() != window || w->size().isEmpty())
            continue;
        const QSize has = w->size();
        if (!shownText(w).trimmed().isEmpty()) {
            bool checkWidth = true;
            const QSize need = textNeed(w, checkWidth);
            if ((checkWidth && has.width() < need.width()) || has.height() < need.height())
                faults.push_back(describe(w) + " is " + std::to_string(has.width()) + "x" +
                                 std::to_string(has.height()) + ", its text needs " +
                                 std::to_string(need.width()) + "x" +
                                 std::to_string(need.height()));
        }
        if (insideScrolledArea(w, window))
            continue;
        // cut by a parent or by the window edge
        for (QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget()) {
            if (!p->rect().contains(QRect(w->mapTo(p, QPoint(0, 0)), has))) {
                faults.push_back(describe(w) + " is cut off by " +
                                 (p == window ? std::string("the window edge") : describe(p)));
                break;
            }
            if (p == window)
                break;
        }
        if (auto* tabs = qobject_cast<const QTabBar*>(w)) {
            const int space = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
            const QFontMetrics metrics(tabs->font());
            for (int i = 0; i < tabs->count(); ++i) {
                const QRect tab = tabs->tabRect(i);
                const int need = metrics.horizontalAdvance(QString(tabs->tabText(i)).remove('&'));
                if (!tabs->rect().contains(tab) || tab.width() < need + space / 2)
                    faults.push_back(describe(w) + " tab '" + tabs->tabText(i).toStdString() +
                                     "' has no room");
            }
        }
        if (auto* header = qobject_cast<const QHeaderView*>(w)) {
            // column titles shown whole (the last one may run past the view's edge)
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, w);
            const QFontMetrics metrics(header->font());
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i))
                    continue;
                const QString title =
                    header->model()->headerData(i, header->orientation()).toString();
                const int need = metrics.horizontalAdvance(title) + 2 * margin;
                if (header->sectionSize(i) < need)
                    faults.push_back(describe(w) + " column '" + title.toStdString() + "' is " +
                                     std::to_string(header->sectionSize(i)) + " wide, needs " +
                                     std::to_string(need));
            }
        }
        if (auto* list = qobject_cast<const QListWidget*>(w)) {
            // a list of names (the options' tabs) shows each whole
            const QFontMetrics metrics(list->font());
            for (int i = 0; i < list->count(); ++i) {
                const QRect item = list->visualItemRect(list->item(i));
                const int need = metrics.horizontalAdvance(list->item(i)->text());
                if (!item.isEmpty() && item.left() + need > list->viewport()->width())
                    faults.push_back(describe(w) + " item '" + list->item(i)->text().toStdString() +
                                     "' has no room");
            }
        }
        if (isControl(w) && !partOfControl(w, window))
            controls.push_back(w);
    }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
            if (inWindow(controls[i], window).intersects(inWindow(controls[j], window)))
                faults.push_back(describe(controls[i]) + " overlaps " + describe(controls[j]));
    return faults;
}

// Faults of windows shown one state after another (every tab, every page),
// each fault once, with the tab it was first seen on.
class LayoutFaults {
  public:
    void collect(QWidget* window, const std::string& where = {}) {
        pump();
        if (onShown)
            onShown(window, where);
        for (const std::string& fault : layoutFaults(window))
            if (m_seen.insert(fault).second)
                m_faults.push_back(where + fault);
    }
    // The window as it is, then with each tab of its tab widgets in front.
    void collectEveryTab(QWidget* window, const std::string& where = {}) {
        collect(window, where);
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
            if (!tabs->isVisibleTo(window))
                continue;
            const int front = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                collect(window, where + "[" + tabs->tabText(i).toStdString() + "] ");
            }
            tabs->setCurrentIndex(front);
        }
    }
    const std::vector<std::string>& faults() const { return m_faults; }

    // Called with each state as it is checked (for pictures of them).
    std::function<void(QWidget*, const std::string& where)> onShown;

  private:
    std::set<std::string> m_seen;
    std::vector<std::string> m_faults;
};

}  // namespace telvo::test
