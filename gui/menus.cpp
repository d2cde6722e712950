// The main window's menus: items and masks, the commands behind them, the user
// helpers of "HELPERS.DAT" and the command files of the scripts folder.
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QMessageBox>
#include <QPointer>
#include <QTextStream>

#include "gui/artwork.h"
#include "gui/codepagechoice.h"
#include "gui/contactlist.h"
#include "gui/coreapi.h"
#include "gui/historywindow.h"
#include "gui/keyboardhelp.h"
#include "gui/mainwindow.h"
#include "gui/popupmenu.h"
#include "gui/texts.h"
#include "telvo/gui.h"
#include "telvo/user.h"

namespace telvo::gui {

namespace {
constexpr int kMaxHelpers = 128;
constexpr int kMaxCommandFiles = 128;
constexpr int kMaxHelperLine = 254;
constexpr uint16_t kHelperBase = 0xF100;
constexpr uint16_t kCommandFileBase = 0xF200;
constexpr uint16_t kHistoryCommand = 1150;   // opens the history window
constexpr uint16_t kKeyboardCommand = 1151;  // lists the keys

// One fixed row of a popup menu. The mask uses the same bits that contextClick collects for the
// clicked contact, so a new condition needs a bit here and a matching test there.
struct MenuRow {
    int menu;
    uint16_t id;
    const char* text;
    uint16_t mask;
};

const MenuRow kMenuRows[] = {
    {kMenuUser, 1000, QT_TRANSLATE_NOOP("MainWindow", "Send Message"), 0x01},
    {kMenuUser, 1002, QT_TRANSLATE_NOOP("MainWindow", "Send URL"), 0x01},
    {kMenuUser, 1044, QT_TRANSLATE_NOOP("MainWindow", "Chat"), 0x20},
    {kMenuUser, 1047, QT_TRANSLATE_NOOP("MainWindow", "Send File"), 0x20},
    {kMenuUser, 1016, QT_TRANSLATE_NOOP("MainWindow", "Update basic info"), 0x40},
    {kMenuUser, 1004, QT_TRANSLATE_NOOP("MainWindow", "View Homepage"), 0x10},
    {kMenuUser, 1008, QT_TRANSLATE_NOOP("MainWindow", "Re-Ask Authorization"), 0x02},
    {kMenuUser, 1017, QT_TRANSLATE_NOOP("MainWindow", "Remove from list"), 0x01},
    {kMenuUser, 1031, QT_TRANSLATE_NOOP("MainWindow", "User info"), 0x01},
    {kMenuUser, kHistoryCommand, QT_TRANSLATE_NOOP("MainWindow", "History"), 0x01},
    {kMenuMain, 1117, QT_TRANSLATE_NOOP("MainWindow", "Shutdown"), 0x01},
    {kMenuMain, 1111, QT_TRANSLATE_NOOP("MainWindow", "Search/Add Users"), 0x01},
    {kMenuMain, 1127, QT_TRANSLATE_NOOP("MainWindow", "Configure"), 0x01},
    {kMenuMain, 1128, QT_TRANSLATE_NOOP("MainWindow", "Current User"), 0x01},
    {kMenuMain, kHistoryCommand, QT_TRANSLATE_NOOP("MainWindow", "History"), 0x01},
    {kMenuMain, kKeyboardCommand, QT_TRANSLATE_NOOP("MainWindow", "Keyboard"), 0x01},
    {kMenuMain, 1126, QT_TRANSLATE_NOOP("MainWindow", "About Telvo"), 0x01},
    {kMenuMain, 1138, QT_TRANSLATE_NOOP("MainWindow", "Disconnect"), 0x01},
};

QString dataPath(ICQSession* session, const char* key) {
    char buffer[256] = {};
    ICQQueryProfileString(session, "MAIN", key, "./", buffer, sizeof buffer);
    QString path = QString::fromUtf8(buffer[0] ? buffer : "./");
    path.replace('\\', '/');
    if (!path.endsWith('/'))
        path += '/';
    return path;
}

// Dialog-library windows that come with a later library: looked up by name.
using OpenSession = int(ICQSession*);
using OpenWithWindow = int(ICQSession*, TelvoWindow);
using OpenUserInfo = int(ICQSession*, ICQUser*, TelvoWindow);
}  // namespace

void MainWindow::createMenus() {
    for (int id = kMenuMode; id <= kMenuScripts; ++id)
        m_menus[id - kMenuMode] = new PopupMenu(id, handle());
    for (size_t row = 0; row < kModeRows.size(); ++row)
        menu(kMenuMode)->addItem(uint16_t(kModeRows[row].command), kModeMaskStatus,
                                 m_modeTexts[row]);
    menu(kMenuMode)->addItem(kCommandRetryNow, kModeMaskRetry, tr("Retry now"));
    for (const MenuRow& row : kMenuRows) menu(row.menu)->addItem(row.id, row.mask, tr(row.text));
    menu(kMenuUser)->addItem(kCodepageCommand, 0x01, coreText(6230, "Code page of contact..."));
    menu(kMenuMode)->setAccessibleName(QCoreApplication::translate("MainWindow", "Status"));
    menu(kMenuUser)->setAccessibleName(QCoreApplication::translate("MainWindow", "Contact"));
    menu(kMenuMain)->setAccessibleName(mainMenuName());
    menu(kMenuScripts)->setAccessibleName(QCoreApplication::translate("MainWindow", "Scripts"));
}

QString MainWindow::mainMenuName() {
    return QCoreApplication::translate("MainWindow", "Main menu");
}

void MainWindow::popupByKeyboard(int windowId, uint16_t mask, const QPoint& at) {
    PopupMenu* shown = menu(windowId);
    shown->popupAt(mask, at);
    shown->hoverItem(shown->shownItem(0));
}

void MainWindow::openMainMenu(bool byKeyboard) {
    if (!byKeyboard) {
        menu(kMenuMain)->popup(0xFFFF);
        return;
    }
    QWidget* logo = control(kIdLogo);
    const QPoint at = logo != nullptr ? logo->mapToGlobal(logo->rect().bottomLeft()) : pos();
    popupByKeyboard(kMenuMain, 0xFFFF, at);
}

// "HELPERS.DAT": title,command[,icon file]; ';' starts a comment.
void MainWindow::loadHelpers() {
    // A missing or unreadable file just means no helpers; the fixed rows of the user menu are not
    // affected.
    QFile file(dataPath(m_session, "DataPath") + "HELPERS.DAT");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    int number = 0;
    while (!file.atEnd() && number < kMaxHelpers) {
        QString line = QString::fromUtf8(file.readLine(kMaxHelperLine + 1));
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        // Comments and lines without a comma are passed over before numbering, so they use up no
        // helper id.
        if (line.startsWith(';') || !line.contains(','))
            continue;
        // The number is taken before the icon checks below, so a line dropped there leaves a gap
        // in the ids. If the first entry is dropped, the second still gets 0xF101.
        const int current = number++;
        int comma = line.indexOf(',');
        QString title = line.left(comma);
        QString rest = line.mid(comma + 1);
        int second = rest.indexOf(',');
        if (second < 0)
            continue;
        QString iconFile = rest.mid(second + 1);
        // The third field is both the icon file and the start of the arguments. For
        // "Ping,ping,net.png %u" the command becomes "ping net.png %u", while the icon name is cut
        // at the '%' and trimmed to "net.png". The command has to be built first, while the field
        // is still whole.
        QString command = rest.left(second) + ' ' + iconFile;
        int percent = iconFile.indexOf('%');
        if (percent >= 0)
            iconFile = iconFile.left(percent);
        iconFile = iconFile.trimmed();
        // The row is added only when the icon file exists and, below, loads as an icon.
        if (iconFile.isEmpty() || !QFile::exists(iconFile))
            continue;
        QIcon icon(iconFile);
        if (icon.isNull())
            continue;
        // Title and command travel in one string, split by a newline; menuCommand gets the command
        // back through itemData(). Mask 0x04 ties the row to contacts whose mode is not -1.
        menu(kMenuUser)->addItem(uint16_t(kHelperBase + current), 0x04, title + '\n' + command,
                                 icon);
    }
}

void MainWindow::loadCommandFiles() {
    QDir folder(dataPath(m_session, "ProgramPath") + "Scripts");
    // The order is whatever the folder yields, so an id may stand for another file after a
    // restart. That does no harm within a run, because menuCommand turns the id back into the file
    // name through the menu row.
    const QFileInfoList files =
        folder.entryInfoList({"*.cmd"}, QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    QFileIconProvider icons;
    int n = 0;
    for (const QFileInfo& info : files) {
        if (n >= kMaxCommandFiles)
            break;
        // Counting up before use makes the first id 0xF201 and the last possible one 0xF280.
        ++n;
        menu(kMenuScripts)
            ->addItem(uint16_t(kCommandFileBase + n), 0x08, info.fileName(), icons.icon(info));
    }
}

void MainWindow::contextClick(const QPoint& point, bool byKeyboard) {
    const QRect listRect = m_list->geometry();
    if (point.x() < listRect.left() || point.x() > listRect.right() + 1 ||
        point.y() < listRect.top() || point.y() > listRect.bottom() + 1)
        return;
    const int row = (point.y() - listRect.top()) / ContactList::kRowHeight + m_list->topIndex();
    if (row < 0 || row >= m_list->count())
        return;
    m_list->select(row);
    ICQUser* user = m_list->selectedUser();
    if (user == nullptr)
        return;
    uint16_t mask = 0x41;
    if (user->flags.load() & UF_WAITAUTH)
        mask |= 0x02;
    const int32_t mode = user->mode.load();
    if (mode != -1) {
        mask |= 0x04;
        if (uint32_t(mode) & 0x200000)
            mask |= 0x10;
        if (ICQCanConnect(m_session, user))
            mask |= 0x20;
    }
    if (byKeyboard)
        popupByKeyboard(kMenuUser, mask, mapToGlobal(point));
    else
        menu(kMenuUser)->popupAt(mask, mapToGlobal(point));
}

void MainWindow::notAvailable(const QString& what) {
    m_lastNotice = tr("%1: this window is not available in this version yet.").arg(what);
    auto* box =
        new QMessageBox(QMessageBox::Information, "Telvo", m_lastNotice, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void MainWindow::menuCommand(uint32_t first, const char* text) {
    const uint16_t command = uint16_t(first & 0xFFFF);
    const int plugin = int(first >> 16);
    ICQUser* contact = m_list->selectedUser();
    if (plugin != 0) {
        ICQExecPluginOption(m_session, contact, plugin - 1, command, m_scriptRequester);
        return;
    }
    if ((command & kHelperBase) == kHelperBase && command < kCommandFileBase) {
        QByteArray script = menu(kMenuUser)->itemData(command).left(255).toUtf8();
        if (!script.isEmpty())
            ICQExecuteScript(1, m_session, contact, 0, script.constData(), 0, nullptr);
        return;
    }
    if ((command & kCommandFileBase) == kCommandFileBase) {
        QByteArray name = menu(kMenuScripts)->itemText(command).toUtf8();
        if (m_scriptRequester != 0)
            platform::sendMessage(m_scriptRequester, 4107,
                                  reinterpret_cast<TelvoParam>(name.constData()),
                                  TelvoParam(m_profile));
        return;
    }
    (void)text;
    auto setMode = [this](int32_t mode) { ICQSetMode(m_session, mode); };
    auto compose = [this, contact](int type) {
        if (contact != nullptr)
            ICQEditMsg(m_session, contact->uin.load(), type);
    };
    switch (command) {
        case kCommandRetryNow:
            ICQRetryNow(m_session);
            break;
        case 5:
            setMode(0);
            break;
        case 6:
            setMode(1);
            break;
        case 7:
            // the user's Offline stays offline: no logon after the reconnect delay
            ICQDisconnect(m_session);
            break;
        case 12:
            setMode(0x11);
            break;
        case 13:
            setMode(0x20);
            break;
        case 14:
            setMode(0x100);
            break;
        case 40:
            setMode(5);
            break;
        case 42:
            setMode(0x13);
            break;
        case 1000:
            compose(0xFF01);
            break;
        case 1002:
            compose(0xFF04);
            break;
        case 1044:
            compose(0xFF02);
            break;
        case 1047:
            compose(0xFF03);
            break;
        case 1004: {
            if (contact == nullptr)
                break;
            uint32_t address = ICQQueryUserIP(contact);
            const auto* b = reinterpret_cast<const uint8_t*>(&address);
            QByteArray url =
                QString("http://%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]).toUtf8();
            ICQOpenURL(m_session, url.constData());
            break;
        }
        case 1008:
            if (contact != nullptr)
                ICQReAskAut(m_session, handle(), contact);
            break;
        case kCodepageCommand:
            if (contact != nullptr)
                chooseContactCodepage(this, m_session, contact->uin.load());
            break;
        case 1016:
            if (contact != nullptr)
                ICQRequestBasicInfo(m_session, 0, contact->uin.load());
            break;
        case 1017: {
            if (contact == nullptr)
                break;
            const uint32_t uin = contact->uin.load();
            QString nick = QString::fromUtf8(ICQQueryUserNick(contact));
            QString title = coreText(6115, "Delete user %d");
            QString body = coreText(6116, "Remove user %s from contact list?");
            title.replace("%d", QString::number(uin));
            body.replace("%s", nick);
            auto* box = new QMessageBox(QMessageBox::Question, title, body,
                                        QMessageBox::Yes | QMessageBox::No, this);
            box->setDefaultButton(QMessageBox::No);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setProperty("telvoConfirm", 1017);
            QPointer<MainWindow> self(this);
            QObject::connect(box, &QMessageBox::finished, this, [self, uin](int result) {
                if (!self || result != QMessageBox::Yes)
                    return;
                // Look the contact up again: the record may have been replaced meanwhile.
                if (ICQUser* user = ICQQueryUser(self->session(), uin); user)
                    ICQDeleteUser(user);
            });
            box->open();
            break;
        }
        case 1031:
            if (contact == nullptr)
                break;
            if (auto* open = lookup<OpenUserInfo>("ICQDlgOpenUserInfo"))
                open(m_session, contact, handle());
            else
                notAvailable(tr("User info"));
            break;
        case 1111:
            if (auto* open = lookup<OpenSession>("ICQDlgOpenSearch"))
                open(m_session);
            else
                notAvailable(tr("Search/Add Users"));
            break;
        case 1117:
            close();
            break;
        case 1126: {
            using About = void(ICQSession*, TelvoWindow);
            if (auto* about = lookup<About>("ICQAboutBox")) {
                about(m_session, handle());
                break;
            }
            auto* box = new QMessageBox(QMessageBox::Information, tr("About Telvo"),
                                        "Telvo\n" + coreText(901, ""), QMessageBox::Ok, this);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
            break;
        }
        case 1127:
            if (auto* open = lookup<OpenSession>("ICQOpenConfigDlg"))
                open(m_session);
            else
                notAvailable(tr("Configure"));
            break;
        case 1128:
            if (auto* open = lookup<OpenWithWindow>("ICQDlgOpenCurrentUser"))
                open(m_session, handle());
            else
                notAvailable(tr("Current User"));
            break;
        case kHistoryCommand:
            // from the user menu with its contact, from the main menu without
            HistoryWindow::open(m_session, contact != nullptr ? contact->uin.load() : 0);
            break;
        case kKeyboardCommand:
            showKeyboardHelp(this);
            break;
        case 1138:
            ICQDisconnect(m_session);
            break;
        default:
            break;
    }
}

}  // namespace telvo::gui
