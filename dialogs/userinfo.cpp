#include "dialogs/userinfo.h"

#include <cstdio>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>
#include <dlfcn.h>

#include "dialogs/options/optionpage.h"
#include "dialogs/widgets.h"
#include "gui/dialogkeys.h"
#include "platform/controls.h"
#include "platform/windowregistry.h"
#include "telvo/contacts.h"
#include "telvo/dialogs.h"
#include "telvo/kit.h"
#include "telvo/peer.h"
#include "telvo/plugin.h"
#include "telvo/protocol.h"
#include "telvo/session.h"
#include "telvo/user.h"
#include "telvo/windows.h"
#include "telvo/wm.h"

namespace telvo::dialogs {

namespace {

// Size of the scratch buffer that loadFields and save allocate once per run and reuse for field
// after field.
constexpr size_t kFieldBuffer = 4096;

// Selects the way a field is loaded and saved: text and country go through the dialog helpers,
// while Sex is converted to and from radio buttons here.
enum class Kind { Text, Country, Sex };

// Joins a control id to a database key. group lets a reply reload part of a page: loadFields skips
// fields of other groups unless it is asked for group 0. Control ids are unique within a page
// only; 106 is the city on one page and the phone on another.
struct Field {
    int id;
    const char* key;
    Kind kind;
    int group;
};

struct PageSpec {
    int pageId;
    std::vector<Field> fields;
};

// Holds just the fields kept in the contact's database. Nick, names, primary e-mail and sound are
// absent because fill takes them from the user record. The empty entry must stay last, since
// specOf falls back to it.
const PageSpec kPageSpecs[] = {
    {4154,
     {{106, "City", Kind::Text, 200},
      {107, "State", Kind::Text, 200},
      {101, "Street", Kind::Text, 200},
      {105, "email2", Kind::Text, 200},
      {108, "email3", Kind::Text, 200},
      {104, "Country", Kind::Country, 200}}},
    {4156,
     {{150, "Age", Kind::Text, 220},
      {106, "Phone", Kind::Text, 200},
      {108, "Cellular", Kind::Text, 200},
      {113, "Fax", Kind::Text, 200},
      {120, "Sex", Kind::Sex, 220}}},
    {4157,
     {{105, "CName", Kind::Text, 210},
      {101, "CAddr", Kind::Text, 210},
      {102, "CCity", Kind::Text, 210},
      {103, "CState", Kind::Text, 210},
      {106, "CDepto", Kind::Text, 210},
      {107, "CPos", Kind::Text, 210},
      {108, "CHomepage", Kind::Text, 210}}},
    {4155, {{101, "About", Kind::Text, 230}}},
    {4159, {{102, "Homepage", Kind::Text, 220}, {101, "hpDescr", Kind::Text, 270}}},
    {4158, {}},
};

// An unknown page id gets the last, empty entry, so such a page loads and saves no fields instead
// of failing. The reference stays valid because the table is static.
const PageSpec& specOf(int pageId) {
    for (const PageSpec& spec : kPageSpecs)
        if (spec.pageId == pageId)
            return spec;
    return kPageSpecs[std::size(kPageSpecs) - 1];
}

// The buttons must have consecutive ids from the field's id on, here 120 to 122, because loading
// and saving compute the id as field.id plus the position.
constexpr int kSexButtons = 3;

// One information page; what it shows is in kPageSpecs.
class InfoPage final : public DialogWindow {
    Q_DECLARE_TR_FUNCTIONS(InfoPage)

