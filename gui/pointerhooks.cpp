// The session's "MoveMouse" nudge reads and moves the pointer from its timer
// thread. Qt's cursor belongs to the interface thread, so both calls are
// posted there and never wait for it: the timer thread may be the one the
// interface thread is joining at stop. The position read is the one sampled
// on the previous call (every other second), which is all the nudge needs.
#include <atomic>
#include <cstdint>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPoint>
#include <QThread>

#include "core/session/sessionhooks.h"
#include "platform/queuedjob.h"

namespace telvo::gui {
namespace {

// x in the high half, y in the low half; kUnknown until the first sample.
constexpr uint64_t kUnknown = ~uint64_t{0};
std::atomic<uint64_t> g_pointer{kUnknown};

uint64_t pack(const QPoint& point) {
    return (uint64_t(uint32_t(point.x())) << 32) | uint32_t(point.y());
}

bool onInterfaceThread(QCoreApplication* application) {
    return application->thread() == QThread::currentThread();
}

bool pointerPosition(int* x, int* y) {
    QCoreApplication* application = QCoreApplication::instance();
    if (qobject_cast<QGuiApplication*>(application) == nullptr)
        return false;
    if (onInterfaceThread(application))
        g_pointer = pack(QCursor::pos());
    else
        platform::postToInterface([] { g_pointer = pack(QCursor::pos()); });
    const uint64_t sample = g_pointer.load();
    if (sample == kUnknown)
        return false;
    *x = int(int32_t(uint32_t(sample >> 32)));
    *y = int(int32_t(uint32_t(sample)));
    return true;
}

void movePointer(int x, int y) {
    QCoreApplication* application = QCoreApplication::instance();
    if (qobject_cast<QGuiApplication*>(application) == nullptr)
        return;
    auto move = [x, y] {
        QCursor::setPos(x, y);
        g_pointer = pack(QPoint(x, y));
    };
    if (onInterfaceThread(application))
        move();
    else
        platform::postToInterface(move);
}

const bool kHooked = [] {
    sessionHooks().pointerPosition = &pointerPosition;
    sessionHooks().movePointer = &movePointer;
    return true;
}();

}  // namespace
}  // namespace telvo::gui
