#include "chatwin/chatview.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "gui/qtwindow.h"
#include "telvo/contacts.h"
#include "telvo/kit.h"

namespace telvo::chatwin {

namespace {

// Cuts text to at most bytes of UTF-8 without splitting a character.
QString cutBytes(const QString& text, int bytes) {
    // The cut steps back over continuation bytes (10xxxxxx) until it stands at the start of a
    // character. With "é" (C3 A9) and a limit of 1, byte 1 is a continuation, so the cut falls to
    // 0 and the result is empty.
    QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= bytes)
        return text;
    int end = bytes;
    while (end > 0 && (uint8_t(utf8[end]) & 0xC0) == 0x80) --end;
    return QString::fromUtf8(utf8.left(end));
}

}  // namespace

// The top byte is ignored: 0x00FF8000 gives red 0, green 128, blue 255.
QColor streamColour(uint32_t value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

uint32_t streamValue(const QColor& colour) {
    return uint32_t(colour.red()) | (uint32_t(colour.green()) << 8) |
           (uint32_t(colour.blue()) << 16);
}

// Without a name the base font stays and just the style bits are applied to it.
QFont streamFont(const QFont& base, const char* name, uint32_t face) {
    QFont font = base;
    if (name != nullptr && name[0] != 0) {
        // the size of the reader's own text view: both sides' lines read alike
        font = gui::fontFromName(name);
        // Qt reports a point size of -1 for a font sized in pixels, so the pixel size is copied in
        // that case.
        if (base.pointSizeF() > 0)
            font.setPointSizeF(base.pointSizeF());
        else
            font.setPixelSize(base.pixelSize());
    }
    font.setBold((face & 1) != 0);
    font.setItalic((face & 2) != 0);
    font.setUnderline((face & 4) != 0);
    font.setStrikeOut((face & 8) != 0);
    return font;
}

ChatView::ChatView(QWidget* parent, QScrollBar* scrollBar)
    : QWidget(parent), m_scrollBar(scrollBar) {
    gui::setControlId(this, CHATWIN_VIEW);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // without a record: white on black for own lines, yellow on black for the peer's
    m_colours[0] = Qt::white;
    m_colours[1] = Qt::black;
    m_colours[2] = Qt::yellow;
    m_colours[3] = Qt::black;
    m_peerFont = font();
}

void ChatView::attach(ICQChatSession* chat, int capacity) {
    m_chat = chat;
    // A capacity of at least 1 means that addLine finds a line to erase whenever the list is full.
    m_capacity = std::max(1, capacity);
    if (chat != nullptr)
        reloadColours();
}

void ChatView::reloadColours() {
    if (m_chat == nullptr)
        return;
    m_colours[0] = streamColour(m_chat->foreground);
    m_colours[1] = streamColour(m_chat->background);
    m_colours[2] = streamColour(m_chat->peerForeground);
    m_colours[3] = streamColour(m_chat->peerBackground);
    // The buffer is one byte longer than the record's field and zero-filled, so the name is
    // terminated even if it fills the field.
    char name[sizeof m_chat->peerFont + 1] = {};
    std::copy(std::begin(m_chat->peerFont), std::end(m_chat->peerFont), name);
    m_peerFont = streamFont(font(), name, m_chat->peerFontFace);
    update();
}

void ChatView::addLine(Kind kind, const QString& text) {
    const bool full = int(m_lines.size()) >= m_capacity;
    if (full) {
        // the oldest line goes; a view scrolled back keeps its place
        m_lines.erase(m_lines.begin());
        // m_bottom may not exceed the shortened list. A full list of 100 shown to its end goes to
        // 99 here, and the test after the insertion brings it back to 100.
        m_bottom = std::min(m_bottom, int(m_lines.size()));
    }
    const int before = int(m_lines.size());
    m_lines.push_back({kind, text});
    if (m_bottom == before)
        ++m_bottom;  // the newest line was at the bottom: follow it
    // In a full list one line replaces another, so the bar's range does not change.
    if (!full)
        updateScrollBar(m_bottom + 1);
    update();
}

void ChatView::scroll(int position, int command) {
    int bottom = m_bottom;
    if (position != 0) {
        // The bar starts at 1 because 0 means "use the command". With 10 lines, slider position 11
        // gives bottom 10, the newest line.
        bottom = position - 1;
    } else {
        switch (command) {
            case LineUp:
                bottom -= 1;
                break;
            case LineDown:
                bottom += 1;
                break;
            case PageUp:
                bottom = m_firstHidden + 2;
                break;
            case PageDown:
                bottom += bottom - m_firstHidden;
                break;
            default:
                break;
        }
    }
    // A bottom of 0 is allowed and shows no lines.
    m_bottom = std::clamp(bottom, 0, count());
    updateScrollBar(m_bottom + 1);
    update();
}

void ChatView::updateScrollBar(int position) {
    if (m_scrollBar == nullptr)
        return;
    // The bar follows the view here, so its change must not be signalled as if the user had moved
    // it.
    QSignalBlocker block(m_scrollBar);
    m_scrollBar->setRange(1, count() + 1);
    m_scrollBar->setValue(position);
}

QString ChatView::nickOf(Kind kind) const {
    if (m_chat == nullptr || m_chat->session == nullptr)
        return kind == Peer ? QCoreApplication::translate("ChatWindow", "Anonymous") : QString();
    if (kind == Own) {
        const char* nick = ICQQueryNick(m_chat->session, nullptr);
        return QString::fromUtf8(nick != nullptr ? nick : "");
    }
    // the record's user may have been refreshed: look it up by the UIN
    ICQUser* user = ICQQueryUser(m_chat->session, m_chat->peerUin);
    const char* nick = user != nullptr ? ICQQueryUserNick(user) : nullptr;
    return nick != nullptr ? QString::fromUtf8(nick)
                           : QCoreApplication::translate("ChatWindow", "Anonymous");
}

QString ChatView::shownText(int index) const {
    const Line& line = m_lines[size_t(index)];
    if (line.kind == Notice)
        return cutBytes(QStringLiteral("*** ") + line.text, kMaxLine);
    QString prefix = QStringLiteral("<");
    QString suffix = QStringLiteral("> ");
    QString text = line.text;
    // "/me waves" from Bob becomes "* Bob waves": the marker goes, the nick follows the star, and
    // the blank left before the text is skipped below.
    if (text.startsWith(QLatin1String("/me"))) {
        prefix = QStringLiteral("* ");
        suffix = QStringLiteral(" ");
        text = text.mid(3);
    }
    if (line.text.startsWith('/')) {
        int skip = 0;
        while (skip < text.size() && text[skip].isSpace()) ++skip;
        text = text.mid(skip);
    }
    // The nick has its own limit of 20 bytes, so a long one cannot use up the 255 bytes of the
    // whole line.
    QString nick = cutBytes(nickOf(line.kind), kMaxNick);
    return cutBytes(prefix + nick + suffix + text, kMaxLine);
}

QFont ChatView::lineFont(int index) const {
    return kind(index) == Peer ? m_peerFont : font();
}

QColor ChatView::textColour(int index) const {
    // Notices count as own lines. The override option gives the peer's lines the own colours too,
    // while lineFont still keeps the peer's font for them.
    bool own = kind(index) != Peer ||
               (m_chat != nullptr && (m_chat->windowOptions & CHATWIN_OPT_OVERRIDE));
    return own ? m_colours[0] : m_colours[2];
}

QColor ChatView::backgroundColour(int index) const {
    bool own = kind(index) != Peer ||
               (m_chat != nullptr && (m_chat->windowOptions & CHATWIN_OPT_OVERRIDE));
    return own ? m_colours[1] : m_colours[3];
}

QStringList ChatView::pieces(int index) const {
    QString text = shownText(index);
    QFontMetrics metrics(lineFont(index));
    const int right = width();
    if (metrics.horizontalAdvance(text) <= right)
        return {text};
    QStringList parts;
    QString piece;
    for (int at = 0; at < text.size();) {
        // one code point, surrogate pairs kept together
        int length = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        QString next = piece + text.mid(at, length);
        // Wrapping goes by character, not by word. A piece takes at least one character even if
        // that is wider than the view, so the loop always advances.
        if (!piece.isEmpty() && metrics.horizontalAdvance(next) > right) {
            parts << piece;
            piece = text.mid(at, length);
        } else {
            piece = next;
        }
        at += length;
    }
    if (!piece.isEmpty())
        parts << piece;
    return parts;
}

void ChatView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The widget is marked as painting all its pixels itself, so the whole area has to be filled
    // before the lines, including the one-pixel gaps between rows.
    painter.fillRect(rect(), m_colours[1]);
    int y = height();
    int index = m_bottom - 1;
    for (; index >= 0 && y > 0; --index) {
        QFont lineFont = this->lineFont(index);
        painter.setFont(lineFont);
        const int lineHeight = QFontMetrics(lineFont).height();
        const QColor text = textColour(index);
        const QColor back = backgroundColour(index);
        QStringList parts = pieces(index);
        // Rows are placed upwards, so the last piece of a wrapped line is drawn first. With height
        // 100 and rows of 16, y runs 100, 83, 66, 49, 32, 15 and ends at -2; the sixth row loses
        // its top pixel.
        for (auto part = parts.crbegin(); part != parts.crend(); ++part) {
            QRect box(0, y - lineHeight, width(), lineHeight);
            painter.fillRect(box, back);
            painter.setPen(text);
            painter.drawText(box.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, *part);
            y -= lineHeight + 1;
        }
    }
    // The loop ends at the first line it did not paint, or at -1 when it reached the start of the
    // list, which is stored as 0.
    m_firstHidden = std::max(index, 0);
}

void ChatView::wheelEvent(QWheelEvent* event) {
    // Qt counts 120 units for a usual wheel notch, so a delta of 240 scrolls up two lines.
    int steps = event->angleDelta().y() / 120;
    for (; steps > 0; --steps) scroll(0, LineUp);
    for (; steps < 0; ++steps) scroll(0, LineDown);
    event->accept();
}

}  // namespace telvo::chatwin
