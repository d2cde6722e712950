#include "gui/conversationmodel.h"

#include <QCoreApplication>

#include "telvo/history.h"
#include "telvo/message.h"

namespace telvo::gui {

QString kindText(uint16_t type) {
    switch (type) {
        case MSG_URL:
            return QCoreApplication::translate("Conversation", "URL");
        case MSG_CHAT:
            return QCoreApplication::translate("Conversation", "Chat invitation");
        case MSG_FILE:
        case MSG_FILE_ACCEPTED:
            return QCoreApplication::translate("Conversation", "File");
        case MSG_AUTH_REQUEST:
            return QCoreApplication::translate("Conversation", "Authorization request");
        case MSG_AUTH_REFUSED:
            return QCoreApplication::translate("Conversation", "Authorization refused");
        case MSG_AUTH_GRANTED:
            return QCoreApplication::translate("Conversation", "Authorization granted");
        case MSG_ADDED:
            return QCoreApplication::translate("Conversation", "You were added");
        case MSG_WWPAGER:
            return QCoreApplication::translate("Conversation", "Web pager");
        case MSG_EMAIL_EXPRESS:
            return QCoreApplication::translate("Conversation", "E-mail express");
        case HISTORY_NOT_DELIVERED:
            return QCoreApplication::translate("Conversation", "Not delivered");
        default:
            return QString();
    }
}

QString kindText(const ConversationEntry& entry) {
    QString kind = kindText(entry.type);
    if (!entry.notDelivered)
        return kind;
    QString mark = kindText(HISTORY_NOT_DELIVERED);
    return kind.isEmpty() ? mark : kind + ", " + mark;
}

int ConversationModel::foldMark(std::deque<ConversationEntry>& rows,
                                const ConversationEntry& mark) {
    for (size_t i = rows.size(); i-- > 0;) {
        ConversationEntry& row = rows[i];
        if (row.direction == HISTORY_SENT_SERVER && row.type != HISTORY_NOT_DELIVERED &&
            !row.notDelivered && row.text == mark.text) {
            row.notDelivered = true;
            noteFolded(mark.offset);
            return int(i);
        }
    }
    return -1;
}

void ConversationModel::noteFolded(uint64_t offset) {
    if (offset != UINT64_MAX && (m_lastFolded == UINT64_MAX || offset > m_lastFolded))
        m_lastFolded = offset;
}

ConversationEntry ConversationModel::entryOf(const TranscriptLine& line) {
    const history::HistoryRecord& r = line.record;
    ConversationEntry entry;
    entry.offset = line.offset;
    entry.direction = r.direction;
    entry.own = r.direction != HISTORY_RECEIVED;
    entry.type = r.type;
    entry.day = QDate(r.year, r.month, r.day);
    entry.time = QTime(r.hour, r.minute, r.second);
    entry.text = QString::fromStdString(line.text);
    return entry;
}

int ConversationModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

bool ConversationModel::separatorAbove(int row) const {
    return row == 0 || m_rows[size_t(row - 1)].day != m_rows[size_t(row)].day;
}

QVariant ConversationModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const ConversationEntry& e = m_rows[size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return plainText(index.row());
        case DayRole:
            return separatorAbove(index.row()) ? e.day.toString(Qt::ISODate) : QString();
        case SenderRole:
            return e.own ? m_own : m_contact;
        case TimeRole:
            return e.time.toString("HH:mm");
        case BodyRole:
            return e.text;
        case OwnRole:
            return e.own;
        case MarkedRole:
            return e.offset != UINT64_MAX && e.offset == m_mark;
        case KindRole:
            return kindText(e);
        default:
            return {};
    }
}

QString ConversationModel::plainText(int row) const {
    const ConversationEntry& e = m_rows[size_t(row)];
    QString kind = kindText(e);
    return (e.own ? m_own : m_contact) + " (" + e.day.toString(Qt::ISODate) + " " +
           e.time.toString("HH:mm:ss") + ")" + (kind.isEmpty() ? QString() : " [" + kind + "]") +
           ": " + e.text;
}