  public:
    InfoPage(QWidget* parent, int pageId) : DialogWindow(parent), m_pageId(pageId) {
        setProperty("controlId", pageId);
        auto* form = makeForm();
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        switch (pageId) {
            case 4156: {
                form->addRow(tr("ICQ#:"), makeEdit(251, 15, true));
                form->addRow(tr("Nick:"), makeEdit(250, 19));
                form->addRow(tr("First name:"), makeEdit(260, 79));
                form->addRow(tr("Last name:"), makeEdit(261, 79));
                form->addRow(tr("Age:"), makeEdit(150, 5));
                form->addRow(tr("Phone:"), makeEdit(106));
                form->addRow(tr("Cellular:"), makeEdit(108));
                form->addRow(tr("Fax:"), makeEdit(113));
                auto* sex = new QHBoxLayout;
                sex->addWidget(makeRadio(120, tr("Not informed")));
                sex->addWidget(makeRadio(121, tr("Female")));
                sex->addWidget(makeRadio(122, tr("Male")));
                sex->addStretch();
                form->addRow(tr("Sex:"), sex);
                auto* sound = new QHBoxLayout;
                QLineEdit* soundFile = makeEdit(265);
                sound->addWidget(soundFile, 1);
                QPushButton* browse = makeButton(107, tr("Browse"));
                QPushButton* play = makeButton(110, tr("Play"));
                sound->addWidget(browse);
                sound->addWidget(play);
                form->addRow(makeLabelFor(tr("Online sound:"), soundFile), sound);
                form->addRow("", makeLabel({}, 267));
                connect(browse, &QPushButton::clicked, this, [this, browse] {
                    browse->setEnabled(false);
                    QString title =
                        tr("%1's online sound").arg(QString::fromStdString(controls().text(250)));
                    QByteArray t = title.toUtf8();
                    ICQSelectFile(handle(), 265, m_data, nullptr, t.constData());
                    browse->setEnabled(true);
                });
                connect(play, &QPushButton::clicked, this, [this] {
                    using Play = int(ICQSession*, const char*, int);
                    const std::string file = controls().text(265);
                    if (auto* sound = reinterpret_cast<Play*>(dlsym(RTLD_DEFAULT, "TelvoSndSound"));
                        sound && session() && !file.empty())
                        sound(session(), file.c_str(), 0);
                });
                break;
            }
            case 4158:
                form->addRow(tr("Local Address:"), makeEdit(264, 40, true));
                form->addRow(tr("Gateway Address:"), makeEdit(263, 40, true));
                form->addRow("", makeLabel({}, 267));
                break;
            case 4154: {
                form->addRow(tr("Primary e-mail:"), makeEdit(103));
                form->addRow(tr("Secondary e-mail:"), makeEdit(105));
                form->addRow(tr("Old e-mail:"), makeEdit(108));
                form->addRow(tr("Street:"), makeEdit(101));
                form->addRow(tr("City:"), makeEdit(106));
                form->addRow(tr("State:"), makeEdit(107));
                QListWidget* country = makeList(104);
                country->setMaximumHeight(120);
                form->addRow(tr("Country:"), country);
                break;
            }
            case 4157:
                form->addRow(tr("Company:"), makeEdit(105));
                form->addRow(tr("Street:"), makeEdit(101));
                form->addRow(tr("City:"), makeEdit(102));
                form->addRow(tr("State:"), makeEdit(103));
                form->addRow(tr("Department:"), makeEdit(106));
                form->addRow(tr("Position:"), makeEdit(107));
                form->addRow(tr("Web page:"), makeEdit(108));
                break;
            case 4155: {
                auto* about = tagged(new QPlainTextEdit, 101);
                about->setAccessibleName(QCoreApplication::translate("UserInfoWindow", "About"));
                layout->addWidget(about, 1);
                break;
            }
            case 4159:
                form->addRow(tr("URL:"), makeEdit(102));
                form->addRow(tr("Description:"), makeEdit(101));
                break;
            default:
                break;
        }
        if (pageId != 4155)
            layout->addStretch();
    }

