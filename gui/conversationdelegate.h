// Draws one message of a conversation: a day separator when the date
// changes, the sender and time, and the text wrapped with its links. Only
// the rows on screen are drawn; a row's height is measured once per width.
#pragma once

#include <QStyledItemDelegate>

namespace telvo::gui {

class ConversationDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The address of the link under point (in the view's viewport), else empty.
    QString linkAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                   const QPoint& point) const;
};

}  // namespace telvo::gui
