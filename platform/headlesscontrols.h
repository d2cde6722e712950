#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls.h"

namespace telvo::platform {

// Controls without a toolkit, for tests: each control is created by id and
// keeps what the control API sets. Registered for a window handle on
// construction when one is given. Thread-safe.
class HeadlessControls final : public ControlHost {
  public:
    explicit HeadlessControls(TelvoWindow window = 0);
    ~HeadlessControls() override;
    HeadlessControls(const HeadlessControls&) = delete;
    HeadlessControls& operator=(const HeadlessControls&) = delete;

    // Registers for a window (unregistering any earlier one).
    void attach(TelvoWindow window);
    TelvoWindow window() const { return m_window; }

    // A new control starts enabled, unchecked, empty, without selection, at 0.
    void addControl(int id, const std::string& text = {});
    void removeControl(int id);
    // Slider range; positions set outside it are clamped.
    void setSliderRange(int id, int minimum, int maximum);

    // How often setText reached the control (for "set once" checks).
    int setTextCount(int id) const;

    bool hasControl(int id) const override;
    std::string text(int id) const override;
    void setText(int id, const std::string& text) override;
    bool enabled(int id) const override;
    void setEnabled(int id, bool enabled) override;
    bool checked(int id) const override;
    void setChecked(int id, bool checked) override;
    int itemCount(int id) const override;
    // Sorted insert goes before the first item that compares greater (byte
    // order), so equal texts keep their order of insertion. -1 when no control.
    int insertItem(int id, const std::string& text, intptr_t value, bool sorted) override;
    std::string itemText(int id, int index) const override;
    intptr_t itemValue(int id, int index) const override;
    int selectedItem(int id) const override;
    // An index outside the list clears the selection.
    void selectItem(int id, int index) override;
    void deleteAllItems(int id) override;
    int sliderPosition(int id) const override;
    void setSliderPosition(int id, int position) override;

  private:
    struct Control {
        std::string text;
        bool enabled = true;
        bool checked = false;
        std::vector<std::pair<std::string, intptr_t>> items;
        int selected = -1;
        int position = 0;
        int minimum = INT32_MIN;
        int maximum = INT32_MAX;
        int setTextCount = 0;
    };
    const Control* find(int id) const;
    Control* find(int id);

    TelvoWindow m_window = 0;
    mutable std::mutex m_mutex;
    std::map<int, Control> m_controls;
};

}  // namespace telvo::platform
