#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "telvo/types.h"

namespace telvo::platform {

// Access to a window's child controls by their numeric ids, so that code below
// the interface libraries reads and sets dialog controls without knowing Qt.
// A window that supports it registers a ControlHost for its handle.
class ControlHost {
  public:
    virtual ~ControlHost() = default;
    virtual bool hasControl(int id) const = 0;
    virtual std::string text(int id) const = 0;
    virtual void setText(int id, const std::string& text) = 0;
    virtual bool enabled(int id) const = 0;
    virtual void setEnabled(int id, bool enabled) = 0;
    virtual bool checked(int id) const = 0;
    virtual void setChecked(int id, bool checked) = 0;
    // List controls: items with an attached value.
    virtual int itemCount(int id) const = 0;
    virtual int insertItem(int id, const std::string& text, intptr_t value, bool sorted) = 0;
    virtual std::string itemText(int id, int index) const = 0;
    virtual intptr_t itemValue(int id, int index) const = 0;
    virtual int selectedItem(int id) const = 0;  // -1 none
    virtual void selectItem(int id, int index) = 0;
    virtual void deleteAllItems(int id) = 0;
    // Sliders.
    virtual int sliderPosition(int id) const = 0;
    virtual void setSliderPosition(int id, int position) = 0;
};

// One host per window; registering again replaces it. The host must outlive
// its registration. Calls reach the host on the caller's thread: a Qt host is
// only used from the interface thread.
void registerControlHost(TelvoWindow window, ControlHost* host);
void unregisterControlHost(TelvoWindow window);
// The registered host, or null.
ControlHost* controlHost(TelvoWindow window);
bool hasControl(TelvoWindow window, int id);

// Each call does nothing (or answers empty / 0 / -1) when the window has no host
// or the control does not exist.
std::string controlText(TelvoWindow window, int id);
// The text into a caller's buffer of size bytes: at most size - 1 bytes, cut at
// a UTF-8 character boundary, always terminated (when size > 0). Returns the
// bytes copied.
size_t copyControlText(TelvoWindow window, int id, char* buffer, size_t size);
void setControlText(TelvoWindow window, int id, const std::string& text);
bool controlEnabled(TelvoWindow window, int id);
void setControlEnabled(TelvoWindow window, int id, bool enabled);
bool controlChecked(TelvoWindow window, int id);
void setControlChecked(TelvoWindow window, int id, bool checked);
int controlItemCount(TelvoWindow window, int id);
int insertControlItem(TelvoWindow window, int id, const std::string& text, intptr_t value,
                      bool sorted);
std::string controlItemText(TelvoWindow window, int id, int index);
intptr_t controlItemValue(TelvoWindow window, int id, int index);
int controlSelectedItem(TelvoWindow window, int id);
void selectControlItem(TelvoWindow window, int id, int index);
void deleteAllControlItems(TelvoWindow window, int id);
int controlSliderPosition(TelvoWindow window, int id);
void setControlSliderPosition(TelvoWindow window, int id, int position);

}  // namespace telvo::platform