  protected:
    bool onMessage(uint32_t message, TelvoParam first, TelvoParam second,
                   TelvoParam& result) override {
        switch (message) {
            // The new record is shown at once, but the database fields stay as they are until a
            // UM_USERINFOREPLY asks for them.
            case UM_USERCHANGED:
                if (m_data != nullptr) {
                    m_data->session = reinterpret_cast<ICQSession*>(first);
                    m_data->user = reinterpret_cast<ICQUser*>(second);
                }
                fill();
                return true;
            case UM_USERINFOREPLY:
                // The upper 16 bits name the group to reload: 200 << 16 reloads group 200, and a
                // second parameter of 0 reloads every field of the page.
                loadFields(int(uint32_t(second) >> 16));
                return true;
            case UM_PAGESAVE:
                save();
                return true;
            case UM_SETTEXT: {
                const int id = int(first);
                // The notebook sends UM_SETTEXT to all its pages, and control ids repeat among
                // them, so each page accepts only the ids listed here and drops the rest.
                const bool accepted = (m_pageId == 4156 && id == 251) ||
                                      (m_pageId == 4158 && (id == 263 || id == 264));
                if (accepted && second != 0)
                    controls().setText(id, reinterpret_cast<const char*>(second));
                return true;
            }
            case kPageCanRefresh: {
                ICQUser* user = m_data != nullptr ? m_data->user : nullptr;
                // The answer is 1 only with a contact, a session, the core's consent and no
                // request already pending for this contact.
                result = user != nullptr && session() != nullptr &&
                                 ICQCanRequestUserInfo(session()) != 0 &&
                                 !(user->flags.load() & UF_INFOPENDING)
                             ? 1
                             : 0;
                return true;
            }
            case kPageRefresh:
                if (m_data != nullptr && m_data->user != nullptr && session() != nullptr)
                    ICQRequestExtendedInfo(session(), handle(), m_data->user->uin.load());
                return true;
            case kPageCopyText: {
                // The control id sits in the lower 16 bits and the buffer size in the upper 16;
                // second points to the sender's buffer, which must hold at least that many bytes.
                // refreshUser packs its request this way.
                const int id = int(first & 0xFFFF);
                const size_t size = size_t(uint32_t(first) >> 16);
                if (second != 0 && size > 0)
                    platform::copyControlText(handle(), id, reinterpret_cast<char*>(second), size);
                return true;
            }
            case kPageLimitFields:
                return true;
            case UM_ONLINE:
            case UM_ENABLE:
            case UM_CONFIG:
            case UM_AUTHREQUIRED:
            case UM_USERSTATUS:
                return true;
            default:
                return false;
        }
    }
    void dataArrived() override { fill(); }

  private:
    ICQUser* user() const { return m_data != nullptr ? m_data->user : nullptr; }

    // Shows what the user record itself holds. It does not touch the fields in kPageSpecs, so it
    // can run on every change of data without reloading them.
    void fill() {
        ICQUser* u = user();
        if (u == nullptr)
            return;
        if (m_pageId == 4154)
            controls().setText(103, ICQQueryUserEmail(u));
        if (m_pageId == 4156) {
            controls().setText(251, std::to_string(u->uin.load()));
            controls().setText(250, ICQQueryUserNick(u));
            controls().setText(260, ICQQueryUserFirstName(u));
            controls().setText(261, ICQQueryUserLastName(u));
            controls().setText(265, ICQQueryUserSound(u));
        }
        // The extra label is filled only when the "ShowMode" setting is nonzero. Eight hex digits
        // and the terminator fit the 16 bytes; a value of 255 appears as 000000ff.
        if ((m_pageId == 4156 || m_pageId == 4158) && session() != nullptr &&
            ICQQueryReserved(session(), "ShowMode") != 0) {
            char value[16];
            std::snprintf(value, sizeof value, "%08x",
                          m_pageId == 4156 ? uint32_t(u->mode.load()) : u->onlineValue.load());
            controls().setText(267, value);
        }
    }

