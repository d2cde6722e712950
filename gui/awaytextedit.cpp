#include "gui/awaytextedit.h"

#include <QKeyEvent>
#include <QPushButton>

namespace telvo::gui {

AwayTextEdit::AwayTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
}

void AwayTextEdit::setKeptText(const QString& text) {
    m_kept = text;
    setPlainText(text);
}

QAbstractButton* AwayTextEdit::saveButton() const {
    if (m_save != nullptr)
        return m_save;
    QWidget* top = window();
    for (QPushButton* button : top->findChildren<QPushButton*>())
        if (button->window() == top && button->isDefault() && button->isEnabled() &&
            button->isVisibleTo(top))
            return button;
    return nullptr;
}

void AwayTextEdit::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && mods == Qt::ControlModifier) {
        if (!event->isAutoRepeat()) {
            emit saveRequested();
            if (QAbstractButton* button = saveButton())
                button->click();
        }
        return;
    }
    if (enter && mods == Qt::NoModifier) {
        // a line break, whatever the window does with Enter elsewhere
        insertPlainText(QStringLiteral("\n"));
        return;
    }
    if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        // a changed text goes back first; a second Esc is the window's
        if (toPlainText() != m_kept) {
            setPlainText(m_kept);
            moveCursor(QTextCursor::End);
            emit reverted();
            return;
        }
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

}  // namespace telvo::gui
