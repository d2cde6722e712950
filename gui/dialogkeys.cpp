#include "gui/dialogkeys.h"

#include <algorithm>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextEdit>

namespace telvo::gui {

namespace {

constexpr const char* kCancelProperty = "telvoCancel";
constexpr const char* kActivatesProperty = "telvoEnterActivates";

// Visibility is judged relative to the window, so a button on a hidden tab page is refused even
// while the window is open. Null is accepted because dialogKey() passes the result of a cast.
bool pressable(const QAbstractButton* button) {
    return button != nullptr && button->isVisibleTo(button->window()) && button->isEnabled();
}

// Buttons of this window only, not of a window it opened.
template <typename Button, typename Wanted>
Button* findButton(QWidget* window, Wanted wanted) {
    const auto buttons = window->findChildren<Button*>();
    for (Button* b : buttons)
        if (b->window() == window && pressable(b) && wanted(b))
            return b;
    return nullptr;
}

// A read-only editor has no use for Enter, so the key may press a button instead.
bool multiLine(const QWidget* w) {
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w))
        return !e->isReadOnly();
    if (auto* e = qobject_cast<const QTextEdit*>(w))
        return !e->isReadOnly();
    return false;
}

// isHidden() rather than isVisible() lets the order be built before the window is first shown.
bool takesTab(const QWidget* w) {
    return w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->isWindow() && !w->isHidden();
}

// Reading order of siblings: rows top to bottom (a widget starting above the
// middle of the row's first widget joins that row), left to right in a row.
void sortReading(std::vector<QWidget*>& widgets) {
    std::stable_sort(widgets.begin(), widgets.end(), [](const QWidget* a, const QWidget* b) {
        return a->geometry().top() < b->geometry().top();
    });
    auto rowStart = widgets.begin();
    while (rowStart != widgets.end()) {
        // A first widget with top 10 and height 21 has its middle at 20: a neighbour starting at
        // 20 joins the row, one at 21 begins the next.
        const int middle = (*rowStart)->geometry().center().y();
        auto rowEnd = std::find_if(rowStart, widgets.end(),
                                   [&](const QWidget* w) { return w->geometry().top() > middle; });
        std::stable_sort(rowStart, rowEnd, [](const QWidget* a, const QWidget* b) {
            return a->geometry().left() < b->geometry().left();
        });
        rowStart = rowEnd;
    }
}

void collect(QWidget* parent, std::vector<QWidget*>& out) {
    std::vector<QWidget*> children;
    for (QObject* o : parent->children())
        if (auto* w = qobject_cast<QWidget*>(o); w != nullptr && !w->isWindow() && !w->isHidden())
            children.push_back(w);
    sortReading(children);
    for (QWidget* w : children) {
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            // Pages are passed in directly because the hidden test above would drop those not in
            // front.
            for (int i = 0; i < tabs->count(); ++i) collect(tabs->widget(i), out);
        } else if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget()) {
            collect(area->widget(), out);
        } else if (takesTab(w)) {
            // Children of a widget that takes Tab are not visited, so the inner editor of a spin
            // box gets no place of its own.
            out.push_back(w);
        } else if (qobject_cast<QAbstractScrollArea*>(w) == nullptr) {
            collect(w, out);
        }
    }
}

}  // namespace

void setCancelButton(QAbstractButton* button) {
    if (button != nullptr)
        button->setProperty(kCancelProperty, true);
}

void setEnterActivatesItems(QWidget* view) {
    if (view != nullptr)
        view->setProperty(kActivatesProperty, true);
}

bool dialogKey(QWidget* window, QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier)
        return false;
    if (event->key() == Qt::Key_Escape) {
        auto* cancel = findButton<QAbstractButton>(
            window, [](QAbstractButton* b) { return b->property(kCancelProperty).toBool(); });
        if (cancel == nullptr)
            return false;
        cancel->click();
        return true;
    }
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    QWidget* focus = window->focusWidget();
    if (focus != nullptr && multiLine(focus))
        return false;
    if (auto* view = qobject_cast<QAbstractItemView*>(focus);
        view != nullptr && view->property(kActivatesProperty).toBool() &&
        view->currentIndex().isValid())
        return true;
    auto* focused = qobject_cast<QPushButton*>(focus);
    QPushButton* target =
        pressable(focused)
            ? focused
            : findButton<QPushButton>(window, [](QPushButton* b) { return b->isDefault(); });
    if (target == nullptr)
        return false;
    target->click();
    return true;
}

void orderTabsVisually(QWidget* window) {
    if (window == nullptr)
        return;
    std::vector<QWidget*> order;
    collect(window, order);
    // For A, B, C this links A to B, then B to C; with fewer than two widgets it does nothing.
    for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace telvo::gui
