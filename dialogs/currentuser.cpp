// The own details and logon options, and the window that shows a peer's away
// message or refusal.
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "dialogs/widgets.h"
#include "dialogs/windows.h"
#include "gui/dialogkeys.h"
#include "gui/standardbuttons.h"
#include "telvo/contacts.h"
#include "telvo/dialogs.h"
#include "telvo/kit.h"
#include "telvo/session.h"
#include "telvo/user.h"
#include "telvo/windows.h"
#include "telvo/wm.h"

namespace telvo::dialogs {

namespace {

// These ids tie the controls together: the constructor gives each control its number, and fill,
// saveDetails and onMessage reach it by the same number through controls().
constexpr int kUin = 251, kNick = 250, kEmail = 252, kFirst = 260, kLast = 261, kMonth = 101,
              kDay = 102, kSavePassword = 127, kAuthorize = 111, kWebAware = 103, kRefresh = 105,
              kSave = 125, kClose = 108;

// Shortens UTF-8 text to at most bytes bytes without splitting a character.
std::string cut(const std::string& text, size_t bytes) {
    // If the first byte left out is a continuation byte (10xxxxxx), the cut falls inside a
    // character, so n moves back to where that character starts. With 18 ASCII letters and a
    // two-byte letter, a limit of 19 lands on the second byte of that letter and n becomes 18.
    // Text that already fits has n equal to its size and skips the loop.
    size_t n = std::min(text.size(), bytes);
    while (n > 0 && n < text.size() && (uint8_t(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

}  // namespace

CurrentUserWindow::CurrentUserWindow() : DialogWindow(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    auto* form = makeForm();
    form->addRow(tr("ICQ#:"), makeEdit(kUin, 15, true));
    form->addRow(tr("Nick:"), makeEdit(kNick, 19));
    form->addRow(tr("E-Mail:"), makeEdit(kEmail, 255));
    form->addRow(tr("First name:"), makeEdit(kFirst, 79));
    form->addRow(tr("Last name:"), makeEdit(kLast, 79));
    auto* birthday = new QHBoxLayout;
    QListWidget* month = widenToItems(makeList(kMonth));
    QListWidget* day = makeList(kDay);
    month->setAccessibleName(QCoreApplication::translate("CurrentUserWindow", "Birthday month"));
    day->setAccessibleName(QCoreApplication::translate("CurrentUserWindow", "Birthday day"));
    month->setFixedHeight(90);
    day->setFixedHeight(90);
    day->setMaximumWidth(70);
    birthday->addWidget(month);
    birthday->addWidget(day);
    form->addRow(tr("Birthday:"), birthday);
    auto* options = new QVBoxLayout;
    options->addWidget(makeCheck(kSavePassword, tr("Save password")));
    options->addWidget(makeCheck(kAuthorize, tr("Authorize")));
    options->addWidget(makeCheck(kWebAware, tr("Enable Web-Aware")));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* refresh = makeButton(kRefresh, tr("Refresh"));
    QPushButton* save = makeButton(kSave, gui::standardButtonText(QDialogButtonBox::Save));
    QPushButton* closeButton = makeButton(kClose, gui::standardButtonText(QDialogButtonBox::Close));
    buttons->addWidget(refresh);
    buttons->addWidget(save);
    buttons->addWidget(closeButton);
    connect(save, &QPushButton::clicked, this, [this] { saveDetails(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { close(); });
    refresh->setEnabled(false);
    save->setDefault(true);
    gui::setCancelButton(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(makeGroup(tr("Options"), options));
    layout->addLayout(buttons);
    resize(460, 430);
}

// The handle is released here as well as in the base destructor, because by the time the base
// runs, this class's onMessage can no longer be reached.
CurrentUserWindow::~CurrentUserWindow() {
    releaseHandle();
}

// Loads every field from the session's stored values. It runs on arrival of the data block and
// again on UM_USERCHANGED and UM_INFOSAVED, so it must give the same result when repeated. Without
// a session the controls stay as they are.
void CurrentUserWindow::fill() {
    ICQSession* s = session();
    if (s == nullptr)
        return;
    // The lists are emptied first because fill runs more than once; otherwise the days and months
    // would be added again each time.
    controls().deleteAllItems(kDay);
    for (int d = 1; d <= 31; ++d) controls().insertItem(kDay, std::to_string(d), d, false);
    controls().deleteAllItems(kMonth);
    // The month names are strings 4100 to 4111 of this library, and the item numbers run from 1 to
    // 12: m = 0 takes string 4100 and number 1.
    for (int m = 0; m < 12; ++m)
        controls().insertItem(kMonth, dialogText(4100 + m).toStdString(), m + 1, false);
    // Stored days and months count from 1 and list rows from 0, so a stored 15 selects row 14. A
    // missing value reads as 0 and gives -1, which is no row's index. saveDetails adds the 1 back.
    controls().selectItem(kDay, ICQLoadLong(s, "BDAY", 0) - 1);
    controls().selectItem(kMonth, ICQLoadLong(s, "BMONTH", 0) - 1);
    controls().setText(kUin, std::to_string(s->uin));
    char nick[40];
    ICQLoadString(s, "NICK", sizeof nick, nick, "");
    controls().setText(kNick, nick);
    setWindowTitle(dialogText(503)
                       .replace("%s", QString::fromUtf8(nick))
                       .replace("%d", QString::number(s->uin)));
    // Big enough for the longest value saveDetails writes, 255 bytes and the terminating zero. The
    // three fields share the buffer in turn, so each is handed to its control before the next one
    // is loaded.
    char text[256];
    const std::pair<int, const char*> fields[] = {
        {kEmail, "E-MAIL"}, {kFirst, "FIRST_NAME"}, {kLast, "LAST_NAME"}};
    for (auto [id, key] : fields) {
        ICQLoadString(s, key, sizeof text, text, "");
        controls().setText(id, text);
    }
    // It can only be switched off here: a password is stored at logon.
    const bool remembered = ICQLoadLong(s, "REMEMBERPW", 0) != 0;
    controls().setChecked(kSavePassword, remembered);
    controls().setEnabled(kSavePassword, remembered);
    // With nothing stored, Authorize starts ticked and Web-Aware unticked.
    controls().setChecked(kAuthorize, ICQLoadLong(s, "AUTHORIZE", 1) != 0);
    controls().setChecked(kWebAware, ICQLoadLong(s, "WEBPRES", 0) != 0);
    // Undoes the switch-off at the start of saveDetails, once the stored values are back on
    // screen.
    controls().setEnabled(kSave, true);
}

// Writes the controls back to the session under the keys that fill reads. The web, password and
// birthday settings are saved one by one, while the names, e-mail and Authorize go together
// through ICQSaveUserInfo.
void CurrentUserWindow::saveDetails() {
    ICQSession* s = session();
    if (s == nullptr)
        return;
    // Save stays off until fill runs again, for example on UM_INFOSAVED, so a second click cannot
    // start another save in the meantime.
    controls().setEnabled(kSave, false);
    // The texts are cut to bytes, since a limit counted in characters would let accented or
    // Cyrillic letters take more room than the stored value has.
    const std::string nick = cut(controls().text(kNick), 19),
                      email = cut(controls().text(kEmail), 255),
                      first = cut(controls().text(kFirst), 79),
                      last = cut(controls().text(kLast), 79);
    ICQSaveLong(s, "WEBPRES", controls().checked(kWebAware) ? 1 : 0);
    // The box is enabled only while a password is remembered, so REMEMBERPW is cleared once, when
    // the user unticks it. Disabling the box then keeps the user from ticking it again, and a box
    // left ticked writes nothing.
    if (!controls().checked(kSavePassword) && controls().enabled(kSavePassword)) {
        controls().setEnabled(kSavePassword, false);
        ICQSaveLong(s, "REMEMBERPW", 0);
    }
    ICQSaveLong(s, "BDAY", controls().selectedItem(kDay) + 1);
    ICQSaveLong(s, "BMONTH", controls().selectedItem(kMonth) + 1);
    ICQSaveUserInfo(s, nick.c_str(), first.c_str(), last.c_str(), email.c_str(),
                    controls().checked(kAuthorize) ? 1 : 0);
}

// Returning false hands the message to DialogWindow::receive, which still has to see
// UM_SETSESSION, UM_SETDATA, UM_ACTIVATE and TELVO_WM_CLOSE. Claiming one of those here would cut
// the window off from its session or its data.
bool CurrentUserWindow::onMessage(uint32_t message, TelvoParam first, TelvoParam, TelvoParam&) {
    switch (message) {
        case UM_USERCHANGED:
        case UM_INFOSAVED:
            fill();
            return true;
        case UM_ONLINE:
            controls().setEnabled(kRefresh, first != 0);
            return true;
        case UM_SETTEXT:
        case UM_ENABLE:
        case UM_CONFIG:
        case UM_AUTHREQUIRED:
        case UM_USERSTATUS:
            return true;
        default:
            return false;
    }
}

// Called by the base class after it has stored the block, so session() can already answer from it
// when fill asks.
void CurrentUserWindow::dataArrived() {
    fill();
}

void CurrentUserWindow::closeEvent(QCloseEvent* event) {
    storePlaceOnce("CurrentUser");
    event->accept();
}

QString awayTitle(int code, const QString& nick) {
    const char* fallback = "";
    switch (code) {
        case 1:
            fallback = "Request refused by %s";
            break;
        case 4:
            fallback = "%s is away";
            break;
        case 9:
            fallback = "%s is busy";
            break;
        case 10:
            fallback = "%s is in DND mode";
            break;
        case 14:
            fallback = "%s is not available";
            break;
        default:
            break;
    }
    QString title = coreText(6100 + code, fallback);
    if (!title.isEmpty())
        return title.replace("%s", nick);
    if ((code & 0xF) == 0)
        return {};
    return QCoreApplication::translate("AwayWindow", "User is unavailable (%1)")
        .arg(QString::asprintf("%04x", unsigned(code)));
}

AwayWindow::AwayWindow(ICQSession* session, ICQUser* user, int code, const std::string& text)
    : DialogWindow(nullptr, Qt::Window),
      m_user(user),
      m_session(session),
      m_uin(user != nullptr ? user->uin.load() : 0) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("User is Currently not available"));
    auto* form = makeForm();
    form->addRow(tr("ICQ#:"), makeEdit(251, 15, true));
    form->addRow(tr("Nick:"), makeEdit(250, 19, true));
    auto* message = tagged(new QPlainTextEdit, 255);
    message->setReadOnly(true);
    message->setAccessibleName(QCoreApplication::translate("AwayWindow", "Message"));
    m_text = message;
    auto* buttons = new QHBoxLayout;
    QCheckBox* hide = makeCheck(125, tr("Don't show for this user"));
    buttons->addWidget(hide);
    buttons->addStretch();
    QPushButton* ok = makeButton(113, gui::standardButtonText(QDialogButtonBox::Ok));
    QPushButton* cancel = makeButton(110, gui::standardButtonText(QDialogButtonBox::Cancel));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    ok->setDefault(true);
    gui::setCancelButton(cancel);
    connect(ok, &QPushButton::clicked, this, [this, hide] {
        if (m_user != nullptr) {
            ICQSetUserFlags(m_user, hide->isChecked() ? m_user->flags.load() | UF_NOAWAYSHOW
                                                      : m_user->flags.load() & ~UF_NOAWAYSHOW);
            ICQSaveContactList(m_user->session);
        }
        close();
    });
    connect(cancel, &QPushButton::clicked, this, [this] { close(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(message, 1);
    layout->addLayout(buttons);
    resize(420, 280);

    if (user != nullptr) {
        controls().setText(251, std::to_string(user->uin.load()));
        controls().setText(250, ICQQueryUserNick(user));
    }
    showText(code, text);
}

// Looks through the application's top-level windows for an open away window of this peer. The
// session has to match too, as the same number may be known in more than one session. Number 0
// means no peer, so such windows are never shared.
AwayWindow* AwayWindow::find(ICQSession* session, uint32_t uin) {
    if (uin == 0)
        return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* away = dynamic_cast<AwayWindow*>(widget);
        // A closed window stays in the list until Qt deletes it later, so m_closed keeps new text
        // from going into a window that is about to vanish.
        if (away != nullptr && !away->m_closed && away->m_session == session && away->m_uin == uin)
            return away;
    }
    return nullptr;
}

// Used for a new window and for one that is already open, whose earlier text is replaced, not
// added to. When awayTitle returns an empty string, the current title stays.
void AwayWindow::showText(int code, const std::string& text) {
    const QString nick = QString::fromUtf8(m_user != nullptr ? ICQQueryUserNick(m_user) : "");
    if (const QString title = awayTitle(code, nick); !title.isEmpty())
        setWindowTitle(title);
    m_text->setPlainText(QString::fromStdString(text));
}

AwayWindow::~AwayWindow() {
    releaseHandle();
}

bool AwayWindow::onMessage(uint32_t message, TelvoParam, TelvoParam, TelvoParam&) {
    // The core's notices would overwrite what the window was opened with.
    return message == UM_USERCHANGED || message == UM_SETTEXT || message == UM_ENABLE ||
           message == UM_CONFIG || message == UM_AUTHREQUIRED || message == UM_USERSTATUS ||
           message == UM_ONLINE;
}

void AwayWindow::closeEvent(QCloseEvent* event) {
    m_closed = true;  // deleted later: a new text opens a new window
    storePlaceOnce("AwayMsg");
    event->accept();
}

namespace {

// Carries the request to createAway. It holds the peer's number instead of a pointer to the
// record, which createAway looks up afresh; 0 stands for no user.
struct AwayParameters {
    uint32_t uin;
    int code;
    std::string text;
};

// The session argument is not needed, because the window learns its session from UM_SETSESSION or
// UM_SETDATA. The window deletes itself on closing.
TelvoWindow createCurrentUser(ICQSession*, TelvoWindow, void*) {
    return (new CurrentUserWindow)->handle();
}

TelvoWindow createAway(ICQSession* session, TelvoWindow, void* argument) {
    std::unique_ptr<AwayParameters> parameters(static_cast<AwayParameters*>(argument));
    // the record may be gone by now; the window copes with none
    ICQUser* user = parameters->uin != 0 ? ICQQueryUser(session, parameters->uin) : nullptr;
    // A second message from the same peer replaces the text of the open window and brings it to
    // the front, so windows do not pile up.
    if (AwayWindow* open = AwayWindow::find(session, parameters->uin)) {
        open->showText(parameters->code, parameters->text);
        open->raise();
        return 0;  // no second window
    }
    return (new AwayWindow(session, user, parameters->code, parameters->text))->handle();
}

}  // namespace

}  // namespace telvo::dialogs

extern "C" {

// Returns 0 without a session or on failure. Exceptions are stopped here because the function is
// called through a C interface, which they must not cross.
int ICQDlgOpenCurrentUser(ICQSession* session, TelvoWindow owner) {
    try {
        if (session == nullptr)
            return 0;
        return ICQOpenWindow(session, nullptr, owner, "CurrentUser",
                             &telvo::dialogs::createCurrentUser, nullptr);
    } catch (...) {
        return 0;
    }
}

// A null user is allowed and becomes number 0, and a null text becomes an empty one. Only a
// session is required.
int ICQAwayMsg(ICQSession* session, ICQUser* user, TelvoWindow owner, int code, const char* text) {
    try {
        if (session == nullptr)
            return 0;
        // The window gets its own copy: the caller's text may be gone when it opens.
        auto* parameters = new telvo::dialogs::AwayParameters{
            user != nullptr ? user->uin.load() : 0, code, text != nullptr ? text : ""};
        if (ICQOpenWindow(session, user, owner, "AwayMsg", &telvo::dialogs::createAway,
                          parameters) == 0) {
            delete parameters;
            return 0;
        }
        return 1;
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
