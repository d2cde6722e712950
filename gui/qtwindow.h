#pragma once

#include <string>

#include <QFont>
#include <QWidget>

#include "platform/controls.h"
#include "platform/qtcontrols.h"
#include "platform/windowregistry.h"

namespace telvo::gui {

// A window of the interface: a widget with a handle of the window registry
// whose control host is the platform's, over the widget and its children.
class QtWindow : public QWidget, public platform::MessageReceiver {
  public:
    explicit QtWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~QtWindow() override;

    TelvoWindow handle() const { return m_handle; }
    // Drops the handle: later posts are dropped. Called when the window closes.
    void releaseHandle();

    static QtWindow* fromHandle(TelvoWindow window);

    // The window's controls by id, as the control API reaches them.
    platform::QtControlHost& controls() { return m_controls; }
    const platform::QtControlHost& controls() const { return m_controls; }
    QWidget* control(int id) const { return m_controls.control(id); }

  private:
    platform::QtControlHost m_controls{this};
    TelvoWindow m_handle = 0;
};

// The loop that delivers posted messages on the interface (GUI) thread.
platform::MessageLoop* interfaceLoop();
bool onInterfaceThread();

// A font named the classic way ("8.Helv"), and the font of a font setting.
QFont fontFromName(const std::string& name);
QFont settingFont(ICQSession* session, int fontId);

using platform::ListControl;
using platform::setControlId;

}  // namespace telvo::gui
