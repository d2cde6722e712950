// The user options page: the flags of one contact, or the default flags new
// contacts get ("usrFlags") when the page sits in the options notebook.
#include <QCoreApplication>
#include <QGridLayout>
#include <QVBoxLayout>

#include "dialogs/options/optionpage.h"
#include "dialogs/widgets.h"
#include "gui/msgwindow.h"
#include "telvo/contacts.h"
#include "telvo/dialogs.h"
#include "telvo/history.h"
#include "telvo/kit.h"
#include "telvo/options.h"
#include "telvo/protocol.h"
#include "telvo/session.h"
#include "telvo/user.h"
#include "telvo/wm.h"

namespace telvo::dialogs {

namespace {

// Ties a check box to one bit of the flag word; load and save both walk this table, so a new row
// is shown, read and stored without further code.
struct FlagBox {
    int id;
    const char* text;
    uint32_t flag;
};

constexpr FlagBox kBoxes[] = {
    {143, QT_TRANSLATE_NOOP("UserFlagsPage", "Waiting for authorization"), UF_WAITAUTH},
    {144, QT_TRANSLATE_NOOP("UserFlagsPage", "Ignore user"), UF_IGNORE},
    {146, QT_TRANSLATE_NOOP("UserFlagsPage", "Enable Helpers"), UF_SCRIPTS},
    {147, QT_TRANSLATE_NOOP("UserFlagsPage", "Auto-Open"), UF_AUTOOPEN},
    {149, QT_TRANSLATE_NOOP("UserFlagsPage", "Don't show away"), UF_NOAWAYSHOW},
    {155, QT_TRANSLATE_NOOP("UserFlagsPage", "Don't send away"), UF_NOAWAYSEND},
    {101, QT_TRANSLATE_NOOP("UserFlagsPage", "Always accept"), UF_ACCEPTFILES},
    {102, QT_TRANSLATE_NOOP("UserFlagsPage", "Always resume"), UF_RESUMEFILES},
};
// The log box is not in kBoxes because its bit depends on the session; see logFlagOf.
constexpr int kLogBox = 145;
constexpr int kEnterSendsBox = 160;

class UserFlagsPage final : public OptionPage {
    Q_DECLARE_TR_FUNCTIONS(UserFlagsPage)

  public:
    explicit UserFlagsPage(QWidget* parent) : OptionPage(parent) {
        // The authorization box stands alone: hidden in the notebook, it leaves no gap.
        auto* options = new QVBoxLayout;
        options->addWidget(makeCheck(kBoxes[0].id, tr(kBoxes[0].text)));
        auto* boxes = new QGridLayout;
        int row = 0;
        for (const FlagBox& box : kBoxes) {
            if (box.id == kBoxes[0].id)
                continue;
            boxes->addWidget(makeCheck(box.id, tr(box.text)), row / 2, row % 2);
            ++row;
        }
        boxes->addWidget(makeCheck(kLogBox, tr("Enable log")), row / 2, row % 2);
        options->addLayout(boxes);
        auto* visibility = new QVBoxLayout;
        visibility->addWidget(makeRadio(140, tr("Normal behavior")));
        visibility->addWidget(makeRadio(141, tr("Always Invisible")));
        visibility->addWidget(makeRadio(142, tr("Always Visible")));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(makeGroup(tr("User options"), options));
        layout->addWidget(makeGroup(tr("Visibility"), visibility));
        // A setting of the message windows, kept with the defaults for new contacts.
        auto* keys = new QVBoxLayout;
        keys->addWidget(
            makeCheck(kEnterSendsBox, tr("Enter sends the message (Shift+Enter for a new line)")));
        m_keys = makeGroup(tr("Message window"), keys);
        layout->addWidget(m_keys);
        layout->addWidget(
            new QLabel(tr("The auto-open feature needs configuration in the global options")));
        layout->addStretch();
    }

