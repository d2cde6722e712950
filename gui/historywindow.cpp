#include "gui/historywindow.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <sys/stat.h>

#include "common/lockedlist.h"
#include "gui/accessibility.h"
#include "gui/conversationmodel.h"
#include "gui/conversationview.h"
#include "gui/historyworker.h"
#include "gui/qtwindow.h"
#include "gui/texts.h"
#include "gui/windowkeys.h"
#include "platform/queuedjob.h"
#include "telvo/codepage.h"
#include "telvo/contacts.h"
#include "telvo/history.h"
#include "telvo/message.h"
#include "telvo/session.h"
#include "telvo/user.h"

namespace telvo::gui {

namespace {

// the search takes about a millisecond: a short pause is enough
constexpr int kTypingPauseMs = 30;
constexpr int kStatusPollMs = 500;
constexpr size_t kShownResults = 500;
// Holds the row's HTML for the delegate. The item's ordinary text is a plain version of the same
// row, which copySelection uses.
constexpr int kRowHtmlRole = Qt::UserRole + 1;

// At most one live window per session. The windows delete themselves on closing, which turns the
// QPointer null, and open then puts a new window in the same entry.
QHash<ICQSession*, QPointer<HistoryWindow>>& openWindows() {
    static QHash<ICQSession*, QPointer<HistoryWindow>> windows;
    return windows;
}

// A result row: contact and date above, the snippet with its matches in bold.
class ResultDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        item.text.clear();
        item.widget->style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        QTextDocument document;
        document.setHtml(index.data(kRowHtmlRole).toString());
        document.setTextWidth(option.rect.width());
        painter->save();
        painter->translate(option.rect.topLeft());
        document.drawContents(painter, QRectF(0, 0, option.rect.width(), option.rect.height()));
        painter->restore();
    }
    // Every row is as tall as a head line and three lines of snippet, so the
    // list measures one row instead of laying out hundreds of documents.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width() > 0 ? option.rect.width() : 320,
                     4 * option.fontMetrics.lineSpacing() + 8);
    }
};

QString snippetHtml(const std::string& snippet) {
    QString out;
    QString text = QString::fromStdString(snippet);
    QString run;
    // Collects the text between match markers and escapes it run by run, so that the tags put in
    // for the markers are not escaped themselves. A marked "b<c" becomes a bold "b&lt;c".
    for (QChar c : text) {
        if (c == QChar(platform::kMatchStart) || c == QChar(platform::kMatchEnd)) {
            out += run.toHtmlEscaped();
            run.clear();
            out += c == QChar(platform::kMatchStart) ? "<b style=\"background:#fff2a8;\">" : "</b>";
        } else {
            run += c == '\n' ? QChar(' ') : c;
        }
    }
    return out + run.toHtmlEscaped();
}

QString plainSnippet(const std::string& snippet) {
    QString text = QString::fromStdString(snippet);
    text.remove(QChar(platform::kMatchStart));
    text.remove(QChar(platform::kMatchEnd));
    return text.replace('\n', ' ');
}

// A stamp is a decimal number with the digits YYYYMMDDhhmmss. 20240305143007 divided by
// 10000000000 gives 2024, divided by 100000000 and taken modulo 100 gives 03, and so on to
// "2024-03-05 14:30"; the seconds are left out.
QString stampOf(platform::HistoryStamp stamp) {
    return QString::asprintf("%04lld-%02lld-%02lld %02lld:%02lld", (long long)(stamp / 10000000000),
                             (long long)(stamp / 100000000 % 100),
                             (long long)(stamp / 1000000 % 100), (long long)(stamp / 10000 % 100),
                             (long long)(stamp / 100 % 100));
}

// The reverse of the above for a filter bound: 2024-03-05 gives 20240305000000, or 20240305235959
// with endOfDay, so a range from and to the same date spans that whole day.
platform::HistoryStamp stampOf(const QDate& date, bool endOfDay) {
    return ((int64_t(date.year()) * 100 + date.month()) * 100 + date.day()) * 1000000 +
           (endOfDay ? 235959 : 0);
}

// Replaces what the file held. False when it cannot be opened or takes fewer bytes than the UTF-8
// form has.
bool writeFile(const QString& path, const QString& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray bytes = content.toUtf8();
    return file.write(bytes) == bytes.size();
}

}  // namespace

