#include "gui/popupmenu.h"

#include <QAccessible>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "gui/accessibility.h"
#include "gui/artwork.h"
#include "gui/palette.h"
#include "platform/windowregistry.h"
#include "telvo/gui.h"
#include "telvo/windows.h"

namespace telvo::gui {

namespace {
constexpr int kTextPadding = 35;
constexpr int kIconSize = 32;

QPixmap renderIcon(const QIcon& icon, const QColor& background) {
    if (icon.isNull())
        return {};
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(background);
    QPainter p(&pixmap);
    icon.paint(&p, pixmap.rect());
    return pixmap;
}
}  // namespace

PopupMenu::PopupMenu(int windowId, TelvoWindow owner, int initialWidth)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint),
      m_windowId(windowId),
      m_owner(owner),
      m_width(initialWidth) {
    setMouseTracking(true);
    QFont small = font();
    small.setPointSize(9);
    setFont(small);
    colours::applyClassic(this);
    resize(0, 0);
    installAccessibility();
}

void PopupMenu::addItem(uint16_t id, uint16_t mask, const QString& text, const QIcon& icon,
                        uint8_t plugin) {
    Item item;
    item.id = id;
    item.mask = mask;
    item.plugin = plugin;
    item.text = text;
    item.visible = text.section('\n', 0, 0);
    if (!icon.isNull()) {
        item.hilite = renderIcon(icon, palette().color(QPalette::Highlight));
        item.normal = renderIcon(icon, palette().color(QPalette::Window));
    }
    QFontMetrics metrics(font());
    m_width = std::max(m_width, metrics.horizontalAdvance(item.visible) + kTextPadding);
    m_items.push_back(std::move(item));
    m_hovered = nullptr;
}

QString PopupMenu::itemText(uint16_t id) const {
    for (const Item& item : m_items)
        if (item.id == id)
            return item.text;
    return {};
}

QString PopupMenu::itemData(uint16_t id) const {
    for (const Item& item : m_items)
        if (item.id == id) {
            int newline = item.text.indexOf('\n');
            return newline < 0 ? QString() : item.text.mid(newline + 1);
        }
    return {};
}

void PopupMenu::popup(uint16_t mask) {
    popupAt(mask, QCursor::pos());
}

void PopupMenu::popupAt(uint16_t mask, const QPoint& pointer) {
    m_mask = mask;
    m_count = 0;
    for (const Item& item : m_items)
        if (item.mask & mask)
            ++m_count;
    const int height = kRowHeight * m_count + kBorder;
    const int width = m_width;
    QRect desktop(0, 0, 1024, 768);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        desktop = screen->geometry();
    // The menu's lower left corner sits 10 pixels left of and below the pointer.
    int x = pointer.x() - 10;
    int bottom = pointer.y() + 10;
    if (x + width > desktop.right())
        x = desktop.right() - width - 5;
    int top = bottom - height;
    if (top < desktop.top())
        top = desktop.top() + 5;
    if (top + height > desktop.bottom())
        top = desktop.bottom() - height - 5;
    m_hovered = nullptr;
    setGeometry(std::max(x, desktop.left()), top, width, height);
    layoutRows();
    show();
    raise();
    activateWindow();
    update();
    QAccessibleEvent event(this, QAccessible::PopupMenuStart);
    QAccessible::updateAccessibility(&event);
}

void PopupMenu::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    QAccessibleEvent ended(this, QAccessible::PopupMenuEnd);
    QAccessible::updateAccessibility(&ended);
}

const PopupMenu::Item* PopupMenu::shownItem(int index) const {
    if (index < 0)
        return nullptr;
    // the first item sits at the bottom: the top row is the last shown one
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        if ((it->mask & m_mask) && index-- == 0)
            return &*it;
    return nullptr;
}

int PopupMenu::shownIndex(const Item* item) const {
    for (int i = 0; i < m_count; ++i)
        if (shownItem(i) == item)
            return i;
    return -1;
}

QRect PopupMenu::itemRect(const Item* item) const {
    if (item == nullptr || item->y == kNotShown)
        return {};
    return QRect(1, height() - item->y - kRowHeight, width() - 2, kRowHeight);
}

void PopupMenu::hoverItem(const Item* item) {
    if (item == m_hovered)
        return;
    m_hovered = item;
    update();
    if (item != nullptr && isVisible()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(shownIndex(item));
        QAccessible::updateAccessibility(&event);
    }
}

