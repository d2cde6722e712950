// A box for a text of several lines that a window saves as a whole, such as an
// away message: Enter starts a new line, Ctrl+Enter saves (presses the
// window's default button), Esc puts back the text as it was last set, and Tab
// moves on to the next control instead of typing a tab.
#pragma once

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QPointer>

namespace telvo::gui {

class AwayTextEdit : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit AwayTextEdit(QWidget* parent = nullptr);

    // Shows text and keeps it as the one Esc returns to.
    void setKeptText(const QString& text);
    QString keptText() const { return m_kept; }
    // The button Ctrl+Enter presses; without one, the window's default push button.
    void setSaveButton(QAbstractButton* button) { m_save = button; }

  signals:
    // Ctrl+Enter, before the button is pressed.
    void saveRequested();
    // Esc put the kept text back.
    void reverted();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QAbstractButton* saveButton() const;

    QString m_kept;
    QPointer<QAbstractButton> m_save;
};

}  // namespace telvo::gui
