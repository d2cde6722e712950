#include "gui/conversationview.h"

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QUrl>

#include "core/history/indexdocument.h"
#include "gui/conversationdelegate.h"
#include "gui/conversationmodel.h"
#include "gui/historytranscript.h"
#include "gui/historyworker.h"
#include "platform/queuedjob.h"
#include "telvo/codepage.h"
#include "telvo/history.h"
#include "telvo/session.h"

namespace telvo::gui {

namespace {

// Read at a time: a few hundred messages; a part with no whole record in it
// (one long message) is read again this many times larger, up to the largest.
constexpr uint64_t kPartBytes = 16u << 10;
constexpr uint64_t kPartGrowth = 4;
constexpr uint64_t kLargestPart = 1u << 20;

// Messages of this session that history does not keep, so a window opened
// later still shows them: the latest ones of all contacts together (a flood
// from strangers cannot grow it). Interface thread only.
constexpr size_t kUnkeptMessages = 2000;
using ConversationKey = std::pair<uint32_t, uint32_t>;  // own UIN, contact
struct UnkeptMessages {
    std::map<ConversationKey, std::deque<ConversationEntry>> byContact;
    std::deque<ConversationKey> order;  // of arrival, one per message
};
UnkeptMessages& unkept() {
    static UnkeptMessages messages;
    return messages;
}

void keepUnkept(const ConversationKey& key, const ConversationEntry& entry) {
    UnkeptMessages& all = unkept();
    all.byContact[key].push_back(entry);
    all.order.push_back(key);
    if (all.order.size() <= kUnkeptMessages)
        return;
    auto oldest = all.byContact.find(all.order.front());
    all.order.pop_front();
    if (oldest == all.byContact.end())
        return;
    oldest->second.pop_front();
    if (oldest->second.empty())
        all.byContact.erase(oldest);
}

// Views open now, on the interface thread.
std::vector<ConversationView*>& openViews() {
    static std::vector<ConversationView*> views;
    return views;
}

ConversationEntry liveEntry(uint64_t offset, const history::HistoryRecord& record, int codepage) {
    TranscriptLine line;
    line.offset = offset;
    line.record = record;
    line.text = history::readableText(record, codepage);
    ConversationEntry entry = ConversationModel::entryOf(line);
    entry.offset = offset == history::kNotKept ? UINT64_MAX : offset;
    return entry;
}

// On the recording thread: the view takes it on the interface thread.
void onRecorded(ICQSession* session, uint32_t uin, uint64_t offset,
                const history::HistoryRecord& record) {
    history::HistoryRecord copy = record;
    int codepage = int(session->remoteCodepage.load());
    uint32_t owner = session->uin;
    platform::postToInterface([session, owner, uin, offset, copy, codepage] {
        ConversationEntry entry = liveEntry(offset, copy, codepage);
        if (offset == history::kNotKept)
            keepUnkept({owner, uin}, entry);
        for (ConversationView* view : openViews())
            if (view->session() == session && view->uin() == uin)
                view->addRecorded(entry);
    });
}

// A part of the file read on the worker, with records that span its start
// or end read whole by reading a larger part.
Transcript readPart(const std::string& path, uint64_t begin, uint64_t end, bool older, int codepage,
                    const history::Rereading* rereading, uint32_t uin) {
    uint64_t size = kPartBytes;
    for (;;) {
        Transcript t =
            older ? loadTranscriptRange(path, end > size ? end - size : 0, end, codepage, rereading,
                                        uin)
                  : loadTranscriptRange(path, begin, begin + size, codepage, rereading, uin);
        bool edge = older ? !t.earlier : !t.later;
        // a newer part starts with the last record shown: it needs one more
        size_t needed = older ? 1 : 2;
        if (t.lines.size() >= needed || edge || size >= kLargestPart)
            return t;
        size *= kPartGrowth;
    }
}

}  // namespace

history::Rereading conversationRereading(ICQSession* session, uint32_t uin, int readAs) {
    history::Rereading rereading{history::historyIndexPath(session), 0,
                                 int(session->remoteCodepage.load())};
    int own = 0;
    int contactCodepage = ICQQueryUserCodepage(session, uin, &own);
    if (own != 0)
        rereading.codepage = contactCodepage;
    if (readAs != 0)
        rereading.codepage = readAs;
    return rereading;
}

void listenForRecordedMessages() {
    history::setRecordedListener(&onRecorded);
}

ConversationView::ConversationView(QWidget* parent)
    : QListView(parent),
      m_model(new ConversationModel(this)),
      m_delegate(new ConversationDelegate(this)),
      m_worker(std::make_unique<HistoryWorker>()) {
    setObjectName("conversation");
    setModel(m_model);
    setItemDelegate(m_delegate);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setWordWrap(true);
    setMouseTracking(true);
    setAlternatingRowColors(false);
    setAccessibleName(tr("Conversation"));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ConversationView::loadMoreIfNear);
    listenForRecordedMessages();
    openViews().push_back(this);
}

ConversationView::~ConversationView() {
    auto& views = openViews();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    m_worker.reset();  // its jobs hold no pointer to the view, but end them first
}

void ConversationView::setNames(const QString& contact, const QString& own) {
    m_model->setNames(contact, own);
}

