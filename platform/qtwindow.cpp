/*
 * Connects widgets to the window registry and runs queued messages on the application's thread.
 * schedule() posts an event that carries only a window handle; when Qt delivers it, event() asks
 * the registry to deliver that window's queue, and QtWindow::receive() passes messages to the
 * handler. Two dynamic properties on the widget lead back from it to its handle and its QtWindow,
 * and release() clears them.
 */
#include "platform/qtwindow.h"

#include <mutex>

#include <QCoreApplication>
#include <QVariant>

#include "platform/controls.h"
#include "platform/qtcontrols.h"
#include "platform/threadhandoff.h"

namespace telvo::platform {

namespace {

constexpr const char* kWindowProperty = "telvoWindow";
constexpr const char* kBindingProperty = "telvoBinding";

class DeliverEvent final : public QEvent {
  public:
    explicit DeliverEvent(TelvoWindow window)
        : QEvent(QtMessageLoop::eventType()), m_window(window) {}
    TelvoWindow window() const { return m_window; }

  private:
    TelvoWindow m_window;
};

}  // namespace

QtMessageLoop::QtMessageLoop() = default;

QtMessageLoop* QtMessageLoop::instance() {
    static QtMessageLoop* loop = [] {
        auto* made = new QtMessageLoop;
        // The first call may come from another thread, and Qt delivers posted events in the thread
        // the receiver belongs to, hence the move.
        if (QCoreApplication* app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return loop;
}

QEvent::Type QtMessageLoop::eventType() {
    // registerEventType() hands out a new number on each call, so the result is kept in a static;
    // posting and receiving must agree on it.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void QtMessageLoop::schedule(TelvoWindow window) {
    // Without an application nothing would run the event; the messages stay
    // queued until the window is unregistered, which drops them.
    if (QCoreApplication::instance() == nullptr)
        return;
    auto* event = new DeliverEvent(window);
    // Must precede postEvent(): from then on Qt owns the event, and the other thread may already
    // have run and deleted it.
    handOff(event);
    QCoreApplication::postEvent(this, event);
}

bool QtMessageLoop::event(QEvent* event) {
    if (event->type() == eventType()) {
        takeOver(event);
        deliverQueued(static_cast<DeliverEvent*>(event)->window());
        return true;
    }
    return QObject::event(event);
}

QtWindow::QtWindow(QWidget* widget, Handler handler, bool withControls)
    : QObject(widget), m_widget(widget), m_handler(std::move(handler)) {
    // Registration comes first because the control host and the widget's properties both need the
    // handle.
    m_handle = registerWindow(this, QtMessageLoop::instance());
    if (withControls && widget != nullptr) {
        m_controls = std::make_unique<QtControlHost>(widget);
        registerControlHost(m_handle, m_controls.get());
    }
    if (widget != nullptr) {
        widget->setProperty(kWindowProperty, QVariant::fromValue<quint32>(m_handle));
        widget->setProperty(kBindingProperty,
                            QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(this)));
    }
}

QtWindow::~QtWindow() {
    release();
}

void QtWindow::release() {
    // A zero handle marks the window as released, so the destructor can follow an explicit
    // release() without harm.
    if (m_handle == 0)
        return;
    // Done while m_handle still holds the value the host was registered under; the host object
    // itself lives until this object is destroyed.
    if (m_controls != nullptr)
        unregisterControlHost(m_handle);
    unregisterWindow(m_handle);
    m_handle = 0;
    // The QPointer is null if the widget is already being torn down. Otherwise clearing the
    // properties keeps widgetBinding() from returning a stale pointer.
    if (m_widget != nullptr) {
        m_widget->setProperty(kWindowProperty, QVariant());
        m_widget->setProperty(kBindingProperty, QVariant());
    }
}

TelvoParam QtWindow::receive(uint32_t message, TelvoParam first, TelvoParam second) {
    return m_handler ? m_handler(message, first, second) : 0;
}

TelvoWindow registerWidgetWindow(QWidget* widget, QtWindow::Handler handler, bool withControls) {
    if (widget == nullptr)
        return 0;
    // Not a leak: the constructor makes the widget its parent, which deletes it.
    auto* binding = new QtWindow(widget, std::move(handler), withControls);
    return binding->handle();
}

TelvoWindow widgetWindow(const QObject* widget) {
    if (widget == nullptr)
        return 0;
    QVariant value = widget->property(kWindowProperty);
    return value.isValid() ? value.value<quint32>() : 0;
}

QtWindow* widgetBinding(const QObject* widget) {
    if (widget == nullptr)
        return nullptr;
    QVariant value = widget->property(kBindingProperty);
    return value.isValid() ? reinterpret_cast<QtWindow*>(value.value<quintptr>()) : nullptr;
}

}  // namespace telvo::platform
