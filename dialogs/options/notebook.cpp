#include "dialogs/options/notebook.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <dlfcn.h>

#include "dialogs/options/optionpage.h"
#include "dialogs/widgets.h"
#include "gui/dialogkeys.h"
#include "gui/standardbuttons.h"
#include "platform/windowregistry.h"
#include "telvo/dialogs.h"
#include "telvo/kit.h"
#include "telvo/options.h"
#include "telvo/plugin.h"
#include "telvo/session.h"
#include "telvo/windows.h"
#include "telvo/wm.h"

namespace telvo::dialogs {

namespace {

// Size in pixels for the first resize; dataArrived() also converts both numbers to characters for
// ICQRestoreWindowPos.
constexpr int kDefaultWidth = 760;
constexpr int kDefaultHeight = 560;

// Finds a function by its exported name among the libraries loaded globally, or gives null if
// there is none. Nothing checks the signature, so F must match the real function exactly.
template <typename F>
F* lookup(const char* name) {
    return reinterpret_cast<F*>(dlsym(RTLD_DEFAULT, name));
}

// The core's configuration reload is not exported yet; a core that offers
// one under this name is used, else the main window is told to reread.
void reloadConfiguration(ICQSession* session) {
    using Reload = void(ICQSession*);
    if (auto* reload = lookup<Reload>("ICQLoadConfiguration")) {
        reload(session);
        return;
    }
    // The handle is read once, so the test and the post use the same value even if the session's
    // field changes in between. Without a main window nothing is sent.
    if (TelvoWindow main = session->mainWindow.load(); main != 0)
        platform::postMessage(main, UM_CONFIG, reinterpret_cast<TelvoParam>(session),
                              TelvoParam(session->profile));
}

}  // namespace

OptionsNotebook::OptionsNotebook(ICQSession* session) : DialogWindow(nullptr, Qt::Window) {
    m_session = session;
    setAttribute(Qt::WA_DeleteOnClose);
    char nick[20] = {};
    ICQLoadString(session, "NICK", sizeof nick, nick, "");
    QString title = coreText(50, "Telvo Main settings for %s (ICQ# %d)");
    title.replace("%s", QString::fromUtf8(nick)).replace("%d", QString::number(session->uin));
    setWindowTitle(title);
    setFont(gui::settingFont(session, 6255));

    m_tabs = new QListWidget;
    m_tabs->setObjectName("tabs");
    m_tabs->setAccessibleName(QCoreApplication::translate("OptionsNotebook", "Pages"));
    m_tabs->setFixedWidth(170);
    m_tabs->setSpacing(2);
    m_stack = new QStackedWidget;
    m_status = new QLabel;
    m_status->setObjectName("status");
    QFont bold = m_status->font();
    bold.setBold(true);
    m_status->setFont(bold);
    m_status->setContentsMargins(4, 4, 4, 6);

    auto* ok = makeButton(ICQ_OPTIONS_OK, gui::standardButtonText(QDialogButtonBox::Ok));
    auto* cancel =
        makeButton(ICQ_OPTIONS_CANCEL, gui::standardButtonText(QDialogButtonBox::Cancel));
    ok->setDefault(true);
    gui::setCancelButton(cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* right = new QVBoxLayout;
    right->addWidget(m_status);
    right->addWidget(m_stack, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(m_tabs);
    body->addLayout(right, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(body, 1);
    outer->addLayout(buttons);

    connect(m_tabs, &QListWidget::currentRowChanged, this, [this](int row) { showPage(row); });
    connect(ok, &QPushButton::clicked, this, [this] { finish(true); });
    connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
    resize(kDefaultWidth, kDefaultHeight);
}

// The handle must be read before releaseHandle() gives it up. The exchange clears optionsWindow
// only while it still names this notebook, so the entry of another window would survive.
OptionsNotebook::~OptionsNotebook() {
    ICQSession* s = session();
    TelvoWindow self = handle();
    releaseHandle();
    if (s != nullptr) {
        s->optionsWindow.compare_exchange_strong(self, 0);
        s->optionsThread.store(0);
    }
}

void OptionsNotebook::addPage(TelvoWindow page, uint32_t style, const QString& tab,
                              const QString& status) {
    gui::QtWindow* widget = gui::QtWindow::fromHandle(page);
    if (widget == nullptr)
        return;
    m_stack->addWidget(widget);
    m_pages.push_back({page, status});
    const bool major = (style & ICQ_TAB_MAJOR) != 0;
    auto* item = new QListWidgetItem(major ? tab : QString("    ") + tab);
    if (major) {
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    }
    m_tabs->addItem(item);
    // the list is as wide as its widest tab, in any language and at any font
    const int widest = m_tabs->sizeHintForColumn(0) + 2 * m_tabs->frameWidth() +
                       2 * m_tabs->spacing() +
                       m_tabs->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_tabs->setFixedWidth(std::max(m_tabs->width(), widest));
    if (m_pages.size() == 1)
        showPage(0);
}

// Returns a copy, so broadcast() can go on safely through its list even if a handler adds a page
// meanwhile.
std::vector<TelvoWindow> OptionsNotebook::pages() const {
    std::vector<TelvoWindow> list;
    for (const Page& page : m_pages) list.push_back(page.window);
    return list;
}

// An index outside the list gives an empty string. Trimming removes the indent that addPage() puts
// before tabs that are not major.
QString OptionsNotebook::tabText(int index) const {
    QListWidgetItem* item = m_tabs->item(index);
    return item != nullptr ? item->text().trimmed() : QString();
}

// Serves both the list's signal and direct calls. An index outside m_pages is ignored, including
// the -1 that the list reports when no row is current.
void OptionsNotebook::showPage(int index) {
    if (index < 0 || index >= int(m_pages.size()))
        return;
    m_stack->setCurrentIndex(index);
    m_status->setText(m_pages[size_t(index)].status);
    // Setting the row emits currentRowChanged, which calls showPage() again with the same index.
    // This test ends the loop there, as the rows then agree.
    if (m_tabs->currentRow() != index)
        m_tabs->setCurrentRow(index);
    if (isVisible())
        gui::orderTabsVisually(this);
}

void OptionsNotebook::broadcast(uint32_t message, TelvoParam first) {
    for (TelvoWindow page : pages()) platform::sendMessage(page, message, first, 0);
}

// The order of these calls is the order of the tabs, because addPage() only appends. A page that
// is not major has to follow the major tab it belongs under.
void OptionsNotebook::buildPages() {
    ICQSession* s = session();
    const TelvoWindow notebook = handle();
    ICQMntDialog(notebook, ICQ_TAB_MAJOR, &libraryPage, ICQ_MODULE_CORE, 600, 8000);
    ICQConfigureNetwork(s, notebook);
    ICQConfigureTools(s, notebook);
    ICQConfigureSkinManager(s, notebook);
    using Contributor = int(ICQSession*, TelvoWindow);
    // The chat library is optional: its page is left out when the function isn't loaded, whereas
    // the other contributors are called directly.
    if (auto* chat = lookup<Contributor>("ICQConfigureChatSystem"))
        chat(s, notebook);
    ICQConfigureDialogManager(s, notebook);
    ICQPAddConfigPage(s, notebook);
    ICQMntDialog(notebook, ICQ_TAB_MAJOR, &libraryPage, ICQ_MODULE_CORE, 607, 8004);
}

bool OptionsNotebook::onMessage(uint32_t message, TelvoParam, TelvoParam, TelvoParam&) {
    // The core's user and logon notices are not for the pages.
    return message == UM_USERCHANGED || message == UM_ONLINE || message == UM_ENABLE ||
           message == UM_CONFIG;
}

void OptionsNotebook::dataArrived() {
    // The place and the size come back; the opener alone would keep only the place.
    // The first size is given in characters of the notebook's font.
    if (ICQSession* s = session()) {
        const QFontMetrics metrics(font());
        // With characters averaging 8 pixels wide and 16 high, this gives 760 / 8 + 1 = 96 columns
        // and 560 / 16 + 1 = 36 lines. The lower bound of 1 prevents a division by zero.
        const int columns = kDefaultWidth / std::max(1, metrics.averageCharWidth()) + 1;
        const int lines = kDefaultHeight / std::max(1, metrics.height()) + 1;
        ICQRestoreWindowPos(s, handle(), "Config", columns, lines);
    }
    // Passes the pointer to the notebook's own data block.
    broadcast(UM_SETDATA, reinterpret_cast<TelvoParam>(m_data));
}

// The flag is set before the broadcast, so the pages are told once even if a handler or a second
// click comes back here. It also keeps closeEvent() from sending a discard after a save.
void OptionsNotebook::finish(bool save) {
    if (!m_finished) {
        m_finished = true;
        broadcast(save ? UM_PAGESAVE : UM_PAGEDISCARD, 0);
    }
    close();
}

void OptionsNotebook::closeEvent(QCloseEvent* event) {
    // A repeated close event is accepted without storing the position or rereading the
    // configuration again.
    if (m_closedOnce) {
        event->accept();
        return;
    }
    m_closedOnce = true;
    // Closed by its frame: nothing the user typed is kept.
    if (!m_finished) {
        m_finished = true;
        broadcast(UM_PAGEDISCARD, 0);
    }
    ICQSession* s = session();
    if (s != nullptr) {
        ICQStoreWindowPos(s, handle(), "Config");
        ICQSaveLong(s, "Configure", 2);
        // Comes after the pages have saved, so the reload sees their new values. It runs after a
        // discard too.
        reloadConfiguration(s);
    }
    event->accept();
}

void OptionsNotebook::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Skips finish(), but the result equals Cancel: closeEvent() finds m_finished unset and
        // sends the discard itself.
        close();
        return;
    }
    DialogWindow::keyPressEvent(event);
}

namespace {

TelvoWindow createNotebook(ICQSession* session, TelvoWindow, void*) {
    auto* notebook = new OptionsNotebook(session);
    // Stored before the pages are built, so a further request to open finds this window and
    // activates it.
    session->optionsWindow.store(notebook->handle());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    notebook->buildPages();
    QApplication::restoreOverrideCursor();
    return notebook->handle();
}

}  // namespace

}  // namespace telvo::dialogs

using namespace telvo::dialogs;

extern "C" {

// Returns 1 if the notebook was opened, is already open or is just being opened by another call.
// Returns 0 without a session or when opening fails.
int ICQOpenConfigDlg(ICQSession* session) {
    try {
        if (session == nullptr)
            return 0;
        if (TelvoWindow open = session->optionsWindow.load(); open != 0) {
            telvo::platform::postMessage(open, UM_ACTIVATE, 0, 0);
            return 1;
        }
        int32_t idle = session->optionsThread.load();
        // Of two callers that both read 0, one succeeds in changing it to 1 and goes on; the other
        // returns as if the notebook were open. This covers the time before optionsWindow is set.
        if (idle > 0 || !session->optionsThread.compare_exchange_strong(idle, 1))
            return 1;  // being opened
        if (ICQOpenWindow(session, nullptr, session->mainWindow.load(), "Config", &createNotebook,
                          nullptr) == 0) {
            // Gives the claim back; otherwise later calls would take the notebook as still being
            // opened.
            session->optionsThread.store(0);
            return 0;
        }
        return 1;
    } catch (...) {
        return 0;
    }
}

// The way for any library to add a page: function makes the window for dialogId as a child of the
// notebook, and stringId names the text for its tab. Returns the page's handle, or 0 if the
// notebook handle is not an OptionsNotebook or no page was made.
TelvoWindow ICQMntDialog(TelvoWindow notebook, uint32_t style, ICQPageFunction function,
                         uint32_t module, int dialogId, int stringId) {
    try {
        auto* book = dynamic_cast<OptionsNotebook*>(telvo::gui::QtWindow::fromHandle(notebook));
        if (book == nullptr || function == nullptr)
            return 0;
        TelvoWindow page = function(notebook, dialogId);
        telvo::gui::QtWindow* widget = telvo::gui::QtWindow::fromHandle(page);
        if (widget == nullptr)
            return 0;
        widget->setProperty("controlId", stringId);
        std::string tab, status;
        // One string carries both the tab text and the status line, and is split here.
        splitTitle(moduleString(module, stringId), tab, status);
        book->addPage(page, style, QString::fromStdString(tab), QString::fromStdString(status));
        return page;
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