void ConversationView::openConversation(ICQSession* session, uint32_t uin, const uint64_t* target,
                                        const history::Rereading* rereading) {
    bool same = session == m_session && uin == m_uin;
    m_rereading.reset();
    if (rereading != nullptr)
        m_rereading = *rereading;
    m_session = session;
    m_uin = uin;
    m_mark = target != nullptr ? *target : UINT64_MAX;
    m_loaded = false;
    m_loadingOlder = m_loadingNewer = false;
    if (!same) {
        m_model->clear();
        auto found = unkept().byContact.find({session->uin, uin});
        if (found != unkept().byContact.end())
            for (const ConversationEntry& entry : found->second) m_model->addLive(entry);
    }
    m_model->setMark(m_mark);
    load(Part::First, 0, 0, target);
}

void ConversationView::closeConversation() {
    ++m_generation;
    m_session = nullptr;
    m_uin = 0;
    m_loaded = false;
    m_model->clear();
}

void ConversationView::load(Part part, uint64_t begin, uint64_t end, const uint64_t* target) {
    if (m_session == nullptr)
        return;
    if (part == Part::First)
        ++m_generation;
    uint64_t generation = m_generation;
    std::string path = history::logFolder(m_session) + history::historyFileName(m_uin);
    int codepage = int(m_session->remoteCodepage.load());
    bool hasTarget = target != nullptr;
    uint64_t at = hasTarget ? *target : 0;
    uint32_t uin = m_uin;
    std::optional<history::Rereading> rereading = m_rereading;
    QPointer<ConversationView> self(this);
    m_worker->run(
        [self, generation, part, path, codepage, begin, end, hasTarget, at, uin, rereading] {
            const history::Rereading* again = rereading ? &*rereading : nullptr;
            auto transcript = std::make_shared<Transcript>(
                part == Part::First
                    ? loadTranscript(path, hasTarget ? &at : nullptr, codepage, kPartBytes * 2,
                                     again, uin)
                    : readPart(path, begin, end, part == Part::Older, codepage, again, uin));
            platform::postToInterface([self, generation, part, transcript] {
                if (self)
                    self->partRead(generation, part, *transcript);
            });
        });
}

void ConversationView::partRead(uint64_t generation, Part part, const Transcript& transcript) {
    if (generation != m_generation)
        return;
    QScrollBar* bar = verticalScrollBar();
    switch (part) {
        case Part::First: {
            m_model->reset(transcript);
            m_model->setMark(m_mark);
            doItemsLayout();
            int row = m_model->rowOf(m_mark);
            if (row >= 0) {
                QModelIndex marked = m_model->index(row);
                selectionModel()->setCurrentIndex(marked, QItemSelectionModel::NoUpdate);
                scrollTo(marked, QAbstractItemView::PositionAtCenter);
            } else {
                if (m_model->rowCount() > 0)
                    selectionModel()->setCurrentIndex(m_model->index(m_model->rowCount() - 1),
                                                      QItemSelectionModel::NoUpdate);
                scrollToBottom();
            }
            m_loaded = true;
            emit conversationLoaded();
            break;
        }
        case Part::Older: {
            m_loadingOlder = false;
            // the rows on screen stay where they are
            int fromBottom = bar->maximum() - bar->value();
            m_model->prepend(transcript);
            doItemsLayout();
            bar->setValue(bar->maximum() - fromBottom);
            break;
        }
        case Part::Newer:
            m_loadingNewer = false;
            m_model->append(transcript);
            break;
    }
    loadMoreIfNear();
}

bool ConversationView::atBottom() const {
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

void ConversationView::loadMoreIfNear() {
    if (!m_loaded || m_session == nullptr)
        return;
    QScrollBar* bar = verticalScrollBar();
    int near = std::max(viewport()->height(), 1);
    uint64_t first = m_model->firstOffset();
    uint64_t last = m_model->lastOffset();
    if (!m_loadingOlder && m_model->earlier() && first != UINT64_MAX && bar->value() < near) {
        m_loadingOlder = true;
        load(Part::Older, 0, first, nullptr);
    }
    if (!m_loadingNewer && m_model->later() && last != UINT64_MAX &&
        bar->maximum() - bar->value() < near) {
        m_loadingNewer = true;
        load(Part::Newer, last, 0, nullptr);
    }
}

void ConversationView::addRecorded(const ConversationEntry& entry) {
    bool stick = atBottom();
    m_model->addLive(entry);
    if (stick) {
        doItemsLayout();
        scrollToBottom();
    }
}

QString ConversationView::selectedText() const {
    QModelIndexList rows = selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QString text;
    for (const QModelIndex& row : rows) text += m_model->plainText(row.row()) + "\n";
    return text;
}

QString ConversationView::linkAt(const QPoint& point) const {
    QModelIndex index = indexAt(point);
    if (!index.isValid())
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return m_delegate->linkAt(option, index, point);
}

void ConversationView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        QString text = selectedText();
        if (!text.isEmpty())
            QApplication::clipboard()->setText(text);
        return;
    }
    QListView::keyPressEvent(event);
}

void ConversationView::mouseMoveEvent(QMouseEvent* event) {
    viewport()->setCursor(linkAt(event->position().toPoint()).isEmpty() ? Qt::ArrowCursor
                                                                        : Qt::PointingHandCursor);
    QListView::mouseMoveEvent(event);
}

void ConversationView::mousePressEvent(QMouseEvent* event) {
    m_pressedLink =
        event->button() == Qt::LeftButton ? linkAt(event->position().toPoint()) : QString();
    QListView::mousePressEvent(event);
}

void ConversationView::mouseReleaseEvent(QMouseEvent* event) {
    QString link =
        event->button() == Qt::LeftButton ? linkAt(event->position().toPoint()) : QString();
    QListView::mouseReleaseEvent(event);
    if (!link.isEmpty() && link == m_pressedLink)
        QDesktopServices::openUrl(QUrl(link));
    m_pressedLink.clear();
}

}  // namespace telvo::gui
