// A Qt widget with a handle of the window registry: posted messages reach it
// on the interface thread, and its child controls are reachable by their ids
// (dynamic property "controlId").
#pragma once

#include <string>

#include <QFont>
#include <QWidget>

#include "platform/controls.h"
#include "platform/windowregistry.h"

namespace telvo::gui {

// A control that is not a stock Qt widget but answers the list calls.
class ListControl {
  public:
    virtual ~ListControl() = default;
    virtual int count() const = 0;
    virtual int insert(const std::string& text, intptr_t value, bool sorted) = 0;
    virtual std::string textAt(int index) const = 0;
    virtual intptr_t valueAt(int index) const = 0;
    virtual int selected() const = 0;
    virtual void select(int index) = 0;
    virtual void clear() = 0;
};

class QtWindow : public QWidget, public platform::MessageReceiver, public platform::ControlHost {
  public:
    explicit QtWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~QtWindow() override;

    TelvoWindow handle() const { return m_handle; }
    // Drops the handle: later posts are dropped. Called when the window closes.
    void releaseHandle();

    static QtWindow* fromHandle(TelvoWindow window);

    // ControlHost
    bool hasControl(int id) const override;
    std::string text(int id) const override;
    void setText(int id, const std::string& text) override;
    bool enabled(int id) const override;
    void setEnabled(int id, bool enabled) override;
    bool checked(int id) const override;
    void setChecked(int id, bool checked) override;
    int itemCount(int id) const override;
    int insertItem(int id, const std::string& text, intptr_t value, bool sorted) override;
    std::string itemText(int id, int index) const override;
    intptr_t itemValue(int id, int index) const override;
    int selectedItem(int id) const override;
    void selectItem(int id, int index) override;
    void deleteAllItems(int id) override;
    int sliderPosition(int id) const override;
    void setSliderPosition(int id, int position) override;

    QWidget* control(int id) const;

  private:
    TelvoWindow m_handle = 0;
};

// The loop that delivers posted messages on the interface (GUI) thread.
platform::MessageLoop* interfaceLoop();
bool onInterfaceThread();

// A font named the classic way ("8.Helv"), and the font of a font setting.
QFont fontFromName(const std::string& name);
QFont settingFont(ICQSession* session, int fontId);

// Tags a child widget with its control id.
void setControlId(QWidget* widget, int id);

}  // namespace telvo::gui
