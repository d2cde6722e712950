// A flat button with an optional status cell and text, or an image; it posts
// its owner a command (0x20, id, 0x00010001) when button 1 is released over it,
// or when it has the focus and Space or Enter is pressed.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include "telvo/types.h"

namespace telvo::gui {

constexpr uint32_t kWmCommand = 0x0020;
constexpr TelvoParam kCommandFromButton = 0x00010001;
constexpr uint32_t kQueryStrip = 4112;

class ImageButton : public QWidget {
  public:
    enum State : uint8_t { Pressed = 1, Hover = 2, Checked = 4, Disabled = 8 };
    static constexpr int kMaxText = 24;
    static constexpr uint16_t kCellZero = 255;

    ImageButton(QWidget* parent, int id, TelvoWindow owner, const QString& text, bool centred);

    int id() const { return m_id; }
    uint8_t state() const { return m_state; }
    int cell() const { return m_cell; }
    // 4106: cell number; 0 is stored as 255 and shows cell 0.
    void setCell(int cell);
    void setLabel(const QString& text);
    QString label() const { return m_text; }
    void setImage(const QPixmap& image);
    // BM_SETCHECK: the previous checked state.
    bool setCheck(int value);
    // BM_CLICK: mp1 not 0 releases, 0 presses; no command.
    void click(int release);
    // Posts the command as a click does (keyboard and screen readers).
    void activate();
    // A button that was ever checked or unchecked reads as a toggle.
    bool isCheckable() const { return m_checkable; }
    // The last command came from a key, not the pointer.
    bool byKeyboard() const { return m_byKeyboard; }
    // Room for the cell and the whole text, with the press offset.
    QSize sizeHint() const override;
    bool isChecked() const { return (m_state & Checked) != 0; }
    void setChecked(bool on) { setCheck(on ? 1 : 0); }
    // Text and checked state for the control API.
    Q_PROPERTY(QString text READ label WRITE setLabel)
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked)

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    Q_OBJECT
    int m_id;
    QString m_text;
    uint8_t m_state = 0;
    uint16_t m_cell = 0;
    TelvoWindow m_owner;
    QPixmap m_image;
    bool m_centred;
    bool m_checkable = false;
    bool m_byKeyboard = false;
};

}  // namespace telvo::gui
