#include "gui/imagebutton.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "gui/accessibility.h"
#include "gui/artwork.h"
#include "gui/frames.h"
#include "gui/palette.h"
#include "gui/qtwindow.h"
#include "platform/windowregistry.h"
#include "telvo/gui.h"

namespace telvo::gui {

ImageButton::ImageButton(QWidget* parent, int id, TelvoWindow owner, const QString& text,
                         bool centred)
    : QWidget(parent), m_id(id), m_text(text.left(kMaxText)), m_owner(owner), m_centred(centred) {
    setControlId(this, id);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    installAccessibility();
    resize(0, 0);
}

namespace {
bool pressKey(const QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    return mods == Qt::NoModifier &&
           (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
            event->key() == Qt::Key_Enter);
}
}  // namespace

void ImageButton::activate() {
    if (!isEnabled())
        return;
    platform::postMessage(m_owner, kWmCommand, m_id, kCommandFromButton);
}

void ImageButton::keyPressEvent(QKeyEvent* event) {
    if (!pressKey(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat()) {
        m_byKeyboard = true;
        activate();
    }
}

void ImageButton::keyReleaseEvent(QKeyEvent* event) {
    // the window's own keys must not see the release of a key that pressed the button
    if (!pressKey(event))
        QWidget::keyReleaseEvent(event);
}

void ImageButton::focusInEvent(QFocusEvent* event) {
    update();
    QWidget::focusInEvent(event);
}

void ImageButton::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

void ImageButton::setCell(int cell) {
    m_cell = cell == 0 ? kCellZero : uint16_t(cell);
    update();
}

void ImageButton::setLabel(const QString& text) {
    m_text = text.left(kMaxText);
    update();
}

void ImageButton::setImage(const QPixmap& image) {
    m_image = image;
    update();
}

QSize ImageButton::sizeHint() const {
    const int text = QFontMetrics(font()).horizontalAdvance(m_text) + 2;
    const int image = m_image.isNull() ? 0 : m_image.width();
    // the text's line inside the 9 pixels of frame and press offset
    const int height = QFontMetrics(font()).height() + 9;
    return QSize(8 + 2 + std::max((m_cell != 0 ? 20 : 0) + text, image), height);
}

bool ImageButton::setCheck(int value) {
    bool was = (m_state & Checked) != 0;
    m_checkable = true;
    if (value == 1)
        m_state |= Checked;
    else
        m_state &= ~Checked;
    update();
    if (was != isChecked()) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    return was;
}

void ImageButton::click(int release) {
    if (release != 0)
        m_state &= ~Pressed;
    else if (!(m_state & Disabled))
        m_state |= Pressed;
    update();
}

void ImageButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled())
            m_state &= ~Disabled;
        else
            m_state = uint8_t((m_state & ~0x0F) | Disabled);
        update();
    }
    QWidget::changeEvent(event);
}

void ImageButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !(m_state & Disabled)) {
        m_state |= Pressed;
        update();
    }
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || (m_state & Disabled))
        return;
    m_state &= ~Pressed;
    update();
    m_byKeyboard = false;
    if (rect().contains(event->position().toPoint()))
        platform::postMessage(m_owner, kWmCommand, m_id, kCommandFromButton);
}

void ImageButton::enterEvent(QEnterEvent* event) {
    m_state |= Hover;
    update();
    QWidget::enterEvent(event);
}

void ImageButton::leaveEvent(QEvent* event) {
    m_state &= ~(Pressed | Hover);
    update();
    QWidget::leaveEvent(event);
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect all = rect();
    const QPalette& pal = palette();
    p.fillRect(all, pal.color(QPalette::Button));

    // Content: 4 in from left, right and bottom, 5 from the top.
    QRect content(all.left() + 4, all.top() + 5, all.width() - 8, all.height() - 9);
    if (m_state & (Pressed | Checked))
        content.translate(2, 2);

    QFontMetrics metrics(font());
    int textWidth = metrics.horizontalAdvance(m_text);
    QRect textRect = content;
    int flags = Qt::AlignVCenter | (m_centred ? Qt::AlignHCenter : Qt::AlignLeft);
    if (m_cell != 0) {
        int textLeft = m_centred ? content.left() + content.width() / 2 - textWidth / 2 + 10
                                 : content.left() + 20;
        int cellLeft = textLeft - 20;
        int cellBottom = content.bottom() - (content.height() / 2 - 6) + 1;
        int strip = int(platform::sendMessage(m_owner, kQueryStrip, 0, 0));
        if (strip != 0)
            drawCell(p, strip, m_cell == kCellZero ? 0 : m_cell, cellLeft, cellBottom);
        textRect = QRect(textLeft, content.top(), textWidth + 2, content.height());
        flags = Qt::AlignVCenter | Qt::AlignLeft;
    }

    if (!m_image.isNull()) {
        // the image may be drawn at the screen's ratio: place it by its logical size
        QRectF target(QPointF(0, 0), m_image.deviceIndependentSize());
        target.moveCenter(QRectF(content).center());
        p.drawPixmap(target.topLeft(), m_image);
    } else {
        p.setPen(pal.color(QPalette::Light));
        p.drawText(textRect, flags, m_text);
        p.setPen(pal.color((m_state & Disabled) ? QPalette::Disabled : QPalette::Active,
                           QPalette::ButtonText));
        p.drawText(textRect.translated(-1, -1), flags, m_text);
    }
    if (hasFocus()) {
        QPen focus(pal.color(QPalette::Highlight), 1, Qt::DotLine);
        p.setPen(focus);
        p.drawRect(all.adjusted(3, 3, -4, -4));
    }

    p.setPen((m_state & Hover) ? pal.color(QPalette::ButtonText) : pal.color(QPalette::Button));
    p.drawRect(all.adjusted(0, 0, -1, -1));
    QRect inner = all.adjusted(1, 1, -2, -2);
    bool pressed = m_state & Pressed, hover = m_state & Hover;
    if (m_state & Disabled)
        drawFrame(p, inner, Frame::Engraved, pal);
    else if (m_state & Checked)
        drawFrame(p, inner, Frame::Sunken, pal);
    else if (hover && pressed)
        drawFrame(p, inner, Frame::Sunken, pal);
    else if (hover)
        drawFrame(p, inner, Frame::Raised, pal);
    else
        drawFrame(p, inner, Frame::Engraved, pal);
}

}  // namespace telvo::gui