// Brings up the session's window, making it if needed. A uin of 0 leaves the chosen contact and
// conversation as they are.
HistoryWindow* HistoryWindow::open(ICQSession* session, uint32_t uin) {
    QPointer<HistoryWindow>& window = openWindows()[session];
    if (window.isNull())
        window = new HistoryWindow(session);
    if (uin != 0) {
        // Selecting the row may already load the conversation through the combo box signal. The
        // call below also covers a contact that is not in the list or was selected before; if both
        // run, the generation counter keeps the later one.
        int row = window->m_contact->findData(uin);
        if (row >= 0)
            window->m_contact->setCurrentIndex(row);
        window->showConversation(uin, nullptr);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// What a screen reader says for the controls whose label is not beside them.
void HistoryWindow::nameControls() {
    const std::pair<const char*, const char*> names[] = {
        {"query", QT_TRANSLATE_NOOP("HistoryWindow", "Search")},
        {"contact", QT_TRANSLATE_NOOP("HistoryWindow", "Contact")},
        {"direction", QT_TRANSLATE_NOOP("HistoryWindow", "Direction")},
        {"type", QT_TRANSLATE_NOOP("HistoryWindow", "Type")},
        {"from", QT_TRANSLATE_NOOP("HistoryWindow", "From date")},
        {"to", QT_TRANSLATE_NOOP("HistoryWindow", "To date")},
        {"results", QT_TRANSLATE_NOOP("HistoryWindow", "Results")},
        {"transcript", QT_TRANSLATE_NOOP("HistoryWindow", "Conversation")},
    };
    for (const auto& [object, name] : names)
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(object)))
            w->setAccessibleName(QCoreApplication::translate("HistoryWindow", name));
    nameStockControls(this);
}

