#include "dialogs/search.h"

#include <algorithm>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dialogs/widgets.h"
#include "gui/dialogkeys.h"
#include "gui/standardbuttons.h"
#include "telvo/contacts.h"
#include "telvo/dialogs.h"
#include "telvo/kit.h"
#include "telvo/protocol.h"
#include "telvo/session.h"
#include "telvo/user.h"
#include "telvo/windows.h"
#include "telvo/wm.h"

namespace telvo::dialogs {

namespace {

constexpr int kUin = 251, kNick = 250, kFirst = 260, kLast = 261, kEmail = 252;
constexpr int kList = 106, kStart = 105, kAdd = 109, kAuthorize = 117, kMessage = 113, kClose = 108;
// Item data of column 0 holding the whole result text, including the final flag that the columns
// show only in words.
constexpr int kResultText = Qt::UserRole;

// Limits the text to a number of bytes and keeps characters whole. An "a" followed by a two-byte
// character, cut to 2, would end inside that character, so only "a" remains.
std::string cut(const std::string& text, size_t bytes) {
    size_t n = std::min(text.size(), bytes);
    while (n > 0 && n < text.size() && (uint8_t(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

}  // namespace

// Turns "1001\nAce\n\n\n\n1" into UIN 1001, nick "Ace", empty names and e-mail, and open set. If
// the first line is no usable UIN, the result comes back with valid false and its fields empty.
SearchResult parseResult(const std::string& text) {
    SearchResult result;
    std::vector<std::string> lines;
    size_t start = 0;
    // Empty lines are kept, so a missing name does not shift the fields after it. Even an empty
    // text gives one line.
    while (true) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // Only digits, and at most ten of them, reach stoull, which therefore cannot throw. Ten digits
    // can still exceed 32 bits, as 9999999999 does, hence the range test after it.
    if (lines.empty() || lines[0].empty() ||
        lines[0].find_first_not_of("0123456789") != std::string::npos || lines[0].size() > 10)
        return result;
    const unsigned long long uin = std::stoull(lines[0]);
    if (uin == 0 || uin > 0xFFFFFFFFull)
        return result;
    result.uin = uint32_t(uin);
    // A result with fewer lines leaves the remaining fields empty instead of reading past the end.
    auto line = [&lines](size_t i) { return i < lines.size() ? lines[i] : std::string(); };
    result.nick = line(1);
    result.firstName = line(2);
    result.lastName = line(3);
    result.email = line(4);
    // The flag is the last character of the whole text, not a line of fixed number. Its lowest bit
    // decides: "1" is 0x31 and means open, "0" is 0x30 and does not.
    const std::string last = text.empty() ? std::string() : text.substr(text.size() - 1);
    result.open = !last.empty() && (uint8_t(last[0]) & 1) != 0;
    result.valid = true;
    return result;
}

SearchWindow::SearchWindow() : DialogWindow(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Search/Add Users"));
    auto* criteria = makeForm();
    const std::pair<int, QString> fields[] = {{kUin, tr("ICQ#:")},
                                              {kNick, tr("User's nick:")},
                                              {kFirst, tr("First name:")},
                                              {kLast, tr("Last name:")},
                                              {kEmail, tr("User's E-Mail:")}};
    for (auto [id, label] : fields) {
        QLineEdit* edit = makeEdit(id, id == kUin ? 39 : id == kEmail ? 255 : 79);
        criteria->addRow(label, edit);
        connect(edit, &QLineEdit::textChanged, this, [this] { updateStates(); });
    }

    m_results = tagged(new QTreeWidget, kList);
    m_results->setColumnCount(6);
    m_results->setHeaderLabels(
        {tr("ICQ#"), tr("Nick"), tr("First name"), tr("Last name"), tr("E-Mail"), tr("Authorize")});
    m_results->setRootIsDecorated(false);
    m_results->setUniformRowHeights(true);
    // each column at least as wide as its title, in any language and at any font
    const int widths[] = {95, 110, 75, 75, 180, 80};
    const QHeaderView* header = m_results->header();
    const int margins = 3 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int i = 0; i < 6; ++i)
        m_results->setColumnWidth(i, std::max(widths[i], header->fontMetrics().horizontalAdvance(
                                                             m_results->headerItem()->text(i)) +
                                                             margins));
    m_results->setAccessibleName(QCoreApplication::translate("SearchWindow", "Results"));
    connect(m_results, &QTreeWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    // the row the keyboard reaches is the chosen one, as a click would make it
    connect(m_results, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* current) {
        if (current != nullptr && !current->isSelected())
            current->setSelected(true);
    });
    // Enter on a result adds it, or asks for the authorization it needs, rather
    // than searching again
    gui::setEnterActivatesItems(m_results);
    connect(m_results, &QTreeWidget::itemActivated, this, [this] {
        if (controls().enabled(kAdd))
            addUser();
        else if (controls().enabled(kAuthorize))
            authorize();
    });

    auto* buttons = new QVBoxLayout;
    auto button = [this, buttons](int id, const QString& label, void (SearchWindow::*action)()) {
        QPushButton* b = makeButton(id, label);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        return b;
    };
    button(kStart, tr("Start Search"), &SearchWindow::startSearch)->setDefault(true);
    button(kAdd, tr("Add user"), &SearchWindow::addUser);
    button(kAuthorize, tr("Authorize me"), &SearchWindow::authorize);
    button(kMessage, tr("Message"), &SearchWindow::message);
    buttons->addStretch();
    gui::setCancelButton(button(kClose, gui::standardButtonText(QDialogButtonBox::Close),
                                &SearchWindow::closeWindow));

    auto* top = new QHBoxLayout;
    top->addLayout(criteria, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_results, 1);
    resize(680, 440);
    for (int id : {kAdd, kAuthorize, kMessage}) controls().setEnabled(id, false);
    updateStates();
}

SearchWindow::~SearchWindow() {
    // Released while the object is still a SearchWindow; once this destructor has ended, virtual
    // calls such as onMessage() no longer reach this class.
    releaseHandle();
}

uint32_t SearchWindow::flags() const {
    return m_data != nullptr ? m_data->windowFlags : 0;
}

// Has no effect before the block has arrived. Clearing 0x2 from 0x3 leaves 0x1, so the other flags
// are kept.
void SearchWindow::setFlag(uint32_t flag, bool on) {
    if (m_data != nullptr)
        m_data->windowFlags = on ? m_data->windowFlags | flag : m_data->windowFlags & ~flag;
}

void SearchWindow::dataArrived() {
    if (ICQSession* s = session()) {
        // Registers the window with the session; closeEvent() takes this back with 0.
        ICQSetSearchWindow(s, handle());
        setFlag(kSearchNoAuth, ICQQueryReserved(s, "NoAuth") != 0);
    }
    updateStates();
}

// Number, names and e-mail are three separate ways to search. A group is enabled while it holds
// text or while the other two are empty, so typing a nick locks the number and the e-mail, and
// clearing it opens them again. A filled field is never locked here, so the user can always empty
// it.
void SearchWindow::updateStates() {
    const bool u = !controls().text(kUin).empty();
    const bool n = !controls().text(kNick).empty() || !controls().text(kFirst).empty() ||
                   !controls().text(kLast).empty();
    const bool e = !controls().text(kEmail).empty();
    controls().setEnabled(kUin, u || (!e && !n));
    for (int id : {kNick, kFirst, kLast}) controls().setEnabled(id, n || (!u && !e));
    controls().setEnabled(kEmail, e || (!u && !n));
    controls().setEnabled(kStart, (flags() & kSearchLoggedOn) && (u || n || e));
}

SearchResult SearchWindow::selected() const {
    QTreeWidgetItem* item = m_results->currentItem();
    // An item can be current without being selected, so both are tested. The empty result has
    // valid false, which the callers check.
    if (item == nullptr || !item->isSelected())
        return {};
    return parseResult(cut(item->data(0, kResultText).toString().toStdString(), 255));
}

void SearchWindow::selectionChanged() {
    const SearchResult result = selected();
    const bool loggedOn = (flags() & kSearchLoggedOn) != 0;
    if (!result.valid) {
        for (int id : {kAdd, kMessage, kAuthorize}) controls().setEnabled(id, false);
        return;
    }
    // An open person can be added at once and needs no request. Otherwise adding depends on the
    // session's "NoAuth" setting, and asking needs a logon and no request already under way.
    if (result.open) {
        controls().setEnabled(kAdd, true);
        controls().setEnabled(kAuthorize, false);
    } else {
        controls().setEnabled(kAdd, (flags() & kSearchNoAuth) != 0);
        controls().setEnabled(kAuthorize, loggedOn && !(flags() & kSearchAuthorizing));
    }
    controls().setEnabled(kMessage, loggedOn);
}

void SearchWindow::startSearch() {
    ICQSession* s = session();
    if (s == nullptr || m_data == nullptr)
        return;
    const std::string uin = cut(controls().text(kUin), 39);
    int id = 0;
    // A number decides alone; names and e-mail are used only when that field is empty.
    if (!uin.empty()) {
        id = ICQSearchByUin(s, handle(), uint32_t(std::strtoul(uin.c_str(), nullptr, 10)));
    } else {
        const std::string nick = cut(controls().text(kNick), 79),
                          first = cut(controls().text(kFirst), 79),
                          last = cut(controls().text(kLast), 79);
        const std::string email = cut(controls().text(kEmail), 255);
        std::snprintf(m_data->buffer, sizeof m_data->buffer, "%s", email.c_str());
        id = ICQSearchUser(s, handle(), nick.c_str(), first.c_str(), last.c_str(), m_data->buffer);
    }
    // Zero means the search did not start. Otherwise the id is kept for closeEvent(), and the
    // criteria stay locked until the end message calls updateStates().
    if (id != 0) {
        m_data->searchId = uint32_t(id);
        // Focus moves first, because disabling the focused field would make Qt choose the next
        // widget itself.
        m_results->setFocus();
        for (int field : {kStart, kUin, kNick, kFirst, kLast, kEmail})
            controls().setEnabled(field, false);
    } else {
        updateStates();
        if (QWidget* field = control(kUin))
            field->setFocus();
    }
}

void SearchWindow::addUser() {
    const SearchResult r = selected();
    if (!r.valid || session() == nullptr)
        return;
    // Someone who is not open is added with UF_NEEDAUTH, so the entry records that authorization
    // is still needed.
    ICQAddUser(session(), r.uin, r.nick.c_str(), r.email.c_str(), r.firstName.c_str(),
               r.lastName.c_str(), nullptr, UF_CONFIRMED | (r.open ? 0 : UF_NEEDAUTH));
}

void SearchWindow::message() {
    const SearchResult r = selected();
    if (!r.valid || session() == nullptr)
        return;
    ICQMessageTo(session(), r.uin, r.nick.c_str(), r.email.c_str(), r.firstName.c_str(),
                 r.lastName.c_str(), r.open ? 0 : int(UF_NEEDAUTH));
}

void SearchWindow::authorize() {
    const SearchResult r = selected();
    if (!r.valid || session() == nullptr)
        return;
    controls().setEnabled(kAuthorize, false);
    // The flag keeps the button off if selectionChanged() runs while the request is being made,
    // for instance after a logon message. r is a copy and stays valid even if the list is cleared
    // meanwhile.
    setFlag(kSearchAuthorizing, true);
    ICQRequestAut(session(), handle(), r.uin, r.nick.c_str(), r.email.c_str(), r.firstName.c_str(),
                  r.lastName.c_str());
    setFlag(kSearchAuthorizing, false);
    // Sets the buttons again for whatever is selected now, which may be a different row.
    selectionChanged();
}

// Returns true for messages that are dealt with here, including some that need no action, and
// false for the rest.
bool SearchWindow::onMessage(uint32_t message, TelvoParam first, TelvoParam second, TelvoParam&) {
    switch (message) {
        case UM_ONLINE:
            setFlag(kSearchLoggedOn, first != 0);
            // Both calls are needed: Start depends on the logon through the first, Authorize and
            // Message through the second.
            updateStates();
            selectionChanged();
            return true;
        case UM_SEARCH_FIRST:  // a search was started
            m_results->clear();
            controls().setEnabled(kAdd, false);
            controls().setEnabled(kAuthorize, false);
            return true;
        case UM_SEARCH_FIRST + 1:  // the search ended
            // Opens the criteria that startSearch() locked. This must come before the focus call,
            // as a disabled field cannot take it.
            updateStates();
            if (QWidget* field = control(kUin))
                field->setFocus();
            return true;
        case UM_SEARCH_FIRST + 2: {  // one result; the text belongs to the message
            const char* text = reinterpret_cast<const char*>(second);
            if (text == nullptr)
                return true;
            const std::string item(text);
            const SearchResult r = parseResult(item);
            // The tree owns the row. A text that cannot be parsed still gets one, with an empty
            // number, but selecting it leaves the buttons off.
            auto* row = new QTreeWidgetItem(m_results);
            row->setData(0, kResultText, QString::fromStdString(item));
            row->setText(0, r.valid ? QString::number(r.uin) : QString());
            row->setText(1, QString::fromStdString(r.nick));
            row->setText(2, QString::fromStdString(r.firstName));
            row->setText(3, QString::fromStdString(r.lastName));
            row->setText(4, QString::fromStdString(r.email));
            row->setText(5, r.open ? dialogText(4120) : dialogText(4121));
            return true;
        }
        case UM_SEARCH_LAST:
            // Marks the search as over, so closeEvent() has none left to close.
            if (m_data != nullptr)
                m_data->searchId = 0;
            return true;
        case UM_USERCHANGED:
        case UM_ENABLE:
        case UM_CONFIG:
        case UM_AUTHREQUIRED:
        case UM_USERSTATUS:
        case UM_SETTEXT:
            return true;
        default:
            return false;
    }
}

void SearchWindow::closeEvent(QCloseEvent* event) {
    // A window can receive more than one close event; the session is told only once.
    if (!m_closed) {
        m_closed = true;
        if (ICQSession* s = session()) {
            ICQSetSearchWindow(s, 0);
            if (m_data != nullptr && m_data->searchId != 0)
                ICQCloseSearch(s, 0);
            // The place is stored here because the handle and the window still exist; after this
            // event the window is deleted.
            ICQStoreWindowPos(s, handle(), "Search/Add");
        }
    }
    event->accept();
}

namespace {

// Callback for ICQOpenSearch. It hands out only the handle, as the window looks after its own
// deletion.
TelvoWindow createSearch(ICQSession*, TelvoWindow, void*) {
    return (new SearchWindow)->handle();
}

}  // namespace

}  // namespace telvo::dialogs

extern "C" int ICQDlgOpenSearch(ICQSession* session) {
    try {
        if (session == nullptr)
            return 0;
        // The name is the same one under which closeEvent() stores the window's place.
        return ICQOpenSearch(session, nullptr, session->mainWindow.load(), "Search/Add",
                             &telvo::dialogs::createSearch, nullptr);
    } catch (...) {
        return 0;
    }
}
