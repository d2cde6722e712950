// Registration of the interface: hands the core's window jobs what they need
// from the toolkit (the interface thread, geometry, fonts, clipboard).
#include <cstdio>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include "gui/conversationview.h"
#include "gui/coreapi.h"
#include "gui/qtwindow.h"
#include "gui/screenplace.h"
#include "platform/queuedjob.h"
#include "telvo/gui.h"

namespace telvo::gui {

namespace {

int desktopHeight() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().height() : 768;
}

QWidget* topLevel(TelvoWindow window) {
    QtWindow* w = QtWindow::fromHandle(window);
    return w != nullptr ? w->window() : nullptr;
}

}  // namespace

// "8.Helv" names: size, a dot, a face; the classic faces map to ours.
QFont fontFromName(const std::string& name) {
    QString text = QString::fromStdString(name);
    int dot = text.indexOf('.');
    int size = dot > 0 ? text.left(dot).toInt() : 9;
    QString face = dot >= 0 ? text.mid(dot + 1) : text;
    QFont font;
    if (face.compare("Helv", Qt::CaseInsensitive) == 0 || face.startsWith("Helvetica"))
        font.setStyleHint(QFont::SansSerif);
    else if (face.startsWith("Courier", Qt::CaseInsensitive) || face.startsWith("System VIO"))
        font.setStyleHint(QFont::Monospace), font.setFamily("DejaVu Sans Mono");
    else
        font.setFamily(face);
    // Sizes were chosen for low-resolution screens; one point more reads alike.
    font.setPointSize(std::max(7, size + 1));
    return font;
}

QFont settingFont(ICQSession* session, int fontId) {
    char key[16];
    std::snprintf(key, sizeof key, "font:%04d", fontId);
    char name[41] = {};
    if (session != nullptr)
        ICQLoadString(session, key, sizeof name, name, "");
    if (name[0] == 0)
        ICQLoadMsg(nullptr, fontId, sizeof name, name);
    return name[0] != 0 ? fontFromName(name) : QApplication::font();
}

namespace {

void installHost() {
    windows::WindowHost& host = windows::windowHost();
    host.onInterfaceThread = [] { return onInterfaceThread(); };
    host.post = [](std::function<void()> job) { platform::postToInterface(std::move(job)); };
    host.geometry = [](TelvoWindow window, int& x, int& y, int& cx, int& cy, bool& visible) {
        QWidget* w = topLevel(window);
        if (w == nullptr)
            return false;
        // the frame's corner, as move() takes it, so a window comes back where it was
        QPoint corner = w->pos();
        x = corner.x();
        y = desktopHeight() - corner.y() - w->height();
        cx = w->width();
        cy = w->height();
        visible = w->isVisible() && !w->isMinimized();
        return true;
    };
    host.moveTo = [](TelvoWindow window, int x, int y, int cx, int cy, bool size) {
        QWidget* w = topLevel(window);
        if (w == nullptr)
            return;
        const QSize wanted = size ? QSize(cx, cy) : w->size();
        // the frame (title bar, borders) has to be on the screen, not only the inside
        const QSize frame = w->frameGeometry().size() - w->geometry().size();
        const QRect place =
            keptOnScreen(QRect(QPoint(x, desktopHeight() - y - wanted.height()), wanted + frame),
                         availableScreens(), w->minimumSize() + frame);
        if (place.size() - frame != w->size())
            w->resize(place.size() - frame);
        w->move(place.topLeft());
    };
    host.show = [](TelvoWindow window) {
        if (QWidget* w = topLevel(window))
            w->show();
    };
    host.focus = [](TelvoWindow window) {
        if (QWidget* w = topLevel(window)) {
            // A minimized window would take the focus without being seen.
            if (w->isMinimized())
                w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            w->show();
            w->raise();
            w->activateWindow();
        }
    };
    host.fontMetrics = [](TelvoWindow window, int& average, int& em) {
        QWidget* w = topLevel(window);
        QFontMetrics metrics(w != nullptr ? w->font() : QApplication::font());
        average = metrics.averageCharWidth();
        em = metrics.height();
    };
    host.desktopSize = [](int& cx, int& cy) {
        QScreen* screen = QGuiApplication::primaryScreen();
        QRect r = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
        cx = r.width();
        cy = r.height();
    };
    host.pointer = [](int& x, int& y) {
        QPoint p = QCursor::pos();
        x = p.x();
        y = desktopHeight() - p.y() - 1;
    };
    host.setFont = [](TelvoWindow window, const std::string& name) {
        if (QtWindow* w = QtWindow::fromHandle(window))
            w->setFont(fontFromName(name));
    };
    host.clipboardText = []() -> std::string {
        QClipboard* clipboard = QGuiApplication::clipboard();
        return clipboard != nullptr ? clipboard->text().toStdString() : std::string();
    };
    host.waitPointer = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    listenForRecordedMessages();
    notify::StartupSteps& steps = notify::startupSteps();
    if (!steps.postToInterface)
        steps.postToInterface = host.post;
}

}  // namespace

}  // namespace telvo::gui

extern "C" int ICQRegisterClasses(void*) {
    try {
        telvo::gui::installHost();
    } catch (...) {
    }
    return 0;
}
