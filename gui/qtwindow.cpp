#include "gui/qtwindow.h"

#include <mutex>
#include <unordered_map>

#include <QApplication>
#include <QThread>

#include "gui/accessibility.h"
#include "gui/windowkeys.h"
#include "platform/qtwindow.h"
#include "telvo/windows.h"

namespace telvo::gui {

namespace {

std::mutex g_mapMutex;
std::unordered_map<TelvoWindow, QtWindow*>& windowMap() {
    static std::unordered_map<TelvoWindow, QtWindow*> map;
    return map;
}

}  // namespace

platform::MessageLoop* interfaceLoop() {
    return platform::QtMessageLoop::instance();
}

bool onInterfaceThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

QtWindow::QtWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    installAccessibility();
    installButtonEnter();
    m_handle = platform::registerWindow(this, interfaceLoop());
    platform::registerControlHost(m_handle, &m_controls);
    std::lock_guard lock(g_mapMutex);
    windowMap()[m_handle] = this;
}

QtWindow::~QtWindow() {
    releaseHandle();
}

void QtWindow::releaseHandle() {
    if (m_handle == 0)
        return;
    TelvoWindow handle = m_handle;
    m_handle = 0;
    platform::unregisterControlHost(handle);
    platform::unregisterWindow(handle);
    {
        std::lock_guard lock(g_mapMutex);
        windowMap().erase(handle);
    }
    // A window the core made runs its job's closing steps now.
    windows::windowDestroyed(handle);
}

QtWindow* QtWindow::fromHandle(TelvoWindow window) {
    std::lock_guard lock(g_mapMutex);
    auto it = windowMap().find(window);
    return it == windowMap().end() ? nullptr : it->second;
}

}  // namespace telvo::gui
