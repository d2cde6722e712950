// The base of every window and page of the dialog library: a registered
// window whose children are reachable by control id, with the messages all
// of them share (session, data block, activation, close, alerts).
#pragma once

#include <QString>

#include "gui/qtwindow.h"
#include "telvo/dialogdata.h"

class QCloseEvent;
class QKeyEvent;

namespace telvo::dialogs {

class DialogWindow : public gui::QtWindow {
  public:
    explicit DialogWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~DialogWindow() override;

    TelvoParam receive(uint32_t message, TelvoParam first, TelvoParam second) override;

    ICQDialogData* data() const { return m_data; }
    ICQSession* session() const;

  protected:
    // Messages a window handles itself; true when handled.
    virtual bool onMessage(uint32_t message, TelvoParam first, TelvoParam second,
                           TelvoParam& result);
    // The block arrived (UM_SETDATA).
    virtual void dataArrived() {}
    // Enter presses the default button and Esc the cancel button; without
    // one, Escape closes a window of its own while "ESC2CLOSE" is on.
    void keyPressEvent(QKeyEvent* event) override;
    // The first show puts the tab order in reading order.
    void showEvent(QShowEvent* event) override;
    // Stores the window's place under name, once: the first close with a session.
    void storePlaceOnce(const char* name);

    ICQDialogData* m_data = nullptr;
    ICQSession* m_session = nullptr;

  private:
    bool m_placeStored = false;
    bool m_tabsOrdered = false;
};

// The core's string id, or fallback when the table has none.
QString coreText(int id, const char* fallback = "");
// This library's string id (empty when missing).
QString dialogText(int id);

}  // namespace telvo::dialogs
