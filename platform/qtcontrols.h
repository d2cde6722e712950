#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/controls.h"

namespace telvo::platform {

// The dynamic property that carries a child widget's control id.
inline constexpr const char* kControlIdProperty = "controlId";

// Gives a widget its control id.
void setControlId(QWidget* widget, int id);
// The first descendant of root (or root itself) whose "controlId" is id.
QWidget* findControl(QWidget* root, int id);

// The control API over a window's child widgets, found by "controlId".
// Understands QLineEdit, QTextEdit, QPlainTextEdit, QLabel, QPushButton,
// QCheckBox, QRadioButton (any QAbstractButton), QListWidget, QComboBox and
// QSlider (any QAbstractSlider). Text of a list is the selected item's; an
// item's value is kept as Qt::UserRole. Interface thread only.
class QtControlHost final : public ControlHost {
  public:
    explicit QtControlHost(QWidget* root);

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
    QWidget* control(int id) const;
    QPointer<QWidget> m_root;
};

}  // namespace telvo::platform