void PopupMenu::keyPressEvent(QKeyEvent* event) {
    const int current = shownIndex(m_hovered);
    switch (event->key()) {
        case Qt::Key_Escape:
            m_hovered = nullptr;
            hide();
            return;
        case Qt::Key_Up:
            hoverItem(shownItem(current <= 0 ? m_count - 1 : current - 1));
            return;
        case Qt::Key_Down:
            hoverItem(shownItem(current < 0 || current + 1 >= m_count ? 0 : current + 1));
            return;
        case Qt::Key_Home:
            hoverItem(shownItem(0));
            return;
        case Qt::Key_End:
            hoverItem(shownItem(m_count - 1));
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (m_hovered != nullptr)
                chooseItem(m_hovered);
            return;
        default:
            break;
    }
    // a letter goes to the next item it starts; the only such item is chosen at once
    const QString typed = event->text().trimmed();
    if (typed.size() != 1 || !typed[0].isLetterOrNumber()) {
        QWidget::keyPressEvent(event);
        return;
    }
    std::vector<const Item*> starting;
    for (int i = 1; i <= m_count; ++i) {
        const Item* item = shownItem((current + i) % std::max(m_count, 1));
        if (item != nullptr && item->visible.startsWith(typed, Qt::CaseInsensitive))
            starting.push_back(item);
    }
    if (starting.size() == 1)
        chooseItem(starting.front());
    else if (!starting.empty())
        hoverItem(starting.front());
}

void PopupMenu::layoutRows() {
    int row = 0;
    for (Item& item : m_items) {
        if (!(item.mask & m_mask)) {
            item.y = kNotShown;
            continue;
        }
        // Rows stack upwards; y is the row's bottom counted from the bottom edge.
        item.y = uint16_t(kBorder / 2 + row * kRowHeight);
        ++row;
    }
}

const PopupMenu::Item* PopupMenu::itemAt(const QPoint& point) const {
    int fromBottom = height() - point.y();
    for (const Item& item : m_items) {
        if (item.y == kNotShown)
            continue;
        if (item.y < fromBottom && item.y + kRowHeight > fromBottom)
            return &item;
    }
    return nullptr;
}

void PopupMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Window));
    p.setPen(pal.color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    layoutRows();
    for (const Item& item : m_items) {
        if (item.y == kNotShown)
            continue;
        const bool hot = &item == m_hovered;
        const int top = height() - item.y - kRowHeight;
        QRect row(1, top, width() - 2, kRowHeight);
        p.fillRect(row, pal.color(hot ? QPalette::Highlight : QPalette::Window));
        const QPixmap& image = hot ? item.hilite : item.normal;
        if (!image.isNull())
            p.drawPixmap(QRect(2, top + 2, 16, 16), image);
        else if ((item.id & 0xFF) != 0xFF)
            drawCell(p, hot ? ICQ_BMP_STATUS_HILITE : ICQ_BMP_STATUS, item.id % 100, 2, top + 17);
        p.setPen(hot ? pal.color(QPalette::Highlight).darker(200) : pal.color(QPalette::Light));
        p.drawText(QRect(21, top + 1, width() - 21, kRowHeight - 1), Qt::AlignVCenter,
                   item.visible);
        p.setPen(pal.color(hot ? QPalette::HighlightedText : QPalette::WindowText));
        p.drawText(QRect(20, top, width() - 20, kRowHeight - 1), Qt::AlignVCenter, item.visible);
    }
}

void PopupMenu::mouseMoveEvent(QMouseEvent* event) {
    hoverItem(itemAt(event->position().toPoint()));
}

void PopupMenu::chooseAt(const QPoint& point) {
    chooseItem(itemAt(point));
}

void PopupMenu::chooseItem(const Item* chosen) {
    m_hovered = chosen;
    hide();
    if (m_hovered == nullptr)
        return;
    const Item item = *m_hovered;
    QByteArray text = item.text.toUtf8();
    platform::sendMessage(m_owner, kMenuCommand,
                          TelvoParam(item.id | (uint32_t(item.plugin) << 16)),
                          reinterpret_cast<TelvoParam>(text.constData()));
}

void PopupMenu::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        chooseAt(event->position().toPoint());
}

void PopupMenu::leaveEvent(QEvent* event) {
    // Leaving the menu closes it, unless the pointer is still over the frame.
    if (!rect().contains(mapFromGlobal(QCursor::pos()))) {
        m_hovered = nullptr;
        hide();
    }
    QWidget::leaveEvent(event);
}

}  // namespace telvo::gui