HistoryWindow::HistoryWindow(ICQSession* session)
    : QWidget(nullptr), m_session(session), m_worker(std::make_unique<HistoryWorker>()) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("history");
    setWindowTitle(tr("History"));
    resize(860, 560);

    m_query = new QLineEdit;
    m_query->setObjectName("query");
    m_query->setPlaceholderText(tr("Search: words, prefix*, \"a phrase\""));
    m_query->setClearButtonEnabled(true);
    m_contact = new QComboBox;
    m_contact->setObjectName("contact");
    m_direction = new QComboBox;
    m_direction->setObjectName("direction");
    m_direction->addItem(tr("Any direction"), 0u);
    m_direction->addItem(directionText(HISTORY_RECEIVED), 1u << HISTORY_RECEIVED);
    m_direction->addItem(directionText(HISTORY_SENT_SERVER), 1u << HISTORY_SENT_SERVER);
    m_direction->addItem(directionText(HISTORY_SENT_DIRECT), 1u << HISTORY_SENT_DIRECT);
    m_type = new QComboBox;
    m_type->setObjectName("type");
    m_type->addItem(tr("Any type"), -1);
    m_type->addItem(tr("Messages"), MSG_TEXT);
    m_type->addItem(tr("URLs"), MSG_URL);
    m_type->addItem(tr("Authorization requests"), MSG_AUTH_REQUEST);
    m_type->addItem(tr("You were added"), MSG_ADDED);
    m_dates = new QCheckBox(tr("From"));
    m_dates->setObjectName("dates");
    m_from = new QDateEdit(QDate::currentDate().addMonths(-1));
    m_to = new QDateEdit(QDate::currentDate());
    for (QDateEdit* edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat("yyyy-MM-dd");
        edit->setEnabled(false);
    }
    m_from->setObjectName("from");
    m_to->setObjectName("to");
    fillContacts();

    m_resultList = new QListWidget;
    m_resultList->setObjectName("results");
    m_resultList->setItemDelegate(new ResultDelegate(m_resultList));
    m_resultList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_resultList->setWordWrap(true);
    m_resultList->setUniformItemSizes(true);
    m_transcript = new ConversationView;
    m_transcript->setObjectName("transcript");
    setUpReadAs();
    m_status = new QLabel;
    m_status->setObjectName("status");
    m_historyOff = new QLabel(tr("History is off for this contact: new messages are not kept."));
    m_historyOff->setObjectName("historyOff");
    m_turnOn = new QPushButton(tr("Turn history on"));
    m_turnOn->setObjectName("turnOn");
    auto* copy = new QPushButton(tr("Copy"));
    copy->setObjectName("copy");
    auto* exportButton = new QPushButton(tr("Export…"));
    exportButton->setObjectName("export");
    auto* deleteButton = new QPushButton(tr("Delete history…"));
    deleteButton->setObjectName("deleteHistory");

    auto* filters = new QHBoxLayout;
    filters->addWidget(m_contact, 2);
    filters->addWidget(m_direction, 1);
    filters->addWidget(m_type, 1);
    filters->addWidget(m_dates);
    filters->addWidget(m_from);
    filters->addWidget(new QLabel(tr("to")));
    filters->addWidget(m_to);
    auto* off = new QHBoxLayout;
    off->addWidget(m_historyOff, 1);
    off->addWidget(m_turnOn);
    auto* splitter = new QSplitter;
    splitter->addWidget(m_resultList);
    splitter->addWidget(m_transcript);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(copy);
    buttons->addWidget(exportButton);
    buttons->addWidget(deleteButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_query);
    layout->addLayout(filters);
    layout->addLayout(off);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    m_typing = new QTimer(this);
    m_typing->setSingleShot(true);
    m_typing->setInterval(kTypingPauseMs);
    m_typing->setTimerType(Qt::PreciseTimer);
    connect(m_typing, &QTimer::timeout, this, &HistoryWindow::typingPaused);
    connect(m_query, &QLineEdit::textChanged, this, &HistoryWindow::typed);
    auto refilter = [this] { typed(); };
    connect(m_direction, &QComboBox::currentIndexChanged, this, refilter);
    connect(m_type, &QComboBox::currentIndexChanged, this, refilter);
    connect(m_from, &QDateEdit::dateChanged, this, refilter);
    connect(m_to, &QDateEdit::dateChanged, this, refilter);
    connect(m_dates, &QCheckBox::toggled, this, [this](bool on) {
        m_from->setEnabled(on);
        m_to->setEnabled(on);
        typed();
    });
    connect(m_contact, &QComboBox::currentIndexChanged, this, [this] {
        uint32_t uin = m_contact->currentData().toUInt();
        if (uin != 0 && uin != m_uin)
            showConversation(uin, nullptr);
        updateStatus();
        typed();
    });
    connect(m_resultList, &QListWidget::currentRowChanged, this, &HistoryWindow::showResult);
    connect(m_turnOn, &QPushButton::clicked, this, [this] {
        if (ICQUser* user = ICQQueryUser(m_session, m_uin))
            ICQSetUserFlags(user, user->flags.load() | UF_HISTORY);
        updateStatus();
    });
    connect(copy, &QPushButton::clicked, this, &HistoryWindow::copySelection);
    connect(exportButton, &QPushButton::clicked, this, &HistoryWindow::chooseExport);
    connect(deleteButton, &QPushButton::clicked, this, [this] {
        if (m_uin == 0)
            return;
        uint32_t uin = m_uin;
        confirm(tr("Delete the whole history of %1?").arg(contactName(uin)), [this, uin] {
            history::deleteHistory(m_session, uin);
            forget([uin](const platform::IndexedMessage& m) { return m.uin == uin; });
            m_transcript->closeConversation();
        });
    });
    m_resultList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_resultList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        int row = m_resultList->indexAt(at).row();
        if (row < 0 || size_t(row) >= m_hits.size())
            return;
        QMenu menu(this);
        QAction* remove = menu.addAction(tr("Delete this message…"));
        if (menu.exec(m_resultList->viewport()->mapToGlobal(at)) != remove)
            return;
        platform::IndexedMessage chosen = m_hits[size_t(row)].message;
        confirm(tr("Delete this message from the history?"), [this, chosen] {
            history::deleteHistoryRecord(m_session, chosen.uin, chosen.offset);
            // later records of the file moved up: the conversation is read again
            forget([&chosen](const platform::IndexedMessage& m) { return m.uin == chosen.uin; });
            if (m_uin == chosen.uin) {
                m_transcript->closeConversation();
                showConversation(chosen.uin, nullptr);
            }
            typed();
        });
    });

    nameControls();
    closeWithKeys(this);

    // the window reads the session: it goes with the main window, which goes
    // before the session is freed
    if (QtWindow* main = QtWindow::fromHandle(session->mainWindow.load()))
        connect(main, &QObject::destroyed, this, [this] { delete this; });

    m_statusTimer = new QTimer(this);
    m_statusTimer->setInterval(kStatusPollMs);
    connect(m_statusTimer, &QTimer::timeout, this, &HistoryWindow::updateStatus);
    m_statusTimer->start();
    updateStatus();
}