void ConversationModel::setNames(const QString& contact, const QString& own) {
    m_contact = contact;
    m_own = own;
    if (!m_rows.empty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}

void ConversationModel::reset(const Transcript& transcript) {
    beginResetModel();
    // what the file does not have yet stays: messages of this session that
    // are not kept, and kept ones recorded while the file was read
    uint64_t last = transcript.lines.empty() ? 0 : transcript.lines.back().offset;
    std::deque<ConversationEntry> rows;
    m_lastFolded = UINT64_MAX;
    for (const TranscriptLine& line : transcript.lines) {
        ConversationEntry entry = entryOf(line);
        if (entry.type != HISTORY_NOT_DELIVERED || foldMark(rows, entry) < 0)
            rows.push_back(std::move(entry));
    }
    if (!transcript.later)
        for (ConversationEntry& e : m_rows)
            if (e.offset == UINT64_MAX || transcript.lines.empty() || e.offset > last)
                rows.push_back(std::move(e));
    m_rows = std::move(rows);
    m_earlier = transcript.earlier;
    m_later = transcript.later;
    m_damaged = transcript.damaged;
    endResetModel();
}

void ConversationModel::prepend(const Transcript& older) {
    uint64_t first = firstOffset();
    std::deque<ConversationEntry> rows;
    for (const TranscriptLine& line : older.lines) {
        if (line.offset >= first)
            continue;
        ConversationEntry entry = entryOf(line);
        if (entry.type != HISTORY_NOT_DELIVERED || foldMark(rows, entry) < 0)
            rows.push_back(std::move(entry));
    }
    m_earlier = older.earlier;
    m_damaged = m_damaged || older.damaged;
    if (rows.empty())
        return;
    beginInsertRows(QModelIndex(), 0, int(rows.size()) - 1);
    m_rows.insert(m_rows.begin(), rows.begin(), rows.end());
    endInsertRows();
    // the row that was first may have lost its day separator
    QModelIndex was = index(int(rows.size()));
    emit dataChanged(was, was);
}

void ConversationModel::append(const Transcript& newer) {
    uint64_t last = lastOffset();
    std::vector<ConversationEntry> rows;
    for (const TranscriptLine& line : newer.lines)
        if (last == UINT64_MAX || line.offset > last) {
            ConversationEntry entry = entryOf(line);
            if (entry.type == HISTORY_NOT_DELIVERED && markRow(entry))
                continue;
            rows.push_back(std::move(entry));
        }
    m_later = newer.later;
    m_damaged = m_damaged || newer.damaged;
    if (rows.empty())
        return;
    int at = int(m_rows.size());
    beginInsertRows(QModelIndex(), at, at + int(rows.size()) - 1);
    m_rows.insert(m_rows.end(), rows.begin(), rows.end());
    endInsertRows();
}

void ConversationModel::addLive(const ConversationEntry& entry) {
    if (entry.offset != UINT64_MAX) {
        // a window that ends before the file's end reads it when scrolled to
        if (m_later)
            return;
        uint64_t last = lastOffset();
        if (last != UINT64_MAX && entry.offset <= last)
            return;
    }
    if (entry.type == HISTORY_NOT_DELIVERED && markRow(entry))
        return;
    int at = int(m_rows.size());
    beginInsertRows(QModelIndex(), at, at);
    m_rows.push_back(entry);
    endInsertRows();
}

bool ConversationModel::markRow(const ConversationEntry& mark) {
    int row = foldMark(m_rows, mark);
    if (row < 0)
        return false;
    emit dataChanged(index(row), index(row));
    return true;
}

void ConversationModel::clear() {
    beginResetModel();
    m_rows.clear();
    m_lastFolded = UINT64_MAX;
    m_earlier = m_later = m_damaged = false;
    m_mark = UINT64_MAX;
    endResetModel();
}

void ConversationModel::setMark(uint64_t offset) {
    int before = rowOf(m_mark);
    m_mark = offset;
    int after = rowOf(m_mark);
    for (int row : {before, after})
        if (row >= 0)
            emit dataChanged(index(row), index(row));
}

int ConversationModel::rowOf(uint64_t offset) const {
    if (offset == UINT64_MAX)
        return -1;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].offset == offset)
            return int(i);
    return -1;
}

uint64_t ConversationModel::firstOffset() const {
    for (const ConversationEntry& e : m_rows)
        if (e.offset != UINT64_MAX)
            return e.offset;
    return UINT64_MAX;
}

uint64_t ConversationModel::lastOffset() const {
    uint64_t last = UINT64_MAX;
    for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it)
        if (it->offset != UINT64_MAX) {
            last = it->offset;
            break;
        }
    // a mark folded into its row was read too
    if (m_lastFolded != UINT64_MAX && (last == UINT64_MAX || m_lastFolded > last))
        return m_lastFolded;
    return last;
}

}  // namespace telvo::gui
