// A popup menu with icons, per-item masks and a hover highlight. Items stack
// upwards from the bottom edge; a chosen item is sent to the owner as 4116
// (id | plug-in << 16, item text).
#pragma once

#include <vector>

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "telvo/types.h"

namespace telvo::gui {

constexpr uint32_t kMenuCommand = 4116;

class PopupMenu : public QWidget {
  public:
    static constexpr int kRowHeight = 20;
    static constexpr int kBorder = 8;
    static constexpr uint16_t kNotShown = 0xFFFF;

    struct Item {
        uint16_t id = 0;
        uint8_t plugin = 0;
        uint16_t y = kNotShown;  // bottom of the row in the last painting
        uint16_t mask = 0;
        QString text;  // title, then after a newline hidden data
        QString visible;
        QPixmap hilite, normal;
    };

    // statusStrip / hiliteStrip: the owner record's strips (0: none).
    PopupMenu(int windowId, TelvoWindow owner, int initialWidth = 0);

    int windowId() const { return m_windowId; }
    // 4196 / 4200 / 5365.
    void addItem(uint16_t id, uint16_t mask, const QString& text, const QIcon& icon = QIcon(),
                 uint8_t plugin = 0);
    // 4197 (0xFFFF) / 4199: shows at the pointer position.
    void popup(uint16_t mask);
    void popupAt(uint16_t mask, const QPoint& pointer);
    int menuWidth() const { return m_width; }
    uint16_t mask() const { return m_mask; }
    int shownCount() const { return m_count; }
    // 4202: the item's text, null string when none.
    QString itemText(uint16_t id) const;
    // 4201 with a buffer: the part after the first newline; empty when none.
    QString itemData(uint16_t id) const;
    const std::vector<Item>& items() const { return m_items; }
    const Item* hovered() const { return m_hovered; }
    // Chooses the item under a point of the menu (click of button 1).
    void chooseAt(const QPoint& point);
    const Item* itemAt(const QPoint& point) const;
    // The shown items from the top row down (the order a reader and the arrow keys take).
    const Item* shownItem(int index) const;
    int shownIndex(const Item* item) const;
    QRect itemRect(const Item* item) const;
    // Highlights an item as the pointer or the arrow keys do.
    void hoverItem(const Item* item);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void chooseItem(const Item* item);
    void layoutRows();

    int m_windowId;
    TelvoWindow m_owner;
    int m_width;
    uint16_t m_mask = 0xFFFF;
    int m_count = 0;
    std::vector<Item> m_items;
    const Item* m_hovered = nullptr;
};

}  // namespace telvo::gui