    void loadFields(int group) {
        if (m_data == nullptr || user() == nullptr)
            return;
        std::vector<char> buffer(kFieldBuffer);
        for (const Field& field : specOf(m_pageId).fields) {
            // On page 4156, group 200 reloads the three phone fields and leaves age and sex, which
            // are in group 220, with what the user may have typed.
            if (group != 0 && field.group != group)
                continue;
            switch (field.kind) {
                case Kind::Text:
                    ICQDlgLoadUserDB(m_data, handle(), field.id, field.key, int(buffer.size()),
                                     buffer.data());
                    break;
                case Kind::Country:
                    ICQDlgLoadUserCountry(m_data, handle(), field.id, field.key);
                    break;
                case Kind::Sex: {
                    ICQLoadUserDB(session(), user(), field.key, int(buffer.size()), buffer.data());
                    const long v = std::strtol(buffer.data(), nullptr, 10);
                    // The double remainder maps every stored number to 0, 1 or 2, negative ones
                    // included: -1 gives -1, then 2, so button 122; 3 gives button 120. Text that
                    // is no number counts as 0.
                    controls().setChecked(
                        field.id + int(((v % kSexButtons) + kSexButtons) % kSexButtons), true);
                    break;
                }
            }
        }
    }

    // Writes the page's fields of all groups, changed or not. Without a contact it does nothing.
    void save() {
        if (m_data == nullptr || user() == nullptr)
            return;
        // Must come before the fields: it may replace m_data->user, and the calls below have to
        // work with the current record.
        if (m_pageId == 4156)
            refreshUser();
        std::vector<char> buffer(kFieldBuffer);
        for (const Field& field : specOf(m_pageId).fields) {
            switch (field.kind) {
                case Kind::Text:
                    ICQDlgSaveUserDB(m_data, handle(), field.id, field.key, int(buffer.size()),
                                     buffer.data());
                    break;
                case Kind::Country:
                    ICQDlgSaveUserCountry(m_data, handle(), field.id, field.key);
                    break;
                case Kind::Sex: {
                    // If no button is checked, 3 is stored, which loadFields turns back into
                    // position 0.
                    int position = kSexButtons;
                    for (int i = 0; i < kSexButtons; ++i)
                        if (controls().checked(field.id + i)) {
                            position = i;
                            break;
                        }
                    ICQSaveUserDB(session(), user(), field.key, std::to_string(position).c_str());
                    break;
                }
            }
        }
    }

    // The names, nick and sound live in the user record: a new record carries them.
    void refreshUser() {
        // The buffer is one byte longer than the limit to leave room for the terminator, and it is
        // zero-filled, so an empty control gives an empty string. Nick and names use the same
        // limits as their edit fields above.
        auto cutText = [this](int id, size_t bytes) {
            std::vector<char> value(bytes + 1);
            platform::copyControlText(handle(), id, value.data(), value.size());
            return std::string(value.data());
        };
        const std::string nick = cutText(250, 19), first = cutText(260, 79),
                          last = cutText(261, 79), sound = cutText(265, 255);
        char email[256] = {};
        // The primary e-mail is edited on page 4154, so its present text is asked from there,
        // saved or not. If this page does not sit in a UserInfoWindow, or that page is not found,
        // email stays empty.
        if (auto* notebook = dynamic_cast<UserInfoWindow*>(window()))
            if (TelvoWindow address = notebook->page(4154))
                platform::sendMessage(address, kPageCopyText,
                                      TelvoParam(103 | (int(sizeof email) << 16)),
                                      reinterpret_cast<TelvoParam>(email));
        ICQUser* fresh =
            ICQRefreshUser(user(), nick.c_str(), email, first.c_str(), last.c_str(), sound.c_str());
        // On a null result the block keeps its old record.
        if (fresh != nullptr)
            m_data->user = fresh;
    }

    int m_pageId;
};

constexpr int kClose = 108, kRefresh = 105, kSave = 125, kDelete = 121, kMessage = 113, kUrl = 122,
              kChat = 124, kFile = 133;

}  // namespace

UserInfoWindow::UserInfoWindow() : DialogWindow(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("User Information"));
    m_tabs = new QTabWidget;
    for (int id : {4156, 4158, 4154, 4157, 4155, 4159}) {
        std::string tab, status;
        splitTitle(dialogText(id).toStdString(), tab, status);
        QString label = QString::fromStdString(tab);
        if (!status.empty() && id != 4156 && id != 4158)
            label += " " + QString::fromStdString(status);
        else if (!status.empty())
            label += " " + QString::fromStdString(status).section(' ', -1);
        addPage(new InfoPage(this, id), label);
    }
    OptionPage* flags = makeUserFlagsPage(this);
    flags->setProperty("controlId", 4151);
    addPage(flags, tr("Options"));

