// The main window: the contact list, the mode, system and search buttons, the
// four popup menus, and the mailbox for everything the core posts.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QIcon>
#include <QString>

#include "gui/qtwindow.h"
#include "gui/unreadindicator.h"
#include "telvo/types.h"

class QSystemTrayIcon;
class QMenu;

namespace telvo::gui {

class ConnectionLine;
class ContactList;
class DesktopNotifier;
class ImageButton;
class PopupMenu;

enum MainIds {
    kIdOnline = 100,
    kIdAll = 101,
    kIdLogo = 102,
    kIdMode = 103,
    kIdSystem = 104,
    kIdSearch = 105,
    kIdList = 106,
    // Beyond the classic set: the connection line under the list.
    kIdConnection = 107,
    kMenuMode = 20,
    kMenuUser = 21,
    kMenuMain = 22,
    kMenuScripts = 23,
};

// The mode menu's rows: the statuses always, "Retry now" while a logon is planned.
constexpr uint16_t kModeMaskStatus = 0x7FFF;
constexpr uint16_t kModeMaskRetry = 0x8000;
constexpr uint16_t kCommandRetryNow = 60;

struct ModeRow {
    int32_t mode;
    int command;
};
extern const std::array<ModeRow, 8> kModeRows;

class MainWindow : public QtWindow {
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

  public:
    MainWindow(ICQSession* session, TelvoProfile profile);
    ~MainWindow() override;

    TelvoParam receive(uint32_t message, TelvoParam first, TelvoParam second) override;

    ICQSession* session() const { return m_session; }
    ContactList* list() const { return m_list; }
    ConnectionLine* connectionLine() const { return m_connection; }
    PopupMenu* menu(int windowId) const;
    ImageButton* button(int id) const;
    uint32_t rememberedUin() const { return m_rememberedUin; }
    const QString& modeText(int row) const { return m_modeTexts[row]; }

    // The set-up steps of 4106 (controls, menus, helpers) and registration.
    void setUp();
    // The right click of the list at a point of the list (user menu); the
    // keyboard's menu keys highlight its first item.
    void contextClick(const QPoint& point, bool byKeyboard = false);
    // The logo button's menu; F10 and Alt open it with its first item highlighted.
    void openMainMenu(bool byKeyboard);
    static QString mainMenuName();
    // A menu command (4116).
    void menuCommand(uint32_t first, const char* text);
    // The "window is not there yet" notice for commands whose window comes later.
    void notAvailable(const QString& what);
    QString lastNotice() const { return m_lastNotice; }
    // The tray's tooltip and icon, kept even when no tray is shown.
    const QString& trayToolTip() const { return m_trayTip; }
    const QIcon& trayIcon() const { return m_trayIcon; }
    uint32_t unreadTotal() const { return m_unread.total; }
    DesktopNotifier* notifier() const { return m_notifier.get(); }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    void popupByKeyboard(int windowId, uint16_t mask, const QPoint& at);
    void layout();
    void updateMinimumSize();
    // Heights of the button rows under and over the list, and where the list starts.
    struct ButtonRows {
        int bottom = 24;
        int top = 22;
        int listBottom = 77;
    };
    ButtonRows buttonRows() const;
    QString identity(uint32_t uin) const;
    void createControls();
    void createMenus();
    void loadHelpers();
    void loadCommandFiles();
    void showMode(int32_t mode);
    // The connection line's facts on the mode button and in the tray tooltip.
    void showConnection();
    void applyTitleRule(const QString& modeName);
    void listFill(bool begin, uint16_t filter);
    void systemEvent(int event, int32_t mode);
    void userEvent(int event, ICQUser* user);
    void playEventSound(char letter, int number);
    void pendingIndication(uint32_t uin, ICQMessage* message);
    void setFrameIcon(int number);
    void autoHide(bool show);
    void restoreAndShow(bool focus);
    void readFlags();
    void buttonCommand(int id);
    void shutdown();
    void setUpTray();
    QIcon iconNumber(int number) const;
    // mainunread.cpp: the unread count in the tray, the title and notifications.
    void setUpUnread();
    void refreshUnread(uint32_t uin);
    void setTrayState(const QString& state);
    void updateTray();

    ICQSession* m_session;
    TelvoProfile m_profile;
    int m_listWidth = 170;
    std::array<PopupMenu*, 4> m_menus{};
    TelvoWindow m_scriptRequester = 0;
    uint32_t m_rememberedUin = 0;
    int32_t m_taskIconFlags = 0;
    int32_t m_titleFlags = 0;
    uint32_t m_unknownMask = 0;
    std::array<QString, 8> m_modeTexts;
    QIcon m_currentIcon;
    QString m_lastNotice;
    ContactList* m_list = nullptr;
    ConnectionLine* m_connection = nullptr;
    QString m_modeName;
    bool m_shutDown = false;
    bool m_altAlone = false;  // Alt went down and nothing else since
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_trayMenu = nullptr;
    QString m_trayState;
    QString m_trayTip;
    QIcon m_trayIcon;
    UnreadSummary m_unread;
    TitleCount* m_titleCount = nullptr;
    std::unique_ptr<DesktopNotifier> m_notifier;
};

}  // namespace telvo::gui
