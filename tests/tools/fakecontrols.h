/*
 * Keeps the controls of one window in memory, so code that works through the ControlHost interface
 * can run without a real window. The constructor registers the object under its window handle and
 * the destructor takes it out, so it has to live as long as that handle is in use. Controls are
 * made with add() first: hasControl() accepts an unknown id, while the other lookups use map::at
 * and throw std::out_of_range.
 */
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/controls.h"

// A window's controls kept in memory, readable by id.
class FakeControls : public telvo::platform::ControlHost {
  public:
    struct Item {
        std::string text;
        intptr_t value;
    };
    struct Control {
        std::string text;
        bool enabled = true;
        bool checked = false;
        std::vector<Item> items;
        // An index into items, or -1 while nothing is selected; insertItem and deleteAllItems keep
        // it in step with the list.
        int selected = -1;
        int slider = 0;
    };

    explicit FakeControls(TelvoWindow window) : m_window(window) {
        telvo::platform::registerControlHost(window, this);
    }
    ~FakeControls() override { telvo::platform::unregisterControlHost(m_window); }

    // Adding an id that already exists replaces its text and keeps the rest of its state. The
    // returned reference stays valid when more controls are added, because std::map does not move
    // its elements.
    Control& add(int id, const std::string& text = {}) {
        Control& control = m_controls[id];
        control.text = text;
        return control;
    }
    Control& at(int id) { return m_controls.at(id); }

    bool hasControl(int id) const override { return m_controls.count(id) != 0; }
    std::string text(int id) const override { return m_controls.at(id).text; }
    void setText(int id, const std::string& text) override { m_controls.at(id).text = text; }
    bool enabled(int id) const override { return m_controls.at(id).enabled; }
    void setEnabled(int id, bool enabled) override { m_controls.at(id).enabled = enabled; }
    bool checked(int id) const override { return m_controls.at(id).checked; }
    void setChecked(int id, bool checked) override { m_controls.at(id).checked = checked; }
    int itemCount(int id) const override {
        return static_cast<int>(m_controls.at(id).items.size());
    }
    int insertItem(int id, const std::string& text, intptr_t value, bool sorted) override {
        auto& items = m_controls.at(id).items;
        auto where = items.end();
        // Goes before the first item with a greater text, so equal texts keep their order of
        // insertion: "b" into "a", "c" gets index 1. This relies on the list being sorted already.
        if (sorted) {
            where = std::find_if(items.begin(), items.end(),
                                 [&](const Item& item) { return text < item.text; });
        }
        // Worked out before the insert, which makes the iterator invalid.
        int index = static_cast<int>(where - items.begin());
        items.insert(where, Item{text, value});
        int& selected = m_controls.at(id).selected;
        // Keeps the same item selected when the new one lands at or before it: with item 1
        // selected, an insert at 0 moves the selection to 2. The -1 for no selection is below
        // every index and stays.
        if (selected >= index)
            ++selected;
        return index;
    }
    std::string itemText(int id, int index) const override {
        return m_controls.at(id).items.at(index).text;
    }
    intptr_t itemValue(int id, int index) const override {
        return m_controls.at(id).items.at(index).value;
    }
    int selectedItem(int id) const override { return m_controls.at(id).selected; }
    void selectItem(int id, int index) override { m_controls.at(id).selected = index; }
    void deleteAllItems(int id) override {
        m_controls.at(id).items.clear();
        m_controls.at(id).selected = -1;
    }
    int sliderPosition(int id) const override { return m_controls.at(id).slider; }
    void setSliderPosition(int id, int position) override { m_controls.at(id).slider = position; }

  private:
    TelvoWindow m_window;
    std::map<int, Control> m_controls;
};