    // Page controls share these ids, so the buttons are kept by pointer.
    auto* buttons = new QVBoxLayout;
    m_buttons[kClose] = makeButton(kClose, dialogText(4130));
    buttons->addWidget(m_buttons[kClose]);
    buttons->addStretch();
    const std::pair<int, int> rest[] = {{kRefresh, 4131}, {kSave, 4132}, {kDelete, 4133},
                                        {kMessage, 4134}, {kUrl, 4135},  {kChat, 4136},
                                        {kFile, 4137}};
    for (auto [id, textId] : rest) {
        m_buttons[id] = makeButton(id, dialogText(textId));
        buttons->addWidget(m_buttons[id]);
    }
    m_buttons[kSave]->setDefault(true);
    gui::setCancelButton(m_buttons[kClose]);
    auto click = [this](int id, auto action) {
        connect(m_buttons[id], &QPushButton::clicked, this, action);
    };
    click(kClose, [this] { close(); });
    click(kRefresh, [this] {
        if (auto* top = static_cast<gui::QtWindow*>(m_tabs->currentWidget()))
            platform::sendMessage(top->handle(), kPageRefresh, 0, 0);
        enableButton(kRefresh, false);
    });
    click(kSave, [this] { broadcast(UM_PAGESAVE, 0, 0); });
    click(kDelete, [this] {
        if (m_data != nullptr && m_data->user != nullptr)
            ICQDeleteUser(m_data->user);
    });
    auto compose = [this](int type) {
        if (m_data != nullptr && m_data->user != nullptr && session() != nullptr)
            ICQEditMsg(session(), m_data->user->uin.load(), type);
    };
    click(kMessage, [compose] { compose(0xFF01); });
    click(kUrl, [compose] { compose(0xFF04); });
    click(kChat, [compose] { compose(0xFF02); });
    click(kFile, [compose] { compose(0xFF03); });
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        if (m_buttons[kMessage]->isEnabled())
            updateRefresh();
        else
            enableButton(kRefresh, false);
    });

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    // every tab shown whole, in any language and at any font: the window widens instead
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setElideMode(Qt::ElideNone);
    resize(760, 470);
    for (auto [id, textId] : rest) enableButton(id, false);
    for (int id : {kDelete, kClose, kSave, kRefresh}) enableButton(id, true);
    broadcast(kPageLimitFields, 0, 0);
}

// Called here, while the members of this class still exist, and not left to the base class
// destructor.
UserInfoWindow::~UserInfoWindow() {
    releaseHandle();
}

// Keeps the tab and the handle list in step, since broadcast and page see only pages in m_pages.
// The page must be a gui::QtWindow; the cast does not check it.
void UserInfoWindow::addPage(QWidget* page, const QString& tab) {
    m_tabs->addTab(page, tab);
    m_pages.push_back(static_cast<gui::QtWindow*>(page)->handle());
}

void UserInfoWindow::enableButton(int id, bool on) {
    // find rather than the index operator: indexing with an unknown id would insert a null button.
    if (auto it = m_buttons.find(id); it != m_buttons.end())
        it->second->setEnabled(on);
}

QPushButton* UserInfoWindow::button(int id) const {
    auto it = m_buttons.find(id);
    return it != m_buttons.end() ? it->second : nullptr;
}

// Handles are resolved anew on each call, so one whose window no longer resolves is passed over.
// The result is 0 when no page carries the id.
TelvoWindow UserInfoWindow::page(int pageId) const {
    for (TelvoWindow p : m_pages)
        if (gui::QtWindow* w = gui::QtWindow::fromHandle(p);
            w && w->property("controlId").toInt() == pageId)
            return p;
    return 0;
}

