// Where the connection stands, read from the core once a second: a thin line
// under the contact list while not online, and the same facts for the mode
// button and the tray icon's tooltip.
#pragma once

#include <functional>

#include <QCoreApplication>
#include <QLabel>
#include <QString>
#include <QTimer>

#include "telvo/types.h"

namespace telvo::gui {

class ConnectionLine : public QLabel {
    Q_DECLARE_TR_FUNCTIONS(ConnectionLine)

  public:
    static constexpr int kMinimumHeight = 18;

    ConnectionLine(QWidget* parent, ICQSession* session);

    void setSession(ICQSession* session) { m_session = session; }
    // The main window shut down: the session is about to stop.
    void detach() {
        m_tick.stop();
        m_session = nullptr;
    }
    // Reads the core again; onChange runs when anything the user sees changed.
    void refresh();

    // One line, or as many as the text needs at this width.
    int lineHeight(int width) const;

    int state() const { return m_state; }
    int retryIn() const { return m_retryIn; }
    // A lost or waiting connection with a logon planned: "Retry now" applies.
    bool retryPlanned() const;
    // The short form for the mode button; empty when the mode name says it all.
    QString buttonText() const;

    std::function<void()> onChange;

  private:
    ICQSession* m_session;
    QTimer m_tick;
    int m_state = -1;
    int m_retryIn = 0;
};

}  // namespace telvo::gui
