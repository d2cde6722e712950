#include "gui/closekeys.h"

#include <QEvent>
#include <QKeyEvent>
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

}  // namespace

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
