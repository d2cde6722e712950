#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/controls.h"

namespace telvo::platform {

// The dynamic property that carries a child widget's control id.
inline constexpr const char* kControlIdProperty = "controlId";

// Gives a widget its control id.
void setControlId(QWidget* widget, int id);
// The first descendant of root whose "controlId" is id, else root itself when
// it carries that id.
QWidget* findControl(QWidget* root, int id);

// A drawn list (not a stock Qt item view) that answers the list calls.
class ListControl {
  public:
    virtual ~ListControl() = default;
    virtual int count() const = 0;
    virtual int insert(const std::string& text, intptr_t value, bool sorted) = 0;
    virtual std::string textAt(int index) const = 0;
    virtual intptr_t valueAt(int index) const = 0;
    virtual int selected() const = 0;  // -1 none
    virtual void select(int index) = 0;
    virtual void clear() = 0;
};

// The control API over a window's child widgets, found by "controlId".
// Understands QLineEdit, QTextEdit, QPlainTextEdit, QLabel, any
// QAbstractButton, QGroupBox (its title), QListWidget, QComboBox, any
// QAbstractSlider and widgets implementing ListControl. A drawn widget takes
// part through Qt properties "text" and "checked"; any other widget's text is
// its window title. Text of a list is the selected item's; an item's value is
// kept as Qt::UserRole. Interface thread only.
class QtControlHost final : public ControlHost {
  public:
    explicit QtControlHost(QWidget* root);

    QWidget* control(int id) const;

    bool hasControl(int id) const override;
    std::string text(int id) const override;
    void setText(int id, const std::string& text) override;
    bool enabled(int id) const override;
    void setEnabled(int id, bool enabled) override;
    bool checked(int id) const override;
    void setChecked(int id, bool checked) override;
    int itemCount(int id) const override;
    // Sorted insert: before the first item whose UTF-8 text compares greater.
    int insertItem(int id, const std::string& text, intptr_t value, bool sorted) override;
    std::string itemText(int id, int index) const override;
    intptr_t itemValue(int id, int index) const override;
    int selectedItem(int id) const override;
    void selectItem(int id, int index) override;
    void deleteAllItems(int id) override;
    int sliderPosition(int id) const override;
    void setSliderPosition(int id, int position) override;

  private:
    QPointer<QWidget> m_root;
};

}  // namespace telvo::platform