  protected:
    bool onMessage(uint32_t message, TelvoParam first, TelvoParam second,
                   TelvoParam& result) override {
        if (message == UM_ONLINE) {
            controls().setEnabled(143, first != 0);
            return true;
        }
        return OptionPage::onMessage(message, first, second, result);
    }
    void load() override {
        ICQSession* s = session();
        ICQUser* user = m_data->user;
        const uint32_t flags =
            user != nullptr ? user->flags.load() : uint32_t(ICQLoadLong(s, "usrFlags", 0));
        for (const FlagBox& box : kBoxes) controls().setChecked(box.id, (flags & box.flag) != 0);
        const uint32_t logFlag = logFlagOf(s);
        controls().setText(
            kLogBox,
            (logFlag == UF_HISTORY ? tr("Enable History") : tr("Enable log")).toStdString());
        controls().setChecked(kLogBox, (flags & logFlag) != 0);
        controls().setEnabled(kLogBox, s != nullptr && ICQQueryLogMode(s) == 0);
        controls().setChecked(141, (flags & UF_INVISIBLE) != 0);
        controls().setChecked(142, (flags & UF_VISIBLE) != 0);
        controls().setChecked(140, (flags & (UF_INVISIBLE | UF_VISIBLE)) == 0);
        // New contacts wait for nobody's authorization: the box is for one user.
        if (QWidget* box = control(143))
            box->setVisible(user != nullptr);
        m_keys->setVisible(user == nullptr);
        controls().setChecked(kEnterSendsBox, ICQLoadLong(s, gui::kEnterSendsKey, 0) != 0);
    }
    void save() override {
        ICQSession* s = session();
        ICQUser* user = m_data->user;
        const uint32_t before = user != nullptr ? user->flags.load() : 0;
        uint32_t flags = before;
        auto apply = [&flags](bool on, uint32_t flag) {
            flags = on ? flags | flag : flags & ~flag;
        };
        for (const FlagBox& box : kBoxes) apply(controls().checked(box.id), box.flag);
        apply(controls().checked(kLogBox), logFlagOf(s));
        apply(controls().checked(141), UF_INVISIBLE);
        apply(controls().checked(142), UF_VISIBLE);
        if (user == nullptr) {
            ICQSaveLong(s, "usrFlags", int32_t(flags));
            ICQSaveLong(s, gui::kEnterSendsKey, controls().checked(kEnterSendsBox) ? 1 : 0);
            return;
        }
        if ((before ^ flags) & UF_WAITAUTH) {
            if (flags & UF_WAITAUTH)
                user->flags.fetch_or(UF_WAITAUTH);
            else
                ICQConfirmUser(s, user);
        }
        const uint32_t kept = UF_CONFIRMED | UF_WAITAUTH;
        ICQSetUserFlags(user, (flags & ~kept) | (user->flags.load() & kept));
    }

  private:
    QGroupBox* m_keys = nullptr;
    // The log box controls UF_HISTORY while the session has SF_PLUGIN_LOADED set, otherwise
    // UF_LOG. load and save both ask here, so the caption and the stored bit agree as long as that
    // session flag does not change in between.
    static uint32_t logFlagOf(ICQSession* s) {
        return s != nullptr && (s->flags.load() & SF_PLUGIN_LOADED) ? UF_HISTORY : UF_LOG;
    }
};

}  // namespace

OptionPage* makeUserFlagsPage(QWidget* parent) {
    return new UserFlagsPage(parent);
}

}  // namespace telvo::dialogs

// Adds this library's own page first, then the skin manager's, whose result is returned.
// Exceptions stop here, since a C caller could not handle them, and are reported as 0.
extern "C" int ICQConfigureDialogManager(ICQSession* session, TelvoWindow notebook) {
    try {
        ICQMntDialog(notebook, ICQ_TAB_MAJOR, &telvo::dialogs::libraryPage, ICQ_MODULE_DIALOGS, 501,
                     4153);
        return ICQSkinManagerOptions(session, notebook);
    } catch (...) {
        return 0;
    }
}
