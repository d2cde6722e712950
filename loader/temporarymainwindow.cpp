// A stand-in main window until the interface library's main window exists:
// it registers with the session, shows the UIN and the status, comes to the
// front on 5357 and ends the message loop when it closes.
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "loader/interface.h"
#include "platform/qtwindow.h"
#include "telvo/core.h"
#include "telvo/session.h"
#include "telvo/wm.h"

namespace telvo::loader {

namespace {

class TemporaryMainWindow final : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(TemporaryMainWindow)

  public:
    explicit TemporaryMainWindow(ICQSession* session) : m_session(session) {
        setWindowTitle(tr("Telvo"));
        setObjectName(QStringLiteral("temporaryMainWindow"));
        auto* layout = new QVBoxLayout(this);
        m_uin = new QLabel(tr("UIN %1").arg(session->uin), this);
        m_uin->setObjectName(QStringLiteral("uin"));
        m_status = new QLabel(this);
        m_status->setObjectName(QStringLiteral("status"));
        layout->addWidget(m_uin);
        layout->addWidget(m_status);
        m_binding = new platform::QtWindow(
            this, [this](uint32_t message, TelvoParam, TelvoParam) { return receive(message); });
        refreshStatus();
    }

    // The binding was made with the window as its target, so it is released before the widget
    // goes.
    ~TemporaryMainWindow() override { m_binding->release(); }

    TelvoWindow handle() const { return m_binding->handle(); }

  protected:
    // Closing ends the message loop but does not delete the window; destroyMainWindow does that
    // later.
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        QApplication::quit();
    }

  private:
    TelvoParam receive(uint32_t message) {
        switch (message) {
            case UM_SHOWMAIN:
                showNormal();
                raise();
                activateWindow();
                ICQWriteSysLog(m_session, "Main window shown");
                break;
            // This is the message logonAgain posts when no new password was taken.
            case TELVO_WM_CLOSE:
                close();
                break;
            // Any other message counts as a hint that something changed, so a new notification
            // needs no case of its own to update the status.
            default:
                refreshStatus();
                break;
        }
        return 0;
    }

    void refreshStatus() {
        int32_t mode = m_session->mode.load();
        bool connecting = (m_session->flags.load() & SF_CONNECTING) != 0;
        QString text = connecting   ? tr("Connecting")
                       : mode == -1 ? tr("Offline")
                                    : tr("Online (mode %1)").arg(mode & ICQ_STATUS_MASK);
        m_status->setText(text);
    }

    ICQSession* m_session;
    platform::QtWindow* m_binding = nullptr;
    QLabel* m_uin;
    QLabel* m_status;
};

// The one registered window. It has no parent widget, so destroyMainWindow has to delete it.
TemporaryMainWindow* g_window = nullptr;

}  // namespace

int registerInterfaceClasses() {
    return 0;
}
int initializeChatWindows() {
    return 0;
}

TelvoWindow createMainWindow(ICQSession* session, TelvoProfile) {
    auto* window = new TemporaryMainWindow(session);
    // Registration needs the handle, so the window is built first but shown only once the session
    // has accepted it. On refusal it is deleted and 0 returned, and g_window stays as it was.
    if (ICQRegister(session, window->handle(), nullptr) != 1) {
        delete window;
        return 0;
    }
    g_window = window;
    window->show();
    return window->handle();
}

// The temporary window opens no chat or transfer windows.
void closeSessionWindows(ICQSession*) {}

void destroyMainWindow(TelvoWindow window) {
    // The handle is compared so that a foreign one is ignored, and clearing the pointer makes a
    // repeated call harmless.
    if (g_window != nullptr && g_window->handle() == window) {
        delete g_window;
        g_window = nullptr;
    }
}

}  // namespace telvo::loader