void UserInfoWindow::broadcast(uint32_t message, TelvoParam first, TelvoParam second) {
    for (TelvoWindow p : m_pages) platform::sendMessage(p, message, first, second);
}

// Each page decides for itself whether it can be refreshed, so this has to run after a change of
// tab, contact or data.
void UserInfoWindow::updateRefresh() {
    gui::QtWindow* top = static_cast<gui::QtWindow*>(m_tabs->currentWidget());
    enableButton(kRefresh, top != nullptr &&
                               platform::sendMessage(top->handle(), kPageCanRefresh, 0, 0) != 0);
}

void UserInfoWindow::applyUser() {
    ICQUser* user = m_data != nullptr ? m_data->user : nullptr;
    if (user == nullptr) {
        for (int id : {kChat, kFile, kSave, kRefresh, kMessage, kDelete, kUrl})
            enableButton(id, false);
        return;
    }
    QString title = dialogText(4152);
    title.replace("%s", QString::fromUtf8(ICQQueryUserNick(user)))
        .replace("%d", QString::number(user->uin.load()));
    setWindowTitle(title);
    const bool reachable = session() != nullptr && ICQCanConnect(session(), user) != 0;
    enableButton(kChat, reachable);
    enableButton(kFile, reachable);
    for (int id : {kSave, kMessage, kDelete, kUrl}) enableButton(id, true);
}

void UserInfoWindow::dataArrived() {
    setFont(gui::settingFont(session(), 6255));
    applyUser();
    // Pages must have the block before the load request below, because loadFields returns at once
    // without one.
    broadcast(UM_SETDATA, reinterpret_cast<TelvoParam>(m_data), 0);
    // The full load, with group 0, runs for the first block only; later blocks refresh the
    // record's values and leave the database fields, and any edits in them, alone.
    if (m_firstLoad) {
        m_firstLoad = false;
        broadcast(UM_USERINFOREPLY, TelvoParam(m_data->uin), 0);
    }
    updateRefresh();
}

bool UserInfoWindow::onMessage(uint32_t message, TelvoParam first, TelvoParam second, TelvoParam&) {
    switch (message) {
        case UM_USERCHANGED:
            // The window's own block is updated first, since applyUser and the Chat and File
            // checks read the contact from it. Before any block has arrived the message is
            // swallowed.
            if (m_data != nullptr) {
                m_data->user = reinterpret_cast<ICQUser*>(second);
                applyUser();
                broadcast(message, first, second);
                updateRefresh();
            }
            return true;
        case UM_ONLINE: {
            const bool on = first != 0;
            enableButton(kRefresh, on);
            enableButton(kMessage, on);
            enableButton(kUrl, on);
            ICQUser* user = m_data != nullptr ? m_data->user : nullptr;
            // Being online is not enough for Chat: the contact must also be one the core can
            // connect to.
            enableButton(kChat, on && user && session() && ICQCanConnect(session(), user) != 0);
            broadcast(message, first, second);
            return true;
        }
        case 5358:
        case UM_USERINFOREPLY:
        case UM_SETTEXT:
            broadcast(message, first, second);
            return true;
        case UM_USERINFOREPLY2:
            // A second parameter of 0 switches Refresh off; otherwise the page in front is asked
            // again.
            if (second != 0)
                updateRefresh();
            else
                enableButton(kRefresh, false);
            return true;
        case UM_ACTIVATE:
            // Plugin pages are requested once per window, and only when contact and session are
            // known; if they are missing, the next activation tries again. The mark is set before
            // the call, so an activation arriving during it does not ask twice.
            if (!m_pluginPages && m_data != nullptr && m_data->user != nullptr &&
                session() != nullptr) {
                m_pluginPages = true;
                ICQPAddUserPage(session(), m_data->user, handle());
            }
            show();
            raise();
            activateWindow();
            return true;
        case UM_ENABLE:
        case UM_CONFIG:
        case UM_AUTHREQUIRED:
        case UM_USERSTATUS:
            return true;
        default:
            return false;
    }
}