HistoryWindow::~HistoryWindow() {
    m_worker.reset();  // the store is used on the worker: it goes after it
    m_store.reset();
}

void HistoryWindow::fillContacts() {
    m_contact->addItem(tr("All contacts"), 0u);
    if (m_session->contacts == nullptr)
        return;
    std::vector<std::pair<QString, uint32_t>> rows;
    {
        ListWalk walk(m_session->contacts);
        for (void* at = listFirst(m_session->contacts); at != nullptr;
             at = listNext(m_session->contacts, at)) {
            auto* user = static_cast<ICQUser*>(at);
            uint32_t uin = user->uin.load();
            if (uin != 0)
                rows.emplace_back(QString::fromUtf8(user->strings), uin);
        }
    }
    std::sort(rows.begin(), rows.end());
    for (const auto& [nick, uin] : rows)
        m_contact->addItem(nick + " (" + QString::number(uin) + ")", uin);
}

QString HistoryWindow::contactName(uint32_t uin) const {
    int row = m_contact->findData(uin);
    // Row 0 is "All contacts" and -1 means not found; both fall through to the bare number.
    if (row > 0) {
        QString text = m_contact->itemText(row);
        // Cuts at the last bracket, the one fillContacts added: "Ann (work) (12345)" gives "Ann
        // (work)".
        return text.left(text.lastIndexOf(" ("));
    }
    return QString::number(uin);
}

QString HistoryWindow::ownName() const {
    QString nick =
        QString::fromUtf8(m_session->nick, int(strnlen(m_session->nick, sizeof m_session->nick)));
    return nick.isEmpty() ? QString::number(m_session->uin) : nick;
}

platform::SearchFilter HistoryWindow::currentFilter() const {
    platform::SearchFilter filter;
    filter.uin = m_contact->currentData().toUInt();
    filter.directions = m_direction->currentData().toUInt();
    filter.type = m_type->currentData().toInt();
    // With the box unchecked, from and to keep the defaults of SearchFilter.
    if (m_dates->isChecked()) {
        filter.from = stampOf(m_from->date(), false);
        filter.to = stampOf(m_to->date(), true);
    }
    filter.limit = kShownResults;
    return filter;
}

void HistoryWindow::searchNow() {
    uint64_t generation = ++m_searchGeneration;
    std::string query = m_query->text().toStdString();
    platform::SearchFilter filter = currentFilter();
    std::string path = history::historyIndexPath(m_session);
    QPointer<HistoryWindow> self(this);  // the window may be gone when the search is done
    m_worker->search(
        [this, self, generation, query, filter, path](const std::atomic<bool>& cancel) {
            platform::SearchResult result;
            // a rebuilt index is a new file: the old one is read no more
            struct stat info {};
            ino_t file = ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
            if (!m_store || m_store->damaged() || file != m_storeFile) {
                std::string error;
                m_store = platform::HistoryIndexStore::openForReading(path, &error);
                m_storeFile = file;
                if (!m_store)
                    result.error = error;
            }
            if (m_store)
                result = m_store->search(query, filter, &cancel);
            if (result.cancelled)
                return;
            // std::function wants a copyable job: the result travels in a shared block
            auto shared = std::make_shared<platform::SearchResult>(std::move(result));
            platform::postToInterface([self, generation, shared] {
                if (self)
                    self->searchFinished(generation, std::move(*shared));
            });
        });
}

void HistoryWindow::searchFinished(uint64_t generation, platform::SearchResult result) {
    if (generation != m_searchGeneration)
        return;  // typed on since
    m_hits = std::move(result.hits);
    m_resultList->clear();
    for (const platform::SearchHit& hit : m_hits) {
        const platform::IndexedMessage& m = hit.message;
        auto* item = new QListWidgetItem;
        QString head =
            contactName(m.uin) + " · " + stampOf(m.stamp) + " · " + directionText(m.direction);
        item->setText(head + "\n" + plainSnippet(hit.snippet));
        item->setData(kRowHtmlRole, "<div style=\"color:#555;\">" + head.toHtmlEscaped() +
                                        "</div><div>" + snippetHtml(hit.snippet) + "</div>");
        m_resultList->addItem(item);
    }
    if (!result.error.empty() && !m_query->text().trimmed().isEmpty())
        m_status->setText(
            tr("Search is not available: %1").arg(QString::fromStdString(result.error)));
    else if (!m_query->text().trimmed().isEmpty())
        m_status->setText(tr("%n match(es)", "", int(m_hits.size())));
}

