#include "gui/mainwindow.h"

#include <cstdio>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QSystemTrayIcon>

#include "gui/accessibility.h"
#include "gui/artwork.h"
#include "gui/connectionline.h"
#include "gui/contactlist.h"
#include "gui/coreapi.h"
#include "gui/desktopnotifier.h"
#include "gui/imagebutton.h"
#include "gui/msgwindow.h"
#include "gui/palette.h"
#include "gui/popupmenu.h"
#include "gui/shortcutkeys.h"
#include "gui/texts.h"
#include "telvo/gui.h"
#include "telvo/wm.h"

namespace telvo::gui {

const std::array<ModeRow, 8> kModeRows = {
    {{-1, 7}, {0x100, 14}, {0x13, 42}, {0x11, 12}, {5, 40}, {1, 6}, {0x20, 13}, {0, 5}}};

namespace {
constexpr uint32_t kUnknownModeMask = 0x7FC0FE00;
constexpr int kFilterOnline = 11;
constexpr int kFilterAll = 0xFFFF;
constexpr int kFilterHeight = 22;
constexpr int kMessageIcons = 15;
// First blink cell of each title index: the picture a frame gets for a message.
constexpr int kMessageIconCells[kMessageIcons] = {0, 0,  0,  0,  2,  0,  44, 8,
                                                  8, 29, 29, 33, 33, 47, 0};

int32_t loadLong(ICQSession* session, const char* key, int32_t fallback) {
    return ICQLoadLong(session, key, fallback);
}
}  // namespace

MainWindow::MainWindow(ICQSession* session, TelvoProfile profile)
    : QtWindow(nullptr, Qt::Window), m_session(session), m_profile(profile) {
    setWindowTitle("Telvo");
    setWindowIcon(statusIcon(5));
    setAutoFillBackground(true);
    colours::applyClassic(this);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

MainWindow::~MainWindow() {
    MessageWindow::forgetDrafts(m_session);
    for (PopupMenu*& menu : m_menus) {
        delete menu;
        menu = nullptr;
    }
    delete m_trayMenu;
}

PopupMenu* MainWindow::menu(int windowId) const {
    int index = windowId - kMenuMode;
    return (index >= 0 && index < 4) ? m_menus[index] : nullptr;
}

ImageButton* MainWindow::button(int id) const {
    return dynamic_cast<ImageButton*>(control(id));
}

void MainWindow::setUp() {
    ICQSetFont(handle(), m_session, 6252);
    if (ICQQueryReserved(m_session, "CheckMode") != 0)
        m_unknownMask = kUnknownModeMask;
    for (size_t row = 0; row < kModeRows.size(); ++row) {
        char key[24];
        std::snprintf(key, sizeof key, "mode:%04x", uint32_t(kModeRows[row].mode));
        char override[50] = {};
        if (m_profile != 0)
            ICQQueryPrfString(m_profile, "Interface", key, "", override, sizeof override);
        m_modeTexts[row] = override[0] != 0 ? QString::fromUtf8(override)
                                            : coreText(1000 + kModeRows[row].command, "");
    }
    createControls();
    createMenus();
    loadHelpers();
    loadCommandFiles();
    setUpTray();
    setUpUnread();
    ICQRegister(m_session, handle(), ICQCreateMsgWindow);
    showMode(-1);
    updateMinimumSize();
    resize(std::max(width(), 200), std::max(height(), 360));
}

void MainWindow::createControls() {
    auto make = [this](int id, const QString& text, int cell, bool centred) {
        auto* b = new ImageButton(this, id, handle(), text, centred);
        if (cell >= 0)
            b->setCell(cell);
        return b;
    };
    make(kIdOnline, tr("Online"), 43, true);
    make(kIdAll, tr("All"), 15, true);
    ImageButton* logo = make(kIdLogo, QString(), -1, true);
    logo->setImage(stripPixmap(ICQ_BMP_LOGO));
    logo->setToolTip(mainMenuName());
    logo->setGeometry(3, 30, 187, 413);
    make(kIdMode, tr("Initializing"), 7, false);
    make(kIdSystem, tr("System"), 10, true);
    make(kIdSearch, tr("Search/Add"), 11, true);
    m_connection = new ConnectionLine(this, m_session);
    setControlId(m_connection, kIdConnection);
    m_connection->onChange = [this] {
        showConnection();
        layout();
    };
    m_list = new ContactList(this);
    m_list->unknownMask = m_unknownMask;
    m_list->session = m_session;
    m_list->onOpen = [this](ICQUser* user) {
        if (user != nullptr)
            ICQUserClick(user, 1);
    };
    m_list->onContextClick = [this](const QPoint& point) {
        contextClick(m_list->viewport()->mapTo(this, point));
    };
    m_list->onMenuKey = [this](const QPoint& point) {
        contextClick(m_list->viewport()->mapTo(this, point), true);
    };
    auto* filter = new ContactFilter(this);
    connect(filter, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_list->setFilter(text); });
    nameStockControls(this);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QtWindow::resizeEvent(event);
    layout();
}

// Nick and UIN, so the windows of two accounts tell themselves apart.
QString MainWindow::identity(uint32_t uin) const {
    char nick[64] = {};
    if (m_session != nullptr)
        ICQLoadString(m_session, "NICK", sizeof nick, nick, "");
    return nick[0] != 0 ? QString("%1 (%2)").arg(QString::fromUtf8(nick)).arg(uin)
                        : QString::number(uin);
}

// Wide enough that no button cuts its text, tall enough for three rows of the list.
void MainWindow::updateMinimumSize() {
    auto need = [this](int id) {
        ImageButton* b = button(id);
        return b != nullptr ? b->sizeHint().width() : 0;
    };
    int modeNeed = need(kIdMode);
    if (ImageButton* mode = button(kIdMode)) {
        const QFontMetrics metrics(mode->font());
        for (const QString& text : m_modeTexts)
            modeNeed = std::max(modeNeed, 8 + 2 + 20 + metrics.horizontalAdvance(text) + 2);
    }
    const int width = std::max({62 + modeNeed, 2 + need(kIdSystem), 2 + need(kIdSearch),
                                2 * (need(kIdAll) + 1), 2 * (need(kIdOnline) + 1), 120});
    const ButtonRows rows = buttonRows();
    setMinimumSize(width, rows.listBottom + 3 * ContactList::kRowHeight + 2 + rows.top + 4);
}

MainWindow::ButtonRows MainWindow::buttonRows() const {
    ButtonRows rows;
    for (int id : {kIdMode, kIdSystem, kIdSearch})
        if (ImageButton* b = button(id))
            rows.bottom = std::max(rows.bottom, b->sizeHint().height());
    for (int id : {kIdAll, kIdOnline})
        if (ImageButton* b = button(id))
            rows.top = std::max(rows.top, b->sizeHint().height());
    rows.listBottom = 3 * rows.bottom + 5;
    return rows;
}

void MainWindow::layout() {
    const int cx = width(), cy = height();
    if (cx == 0 || cy == 0)
        return;
    m_listWidth = cx;
    const int h = cx / 2;
    // rows of 24 and 22 at the classic font, taller with larger text
    const ButtonRows rows = buttonRows();
    const int row = rows.bottom, top = rows.top;
    QWidget* filter = control(kIdFilter);
    const int filterHeight =
        std::max(kFilterHeight, filter != nullptr ? filter->sizeHint().height() : 0);
    placeOrHide(this, kIdMode, 61, 1, cx - 62, row);
    placeOrHide(this, kIdLogo, 1, 1, 59, row);
    placeOrHide(this, kIdSystem, 1, row + 2, cx - 2, row);
    placeOrHide(this, kIdSearch, 1, 2 * row + 3, cx - 2, row);
    placeOrHide(this, kIdAll, 0, cy - top - 2, h - 1, top);
    placeOrHide(this, kIdOnline, h + 1, cy - top - 2, h - 1, top);
    // the filter field sits between the two buttons on top and the list; the
    // connection line right under the list, which gives up its height
    placeOrHide(this, kIdFilter, 1, cy - top - 4 - filterHeight, cx - 2, filterHeight);
    const int line =
        m_connection != nullptr && !m_connection->isHidden() ? m_connection->lineHeight(cx) : 0;
    placeOrHide(this, kIdList, 0, rows.listBottom + line, cx,
                cy - rows.listBottom - top - 5 - filterHeight - line);
    if (m_connection != nullptr)
        m_connection->setGeometry(0, cy - rows.listBottom - line, cx, line);
}

void MainWindow::showConnection() {
    QString tip = QString("%1 - %2").arg(m_session ? m_session->uin : 0).arg(m_modeName);
    if (m_connection != nullptr) {
        const QString shortText = m_connection->buttonText();
        if (ImageButton* b = button(kIdMode))
            b->setLabel(shortText.isEmpty() ? m_modeName : shortText);
        if (m_connection->state() != ICQ_CONNECTION_ONLINE)
            tip += '\n' + m_connection->text();
    }
    setTrayState(tip);  // shown after the unread line
}

QIcon MainWindow::iconNumber(int number) const {
    if (number < kMessageIcons)
        return statusIcon(kMessageIconCells[number]);
    int row = number - kMessageIcons;
    if (row < int(kModeRows.size()))
        return statusIcon(kModeRows[row].command);
    return {};
}

void MainWindow::showMode(int32_t mode) {
    char name[64] = {};  // room for a translated name: Cyrillic takes two bytes a letter
    int cell = 7;
    cell = ICQQueryModeName(m_session, sizeof name, name);
    m_modeName = QString::fromUtf8(name);
    if (ImageButton* b = button(kIdMode)) {
        b->setCell(cell);
        b->setLabel(m_modeName);
    }
    applyTitleRule(QString::fromUtf8(name));
    size_t row = kModeRows.size() - 1;
    for (size_t i = 0; i < kModeRows.size(); ++i)
        if (kModeRows[i].mode == mode) {
            row = i;
            break;
        }
    m_currentIcon = statusIcon(kModeRows[row].command);
    if (m_taskIconFlags & 1)
        setWindowIcon(m_currentIcon);
    if (m_connection != nullptr)
        m_connection->refresh();
    showConnection();  // the tray's icon and tooltip follow
}

void MainWindow::applyTitleRule(const QString& modeName) {
    if ((m_titleFlags & 1) && m_session != nullptr)
        setWindowTitle(QString("%1 - %2").arg(m_session->uin).arg(modeName.left(24)));
}

void MainWindow::readFlags() {
    m_taskIconFlags = loadLong(m_session, "TaskIcon", 0);
    m_titleFlags = loadLong(m_session, "swlFlags", 0);
}

void MainWindow::restoreAndShow(bool focus) {
    ICQRestoreWindowPos(m_session, handle(), "Main", 30, 25);
    // a minimized window would be "shown" without the user seeing it
    if (isMinimized())
        showNormal();
    show();
    if (focus) {
        raise();
        activateWindow();
    }
}

void MainWindow::autoHide(bool showIt) {
    if (loadLong(m_session, "AUTOHIDE", 0) == 0)
        return;
    if (showIt) {
        restoreAndShow(false);
    } else {
        ICQStoreWindowPos(m_session, handle(), "Main");
        hide();
    }
}

void MainWindow::listFill(bool begin, uint16_t filter) {
    if (begin) {
        if (ICQUser* user = m_list->selectedUser())
            m_rememberedUin = user->uin.load();
        bool online = filter == kFilterOnline;
        button(kIdOnline)->setCheck(online ? 1 : 0);
        button(kIdAll)->setCheck(online ? 0 : 1);
        m_list->beginRebuild();
        return;
    }
    m_list->selectUin(m_rememberedUin);
    m_list->endRebuild();
    refreshUnread(0);  // contacts may have gone with their queues
    receive(UM_LISTREPAINT, 0, 0);
}

void MainWindow::playEventSound(char letter, int number) {
    char key[16];
    std::snprintf(key, sizeof key, "sound:%c%04d", letter, number);
    char sound[512] = {};
    ICQLoadString(m_session, key, sizeof sound, sound, "");
    TelvoSndSound(m_session, sound, 1);
}

void MainWindow::systemEvent(int event, int32_t mode) {
    switch (event) {
        case SYSEVT_ONLINE:
            showMode(mode);
            platform::postMessage(handle(), 4110, 1, 0);
            break;
        case SYSEVT_OFFLINE:
            showMode(-1);
            platform::postMessage(handle(), 4110, 0, 0);
            break;
        case SYSEVT_STATUS:
            showMode(mode);
            break;
        case SYSEVT_CONNECTING: {
            char name[64] = {};
            ICQQueryModeName(m_session, sizeof name, name);
            m_modeName = QString::fromUtf8(name);
            applyTitleRule(m_modeName);
            if (m_connection != nullptr)
                m_connection->refresh();
            showConnection();
            break;
        }
        case SYSEVT_LOGON_COMPLETE:
            ICQRedrawUsers(m_session);
            break;
        default:
            break;
    }
    playEventSound('S', event);
}

void MainWindow::userEvent(int event, ICQUser* user) {
    QByteArray own;
    if (event == USREVT_ONLINE && user != nullptr)
        own = ICQQueryUserSound(user);
    else if (event == USREVT_OFFLINE) {
        ICQUser* selected = m_list->selectedUser();
        if (selected == nullptr || selected == user)
            m_list->clearSelection();
    } else if (event == USREVT_STATUS) {
        m_list->viewport()->update();
    }
    if (!own.isEmpty())
        TelvoSndSound(m_session, own.constData(), 0);
    else
        playEventSound('U', event);
}

void MainWindow::setFrameIcon(int number) {
    QIcon icon = iconNumber(number);
    if (!icon.isNull())
        setWindowIcon(icon);
}

void MainWindow::pendingIndication(uint32_t uin, ICQMessage* message) {
    if (m_taskIconFlags & 4) {
        if (message != nullptr)
            setFrameIcon(ICQQueryMsgTitle(m_session, message, nullptr, 0, nullptr));
        else
            setWindowIcon(m_currentIcon);
    }
    if ((m_titleFlags & 2) && m_session != nullptr) {
        char title[60] = {};
        if (message != nullptr) {
            ICQUser* user = ICQQueryUser(m_session, uin);
            const QByteArray system = tr("System").toUtf8();
            const char* name = user != nullptr ? ICQQueryUserNick(user) : system.constData();
            ICQQueryMsgTitle(m_session, message, name, sizeof title, title);
        } else {
            ICQQueryModeName(m_session, sizeof title, title);
        }
        setWindowTitle(
            QString("%1 - %2").arg(m_session->uin).arg(QString::fromUtf8(title)).left(59));
    }
}

void MainWindow::buttonCommand(int id) {
    switch (id) {
        case kIdOnline:
            ICQSetFilter(m_session, kFilterOnline);
            break;
        case kIdAll:
            ICQSetFilter(m_session, kFilterAll);
            break;
        case kIdLogo:
            openMainMenu(button(kIdLogo) != nullptr && button(kIdLogo)->byKeyboard());
            break;
        case kIdMode:
            if (m_connection != nullptr)
                m_connection->refresh();
            menu(kMenuMode)->popup(m_connection != nullptr && m_connection->retryPlanned()
                                       ? kModeMaskStatus | kModeMaskRetry
                                       : kModeMaskStatus);
            break;
        case kIdSystem:
            ICQSystemClick(m_session);
            break;
        case kIdSearch:
            menuCommand(1111, nullptr);
            break;
        default:
            break;
    }
}

TelvoParam MainWindow::receive(uint32_t message, TelvoParam first, TelvoParam second) {
    switch (message) {
        case kWmCommand:
            buttonCommand(int(first & 0xFFFF));
            return 0;
        case 4108:
            m_scriptRequester = TelvoWindow(second);
            menu(kMenuScripts)->popup(uint16_t(first));
            return 0;
        case 4109:
            m_scriptRequester = 0;
            menu(kMenuScripts)->hide();
            return 0;
        case 4110:
            autoHide(first != 0);
            return 0;
        case 4111:
        case UM_PEERUSER:
            m_rememberedUin = uint32_t(first);
            m_list->selectUin(m_rememberedUin);
            return 0;
        case kQueryStrip:
            return ICQ_BMP_STATUS;
        case kMenuCommand:
            menuCommand(uint32_t(first), reinterpret_cast<const char*>(second));
            return 0;
        case UM_SESSION:
            if (m_session == nullptr)
                m_session = reinterpret_cast<ICQSession*>(first);
            if (m_connection != nullptr)
                m_connection->setSession(m_session);
            setWindowTitle(identity(m_session != nullptr ? m_session->uin : uint32_t(second)));
            readFlags();
            restoreAndShow(false);
            ICQRedrawUsers(m_session);
            if (loadLong(m_session, "AUTOHIDE", 0) == 0)
                restoreAndShow(true);
            return 0;
        case UM_SYSTEMEVENT:
            systemEvent(int(first & 0xFFFF), int32_t(second));
            return 0;
        case UM_USEREVENT:
            userEvent(int(first & 0xFFFF), reinterpret_cast<ICQUser*>(second));
            return 0;
        case UM_CONFIG:
            readFlags();
            return 0;
        case UM_LISTFILL:
            listFill(first != 0, uint16_t(second));
            return 0;
        case UM_CHATEVENT:
            playEventSound('c', int(first & 0xFFFF));
            return 0;
        case UM_SYSTEMMSG: {
            auto* item = reinterpret_cast<ICQSystemItem*>(first);
            if (item != nullptr)
                playEventSound('s', item->message.type.load());
            if (m_notifier)
                m_notifier->systemFiled(item);
            return 0;
        }
        case UM_UNREAD:
            refreshUnread(uint32_t(first));
            return 0;
        case UM_USERMSG: {
            auto* record = reinterpret_cast<ICQMessage*>(second);
            if (record != nullptr)
                playEventSound(
                    'u', (record->msgFlags & 0xFF) == MSG_FLAG_URGENT ? 9999 : record->type.load());
            if (m_notifier)
                m_notifier->messageFiled(reinterpret_cast<ICQUser*>(first), record);
            m_list->viewport()->update();
            return 0;
        }
        case 5255:
            if (uint32_t(second >> 16) <= 15)
                if (QtWindow* frame = QtWindow::fromHandle(TelvoWindow(first))) {
                    QIcon icon = iconNumber(int(second >> 16));
                    if (!icon.isNull())
                        frame->setWindowIcon(icon);
                }
            return 0;
        case UM_NEXTUNREAD:
            pendingIndication(uint32_t(first), reinterpret_cast<ICQMessage*>(second));
            return 0;
        case UM_LISTUSER:
            m_list->appendRow(
                reinterpret_cast<ICQUser*>(first),
                second ? QString::fromUtf8(reinterpret_cast<const char*>(second)) : QString());
            return 0;
        case UM_LISTGROUP:
            return 0;
        case UM_LISTREPAINT:
            m_list->viewport()->update();
            return 0;
        case UM_CONNECTING:
            if (ImageButton* b = button(kIdMode))
                b->setCell(18 + int(first & 7));
            return 0;
        case UM_SYSTEMICON:
            if (ImageButton* b = button(kIdSystem))
                b->setCell(int(first));
            return 0;
        case UM_SHOWMAIN:
        case UM_RECEIVER:
            restoreAndShow(true);
            return 0;
        case 5358:
            return 0;
        case UM_PLUGINMENU: {
            auto* entry = reinterpret_cast<const ICQPluginMenuEntry*>(first);
            if (entry == nullptr || entry->menu < 1 || entry->menu > 3)
                return 0;
            static const int target[] = {0, kMenuUser, kMenuMain, kMenuScripts};
            QIcon icon = entry->icon != nullptr ? QIcon(QString::fromUtf8(entry->icon)) : QIcon();
            menu(target[entry->menu])
                ->addItem(entry->plugin, 0xFFFF,
                          QString::fromUtf8(entry->text, int(strnlen(entry->text, 79))), icon,
                          uint8_t(entry->menu + 1));
            return 0;
        }
        case 1280:
        case 1281:
            return ICQProcessSound(m_session, handle(), message, first, second);
        case TELVO_WM_CLOSE:
            close();
            return 0;
        default:
            return ICQDefMsgProc(m_session, handle(), message, first, second);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    shutdown();
    event->accept();
}

void MainWindow::shutdown() {
    if (m_shutDown)
        return;
    m_shutDown = true;
    if (m_connection != nullptr)
        m_connection->detach();
    if (m_session != nullptr) {
        ICQWinBroadcast(m_session, TELVO_WM_CLOSE, 0, 0);
        ICQSetHandle(m_session, 0);
        ICQStoreWindowPos(m_session, handle(), "Main");
        ICQDeRegister(m_session, handle());
    }
    for (PopupMenu* m : m_menus)
        if (m != nullptr)
            m->hide();
    if (m_tray != nullptr)
        m_tray->hide();
    releaseHandle();
    // Ends the loader's loop; the loader then stops the session.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

void MainWindow::setUpTray() {
    if (loadLong(m_session, "TrayIcon", 1) == 0 || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(statusIcon(10), this);
    m_trayMenu = new QMenu();
    for (size_t row = kModeRows.size(); row-- > 0;) {
        int command = kModeRows[row].command;
        m_trayMenu->addAction(statusIcon(command), m_modeTexts[row],
                              [this, command] { menuCommand(uint32_t(command), nullptr); });
    }
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(tr("Shutdown"), [this] { close(); });
    m_tray->setContextMenu(m_trayMenu);
    QObject::connect(m_tray, &QSystemTrayIcon::activated, this,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger) {
                             if (isVisible())
                                 hide();
                             else
                                 restoreAndShow(true);
                         }
                     });
    m_tray->show();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    m_altAlone = event->key() == Qt::Key_Alt && event->modifiers() == Qt::AltModifier;
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::NoModifier) {
        openMainMenu(true);
        return;
    }
    QtWindow::keyPressEvent(event);
}

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
    // Alt pressed and released alone opens the main menu, as a menu bar would
    if (event->key() == Qt::Key_Alt && m_altAlone) {
        m_altAlone = false;
        openMainMenu(true);
        return;
    }
    if (!checkShortcutKey(m_session, handle(), event))
        QtWindow::keyReleaseEvent(event);
}

}  // namespace telvo::gui