void UserInfoWindow::closeEvent(QCloseEvent* event) {
    // The place is stored while the window still exists; once closed, it is deleted.
    storePlaceOnce("UserInfo");
    event->accept();
}

namespace {

// Passed to ICQOpenWindow as the creation function. The arguments are unused because the window
// gets its contact through its data block, and the new window belongs to nobody but itself.
TelvoWindow createUserInfo(ICQSession*, TelvoWindow, void*) {
    return (new UserInfoWindow)->handle();
}

// The user options page alone, with its own Save and Close.
class UserFlagsWindow final : public DialogWindow {
    Q_DECLARE_TR_FUNCTIONS(UserFlagsWindow)

  public:
    UserFlagsWindow() : DialogWindow(nullptr, Qt::Window) {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(tr("User options"));
        m_page = makeUserFlagsPage(this);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        QPushButton* save = makeButton(kSave, dialogText(4132));
        QPushButton* closeButton = makeButton(kClose, dialogText(4130));
        buttons->addWidget(save);
        buttons->addWidget(closeButton);
        save->setDefault(true);
        gui::setCancelButton(closeButton);
        connect(save, &QPushButton::clicked, this, [this] {
            platform::sendMessage(m_page->handle(), UM_PAGESAVE, 0, 0);
            close();
        });
        connect(closeButton, &QPushButton::clicked, this, [this] { close(); });
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_page, 1);
        layout->addLayout(buttons);
    }
    ~UserFlagsWindow() override { releaseHandle(); }
    TelvoWindow page() const { return m_page->handle(); }

  protected:
    bool onMessage(uint32_t message, TelvoParam first, TelvoParam second, TelvoParam&) override {
        // The page needs to hear of the connection state for its authorization box. The messages
        // listed below are accepted without any action.
        if (message == UM_ONLINE) {
            platform::sendMessage(m_page->handle(), message, first, second);
            return true;
        }
        return message == UM_USERCHANGED || message == UM_ENABLE || message == UM_CONFIG ||
               message == UM_AUTHREQUIRED || message == UM_USERSTATUS || message == UM_SETTEXT;
    }
    void dataArrived() override {
        if (m_data != nullptr && m_data->user != nullptr)
            setWindowTitle(QString("%1 (ICQ# %2)")
                               .arg(QString::fromUtf8(ICQQueryUserNick(m_data->user)))
                               .arg(m_data->user->uin.load()));
        // The page gets the block even without a contact; only the title depends on one.
        platform::sendMessage(m_page->handle(), UM_SETDATA, reinterpret_cast<TelvoParam>(m_data),
                              0);
    }
    void closeEvent(QCloseEvent* event) override {
        storePlaceOnce("UserFlags");
        event->accept();
    }

  private:
    OptionPage* m_page = nullptr;
};

TelvoWindow createUserFlags(ICQSession*, TelvoWindow, void*) {
    return (new UserFlagsWindow)->handle();
}

}  // namespace

}  // namespace telvo::dialogs

extern "C" {

int ICQDlgOpenUserInfo(ICQSession* session, ICQUser* user, TelvoWindow owner) {
    // Exceptions must not pass into C callers, so a failure while the window is built comes back
    // as 0, the same answer as for a null session.
    try {
        if (session == nullptr)
            return 0;
        return ICQOpenWindow(session, user, owner, "UserInfo", &telvo::dialogs::createUserInfo,
                             nullptr);
    } catch (...) {
        return 0;
    }
}

int ICQDlgOpenUserFlags(ICQSession* session, ICQUser* user, TelvoWindow owner) {
    try {
        if (session == nullptr)
            return 0;
        // The name "UserFlags" differs from "UserInfo" above and matches the one closeEvent stores
        // this window's place under.
        return ICQOpenWindow(session, user, owner, "UserFlags", &telvo::dialogs::createUserFlags,
                             nullptr);
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