void HistoryWindow::showResult(int row) {
    // Row -1 arrives when no row is current, for example after the list was cleared.
    if (row < 0 || size_t(row) >= m_hits.size())
        return;
    const platform::IndexedMessage& m = m_hits[size_t(row)].message;
    uint64_t target = m.offset;
    showConversation(m.uin, &target);
}

void HistoryWindow::showConversation(uint32_t uin, const uint64_t* target) {
    if (uin != m_uin)
        m_readAs = 0;
    m_uin = uin;
    m_mark = target != nullptr ? *target : UINT64_MAX;
    m_transcript->setNames(contactName(uin), ownName());
    history::Rereading rereading = conversationRereading(m_session, uin, m_readAs);
    m_transcript->openConversation(m_session, uin, target, &rereading);
    updateStatus();
}

bool HistoryWindow::transcriptLoaded() const {
    return m_transcript->loaded();
}

void HistoryWindow::typed() {
    if (m_typing->isActive()) {
        m_typedSince = true;
    } else {
        m_typedSince = false;
        searchNow();
    }
    m_typing->start();
}

void HistoryWindow::typingPaused() {
    if (m_typedSince) {
        m_typedSince = false;
        searchNow();
    }
}

void HistoryWindow::updateStatus() {
    ICQUser* user = m_uin != 0 ? ICQQueryUser(m_session, m_uin) : nullptr;
    bool off = user != nullptr && (user->flags.load() & UF_HISTORY) == 0 &&
               (m_session->flags.load() & SF_HISTORY) == 0;
    m_historyOff->setVisible(off);
    m_turnOn->setVisible(off);

    history::HistoryIndexState state = history::historyIndexState(m_session);
    using Kind = history::HistoryIndexState::Kind;
    if (state.kind == Kind::Building || state.kind == Kind::Starting) {
        int percent = state.totalBytes == 0 ? 0 : int(state.doneBytes * 100 / state.totalBytes);
        m_status->setText(tr("Building the search index: %1%").arg(percent));
        m_status->setProperty("building", true);
    } else if (state.kind == Kind::Unwritable && !m_unwritableSaid) {
        m_unwritableSaid = true;  // said once; history itself goes on
        m_status->setText(
            tr("The search index cannot be written (%1); history is kept, search shows what "
               "was indexed.")
                .arg(QString::fromStdString(state.error)));
    } else if (state.kind == Kind::Ready && m_status->property("building").toBool()) {
        m_status->setProperty("building", false);
        m_status->setText(tr("Search index ready"));
        if (!m_query->text().trimmed().isEmpty())
            typed();
    }
}

void HistoryWindow::confirm(const QString& question, std::function<void()> action) {
    // window-modal, so nothing waits in a nested loop
    auto* box = new QMessageBox(QMessageBox::Question, tr("History"), question,
                                QMessageBox::Yes | QMessageBox::No, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QMessageBox::finished, this, [box, action = std::move(action)](int) {
        if (box->clickedButton() == box->button(QMessageBox::Yes))
            action();
    });
    box->open();
}

void HistoryWindow::forget(const std::function<bool(const platform::IndexedMessage&)>& gone) {
    // Removing an item can move the current row, and that signal would load another conversation.
    QSignalBlocker quiet(m_resultList);  // the rows left keep their selection
    // Goes from the end, so a removal shifts only rows already looked at: with rows 1 and 3 to go,
    // 3 is removed first and 1 is still right.
    for (size_t i = m_hits.size(); i-- > 0;)
        if (gone(m_hits[i].message)) {
            m_hits.erase(m_hits.begin() + long(i));
            // takeItem hands the item over to the caller, so it must be deleted here.
            delete m_resultList->takeItem(int(i));
        }
}

