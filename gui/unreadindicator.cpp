#include "gui/unreadindicator.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QWidget>

#include "gui/coreapi.h"

namespace telvo::gui {

namespace {
constexpr int kMaxContacts = 256;
constexpr int kNamesShown = 5;
constexpr int kBadgeSizes[] = {16, 22, 24, 32, 48, 64};
}  // namespace

UnreadSummary queryUnread(ICQSession* session) {
    UnreadSummary summary;
    if (session == nullptr)
        return summary;
    summary.contacts.resize(kMaxContacts);
    int found = ICQQueryUnread(session, summary.contacts.data(), kMaxContacts);
    summary.contacts.resize(size_t(std::min(found, kMaxContacts)));
    for (const ICQUnread& item : summary.contacts) summary.total += item.count;
    return summary;
}

QString unreadLine(const UnreadSummary& summary) {
    if (summary.total == 0)
        return {};
    QStringList names;
    for (const ICQUnread& item : summary.contacts) {
        if (names.size() == kNamesShown) {
            names << QString(QChar(0x2026));
            break;
        }
        names << QString::fromUtf8(item.nick);
    }
    return QCoreApplication::translate("UnreadIndicator", "%n unread message(s) from %1", "",
                                       int(summary.total))
        .arg(names.join(", "));
}

QIcon badgedIcon(const QIcon& icon, uint32_t count) {
    if (count == 0)
        return icon;
    QIcon badged;
    const QString text = count > 99 ? QStringLiteral("99+") : QString::number(count);
    for (int size : kBadgeSizes) {
        QPixmap pixmap = icon.pixmap(size, size);
        if (pixmap.isNull()) {
            pixmap = QPixmap(size, size);
            pixmap.fill(Qt::transparent);
        }
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal d = size * 0.62;
        QRectF disc(size - d, size - d, d, d);
        p.setPen(QPen(Qt::white, std::max(1.0, size / 24.0)));
        p.setBrush(QColor(214, 36, 36));
        p.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
        QFont font("DejaVu Sans");
        font.setBold(true);
        font.setPixelSize(std::max(6, int(d * (text.size() > 1 ? 0.5 : 0.72))));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(disc, Qt::AlignCenter, text);
        p.end();
        badged.addPixmap(pixmap);
    }
    return badged;
}

TitleCount::TitleCount(QWidget* window) : QObject(window), m_window(window) {
    m_base = window->windowTitle();
    window->installEventFilter(this);
}

void TitleCount::setCount(uint32_t count) {
    if (count == m_count)
        return;
    m_count = count;
    apply();
}

void TitleCount::apply() {
    m_applying = true;
    m_window->setWindowTitle(m_count == 0 ? m_base : QString("(%1) %2").arg(m_count).arg(m_base));
    m_applying = false;
}

bool TitleCount::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::WindowTitleChange && !m_applying) {
        m_base = m_window->windowTitle();
        // a title built from the shown one keeps the count once, not twice
        const QString shown = QString("(%1) ").arg(m_count);
        if (m_count != 0 && m_base.startsWith(shown))
            m_base.remove(0, shown.size());
        if (m_count != 0)
            apply();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace telvo::gui
