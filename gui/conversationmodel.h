// The messages of one conversation as list rows: a window of the history
// file that grows at either end as the user scrolls, plus the messages of
// this session that history does not keep.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include <QAbstractListModel>
#include <QDate>
#include <QString>
#include <QTime>

#include "gui/historytranscript.h"

namespace telvo::gui {

struct ConversationEntry {
    uint64_t offset = UINT64_MAX;  // in the history file; UINT64_MAX: not kept
    bool own = false;              // sent by the user
    uint8_t direction = 0;
    uint16_t type = 0;
    QDate day;
    QTime time;
    QString text;
    bool notDelivered = false;  // a sent message the server did not take
    // filled by the delegate: the laid-out height at a width, the links' spans
    mutable int measuredWidth = -1;
    mutable int measuredHeight = 0;
    mutable bool linksFound = false;
    mutable std::vector<std::pair<int, int>> links;
};

class ConversationModel : public QAbstractListModel {
    Q_OBJECT
  public:
    enum Role {
        DayRole = Qt::UserRole + 1,  // the date when a separator goes above the row, else empty
        SenderRole,
        TimeRole,
        BodyRole,
        OwnRole,
        MarkedRole,
        KindRole,  // "URL", "File", …: empty for a plain message
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setNames(const QString& contact, const QString& own);
    const QString& contactName() const { return m_contact; }
    const QString& ownName() const { return m_own; }

    // A fresh window of the file: replaces every row.
    void reset(const Transcript& transcript);
    void prepend(const Transcript& older);
    void append(const Transcript& newer);
    // A message recorded while the conversation is shown.
    void addLive(const ConversationEntry& entry);
    void clear();

    void setMark(uint64_t offset);
    int rowOf(uint64_t offset) const;
    const ConversationEntry& entry(int row) const { return m_rows[size_t(row)]; }

    bool earlier() const { return m_earlier; }
    bool later() const { return m_later; }
    bool damaged() const { return m_damaged; }
    // File offsets of the first and last kept rows, UINT64_MAX when none.
    uint64_t firstOffset() const;
    uint64_t lastOffset() const;

    static ConversationEntry entryOf(const TranscriptLine& line);
    // The row as one line of text: sender, date and time, then the message.
    QString plainText(int row) const;

  private:
    bool separatorAbove(int row) const;
    // A not-delivered mark marks the latest earlier sent row with its text
    // (its index); one whose message is not among the rows (-1) stays a row
    // of its own.
    int foldMark(std::deque<ConversationEntry>& rows, const ConversationEntry& mark);
    void noteFolded(uint64_t offset);
    // foldMark on the shown rows, the marked row redrawn.
    bool markRow(const ConversationEntry& mark);

    std::deque<ConversationEntry> m_rows;
    QString m_contact;
    QString m_own;
    uint64_t m_mark = UINT64_MAX;
    bool m_earlier = false;
    bool m_later = false;
    bool m_damaged = false;
    uint64_t m_lastFolded = UINT64_MAX;  // the newest mark folded into a row
};

// A caption for records that are not plain messages ("URL", "File", …).
QString kindText(uint16_t type);
// The caption of a row: its kind, and whether it was not delivered.
QString kindText(const ConversationEntry& entry);

}  // namespace telvo::gui
