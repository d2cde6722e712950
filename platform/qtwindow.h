#pragma once

#include <functional>
#include <memory>

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/windowregistry.h"

namespace telvo::platform {

class QtControlHost;

// The interface thread's message loop: each schedule() posts a custom QEvent
// (thread-safe), and the event delivers the window's queued messages on the
// thread of the application object.
class QtMessageLoop final : public QObject, public MessageLoop {
  public:
    // The one loop of the application thread, made on first use; needs a
    // QCoreApplication. It is never deleted, so late posts from core threads
    // stay safe while the application shuts down.
    static QtMessageLoop* instance();
    static QEvent::Type eventType();

    void schedule(TelvoWindow window) override;

  protected:
    bool event(QEvent* event) override;

  private:
    QtMessageLoop();
};

// Makes a widget a window of the registry for as long as it lives: messages
// reach the handler on the interface thread (posts through QtMessageLoop,
// sends directly). It is a child object of the widget, so it unregisters when
// the widget is destroyed; release() does so earlier, which a widget whose
// handler uses its own members calls first thing in its destructor.
class QtWindow final : public QObject, public MessageReceiver {
  public:
    using Handler = std::function<TelvoParam(uint32_t, TelvoParam, TelvoParam)>;

    // With controls, a QtControlHost over the widget is registered for the
    // handle too, so the control API reaches its children by "controlId".
    QtWindow(QWidget* widget, Handler handler, bool withControls = true);
    ~QtWindow() override;

    TelvoWindow handle() const { return m_handle; }
    QWidget* widget() const { return m_widget; }
    // Unregisters the window and its controls; safe to call twice.
    void release();

    TelvoParam receive(uint32_t message, TelvoParam first, TelvoParam second) override;

  private:
    QPointer<QWidget> m_widget;
    Handler m_handler;
    std::unique_ptr<QtControlHost> m_controls;
    TelvoWindow m_handle = 0;
};

// Registers the widget (see QtWindow) and returns its new handle.
TelvoWindow registerWidgetWindow(QWidget* widget, QtWindow::Handler handler,
                                 bool withControls = true);
// The handle a widget was registered under (kept in property "telvoWindow"),
// or 0.
TelvoWindow widgetWindow(const QObject* widget);
// The binding object of a registered widget, or null.
QtWindow* widgetBinding(const QObject* widget);

}  // namespace telvo::platform
