#include "gui/windowkeys.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

namespace telvo::gui {

namespace {

class CloseKeys final : public QObject {
  public:
    CloseKeys(QWidget* window, std::function<void()> close)
        : QObject(window), m_window(window), m_close(std::move(close)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isCloseKey(key->key(), int(key->modifiers())) || key->isAutoRepeat())
            return false;
        if (m_close)
            m_close();
        else
            m_window->close();
        return true;
    }

  private:
    QWidget* m_window;
    std::function<void()> m_close;
};

// Enter on a focused button: Qt presses only a dialog's buttons with it.
class ButtonEnter final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (button == nullptr || !button->hasFocus() || !button->isEnabled() ||
            (qobject_cast<QPushButton*>(button) == nullptr &&
             qobject_cast<QToolButton*>(button) == nullptr))
            return false;
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }
};

}  // namespace

void installButtonEnter() {
    static const bool installed = [] {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(new ButtonEnter(app));
        return true;
    }();
    (void)installed;
}

bool isCloseKey(int key, int modifiers) {
    const int mods = modifiers & ~int(Qt::KeypadModifier);
    return (key == Qt::Key_Escape && mods == Qt::NoModifier) ||
           (key == Qt::Key_W && mods == Qt::ControlModifier);
}

void closeWithKeys(QWidget* window, std::function<void()> close) {
    if (window != nullptr)
        window->installEventFilter(new CloseKeys(window, std::move(close)));
}

}  // namespace telvo::gui
