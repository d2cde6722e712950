#include "gui/conversationdelegate.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

#include "gui/conversationmodel.h"
#include "telvo/history.h"

namespace telvo::gui {

namespace {

constexpr int kMargin = 6;
constexpr int kLineGap = 2;

const ConversationEntry& entryAt(const QModelIndex& index) {
    return static_cast<const ConversationModel*>(index.model())->entry(index.row());
}

const std::vector<std::pair<int, int>>& linksOf(const ConversationEntry& e) {
    if (!e.linksFound) {
        static const QRegularExpression url(R"((https?://|ftp://|www\.)[^\s<>"]+)");
        for (auto it = url.globalMatch(e.text); it.hasNext();) {
            QRegularExpressionMatch match = it.next();
            e.links.emplace_back(int(match.capturedStart()), int(match.capturedLength()));
        }
        e.linksFound = true;
    }
    return e.links;
}

int separatorHeight(const QFontMetrics& metrics) {
    return metrics.height() + 2 * kMargin;
}

int headerHeight(const QFont& font) {
    QFont bold = font;
    bold.setBold(true);
    return QFontMetrics(bold).height();
}

// Lays the text out at width; returns its height.
int layOut(QTextLayout& layout, const ConversationEntry& e, const QFont& font, int width,
           const QPalette& palette, bool selected) {
    QString text = e.text;
    text.replace('\n', QChar::LineSeparator);
    layout.setText(text);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    for (const auto& [start, length] : linksOf(e)) {
        QTextLayout::FormatRange range;
        range.start = start;
        range.length = length;
        range.format.setFontUnderline(true);
        range.format.setForeground(
            palette.color(selected ? QPalette::HighlightedText : QPalette::Link));
        formats.append(range);
    }
    layout.setFormats(formats);
    layout.beginLayout();
    qreal y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(10, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return int(std::ceil(y));
}

QString dayText(const QString& iso) {
    QDate date = QDate::fromString(iso, Qt::ISODate);
    return date.isValid() ? QLocale().toString(date, QLocale::LongFormat) : iso;
}

}  // namespace

QSize ConversationDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const ConversationEntry& e = entryAt(index);
    // rows as wide as the view: their height follows its width
    int width = option.rect.width();
    if (auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        width = view->viewport()->width();
    width = std::max(width, 40);
    if (e.measuredWidth != width) {
        QTextLayout layout;
        int body = layOut(layout, e, option.font, width - 2 * kMargin, option.palette, false);
        e.measuredHeight = kMargin + headerHeight(option.font) + kLineGap + body + kMargin;
        e.measuredWidth = width;
    }
    int height = e.measuredHeight;
    if (!index.data(ConversationModel::DayRole).toString().isEmpty())
        height += separatorHeight(option.fontMetrics);
    return QSize(width, height);
}

void ConversationDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const ConversationEntry& e = entryAt(index);
    const QPalette& palette = option.palette;
    QRect rect = option.rect;
    painter->save();
    painter->setClipRect(rect);

    QString day = index.data(ConversationModel::DayRole).toString();
    if (!day.isEmpty()) {
        int h = separatorHeight(option.fontMetrics);
        QRect band(rect.left(), rect.top(), rect.width(), h);
        QString text = dayText(day);
        int textWidth = option.fontMetrics.horizontalAdvance(text) + 2 * kMargin;
        painter->setPen(palette.color(QPalette::Mid));
        int middle = band.center().y();
        int side = (band.width() - textWidth) / 2;
        if (side > kMargin) {
            painter->drawLine(band.left() + kMargin, middle, band.left() + side, middle);
            painter->drawLine(band.right() - side, middle, band.right() - kMargin, middle);
        }
        painter->setPen(palette.color(QPalette::PlaceholderText));
        painter->drawText(band, Qt::AlignCenter, text);
        rect.setTop(rect.top() + h);
    }

    bool selected = option.state & QStyle::State_Selected;
    bool marked = index.data(ConversationModel::MarkedRole).toBool();
    if (selected) {
        painter->fillRect(rect, palette.brush(QPalette::Highlight));
    } else if (marked) {
        QColor mark = palette.color(QPalette::Highlight);
        mark.setAlpha(70);
        painter->fillRect(rect, mark);
    } else if (e.own) {
        painter->fillRect(rect, palette.brush(QPalette::AlternateBase));
    }
    QColor plain = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QColor quiet = selected ? plain : palette.color(QPalette::PlaceholderText);

    QFont bold = option.font;
    bold.setBold(true);
    int x = rect.left() + kMargin;
    int y = rect.top() + kMargin;
    QString sender = index.data(ConversationModel::SenderRole).toString();
    painter->setFont(bold);
    // their name in the link colour, the user's own in the text colour
    painter->setPen(selected ? plain : e.own ? plain : palette.color(QPalette::Link));
    QFontMetrics boldMetrics(bold);
    int headerH = boldMetrics.height();
    painter->drawText(QRect(x, y, rect.width() - 2 * kMargin, headerH),
                      Qt::AlignLeft | Qt::AlignVCenter, sender);
    int after = x + boldMetrics.horizontalAdvance(sender) + kMargin;
    QString detail = index.data(ConversationModel::TimeRole).toString();
    QString kind = index.data(ConversationModel::KindRole).toString();
    if (!kind.isEmpty())
        detail += " · " + kind;
    if (e.direction == HISTORY_SENT_DIRECT)
        detail += " · " + QCoreApplication::translate("Conversation", "sent directly");
    painter->setFont(option.font);
    painter->setPen(quiet);
    painter->drawText(QRect(after, y, rect.right() - after - kMargin, headerH),
                      Qt::AlignLeft | Qt::AlignVCenter, detail);

    QTextLayout layout;
    layOut(layout, e, option.font, rect.width() - 2 * kMargin, palette, selected);
    painter->setPen(plain);
    layout.draw(painter, QPointF(x, y + headerH + kLineGap));
    painter->restore();
}

QString ConversationDelegate::linkAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                                     const QPoint& point) const {
    if (!index.isValid())
        return {};
    const ConversationEntry& e = entryAt(index);
    if (linksOf(e).empty())
        return {};
    QRect rect = option.rect;
    if (!index.data(ConversationModel::DayRole).toString().isEmpty())
        rect.setTop(rect.top() + separatorHeight(option.fontMetrics));
    QPointF origin(rect.left() + kMargin,
                   rect.top() + kMargin + headerHeight(option.font) + kLineGap);
    QTextLayout layout;
    layOut(layout, e, option.font, rect.width() - 2 * kMargin, option.palette, false);
    QPointF at = QPointF(point) - origin;
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        if (at.y() < line.y() || at.y() >= line.y() + line.height())
            continue;
        if (at.x() > line.naturalTextWidth())
            return {};
        int position = line.xToCursor(at.x(), QTextLine::CursorOnCharacter);
        for (const auto& [start, length] : e.links)
            if (position >= start && position < start + length) {
                QString link = e.text.mid(start, length);
                return link.startsWith("www.") ? "http://" + link : link;
            }
        return {};
    }
    return {};
}

}  // namespace telvo::gui