void HistoryWindow::copySelection() {
    QString text = m_transcript->selectedText();
    if (text.isEmpty()) {
        for (QListWidgetItem* item : m_resultList->selectedItems())
            text += item->text().replace('\n', ": ") + "\n";
    }
    if (text.isEmpty()) {
        const ConversationModel* shown = m_transcript->conversation();
        for (int row = 0; row < shown->rowCount(); ++row) text += shown->plainText(row) + "\n";
    }
    QApplication::clipboard()->setText(text);
}

void HistoryWindow::chooseExport() {
    QMenu menu(this);
    QAction* textConversation = menu.addAction(tr("Conversation as text…"));
    QAction* htmlConversation = menu.addAction(tr("Conversation as HTML…"));
    menu.addAction(tr("Results as text…"));
    QAction* htmlResults = menu.addAction(tr("Results as HTML…"));
    QAction* chosen = menu.exec(QCursor::pos());
    if (chosen == nullptr)
        return;
    bool html = chosen == htmlConversation || chosen == htmlResults;
    QString path = QFileDialog::getSaveFileName(this, tr("Export"), QString(),
                                                html ? tr("HTML (*.html)") : tr("Text (*.txt)"));
    if (path.isEmpty())
        return;
    bool ok = chosen == textConversation || chosen == htmlConversation
                  ? exportConversation(path, html)
                  : exportResults(path, html);
    m_status->setText(ok ? tr("Exported to %1").arg(path) : tr("Could not write %1").arg(path));
}

bool HistoryWindow::exportConversation(const QString& path, bool html) const {
    if (m_uin == 0)
        return false;
    // the whole conversation, not only the part on screen
    Transcript all = loadTranscript(history::logFolder(m_session) + history::historyFileName(m_uin),
                                    nullptr, int(m_session->remoteCodepage.load()), UINT64_MAX);
    return writeFile(path, html ? transcriptHtml(all, contactName(m_uin), ownName(), UINT64_MAX)
                                : transcriptText(all, contactName(m_uin), ownName()));
}

bool HistoryWindow::exportResults(const QString& path, bool html) const {
    QString out = html ? "<html><body><table border=\"1\" cellpadding=\"4\"><tr><th>" +
                             tr("Contact") + "</th><th>" + tr("Date") + "</th><th>" +
                             tr("Direction") + "</th><th>" + tr("Text") + "</th></tr>"
                       : QString();
    for (const platform::SearchHit& hit : m_hits) {
        const platform::IndexedMessage& m = hit.message;
        QString body = QString::fromStdString(m.body);
        if (html)
            out += "<tr><td>" + contactName(m.uin).toHtmlEscaped() + "</td><td>" +
                   stampOf(m.stamp) + "</td><td>" + directionText(m.direction) + "</td><td>" +
                   body.toHtmlEscaped().replace('\n', "<br>") + "</td></tr>";
        else
            out += contactName(m.uin) + " " + stampOf(m.stamp) + " " + directionText(m.direction) +
                   ": " + body.replace('\n', ' ') + "\n";
    }
    if (html)
        out += "</table></body></html>";
    return writeFile(path, out);
}

void HistoryWindow::setUpReadAs() {
    m_transcript->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_transcript, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        auto menu = std::make_unique<QMenu>();
        QString chosenText = m_transcript->selectedText();
        QAction* copy = menu->addAction(QCoreApplication::translate("HistoryWindow", "Copy"));
        copy->setEnabled(!chosenText.isEmpty());
        connect(copy, &QAction::triggered, this,
                [chosenText] { QApplication::clipboard()->setText(chosenText); });
        QMenu* submenu = menu->addMenu(coreText(6236, "Read as"));
        submenu->setObjectName("readAs");
        submenu->setEnabled(m_uin != 0);
        for (const codepage::ListedCodepage& entry : codepage::shownCodepages()) {
            if (entry.number == 0)
                continue;
            QAction* action = submenu->addAction(QString::fromStdString(entry.name));
            action->setData(entry.number);
        }
        QAction* chosen = menu->exec(m_transcript->viewport()->mapToGlobal(at));
        if (chosen != nullptr && chosen->data().isValid())
            readAs(chosen->data().toInt());
    });
}

void HistoryWindow::readAs(int codepage) {
    if (m_uin == 0)
        return;
    m_readAs = codepage;
    uint64_t mark = m_mark;
    showConversation(m_uin, mark != UINT64_MAX ? &mark : nullptr);
}

}  // namespace telvo::gui
