/*
 * Forwards reads and changes of dialog controls to the ControlHost registered for a window, found
 * in one process-wide map. Nearly every access goes through withControl, which takes the lock,
 * finds the host, asks it whether the control exists and runs the call before unlocking. The map
 * only borrows its hosts, so an owner must unregister before it destroys one. Missing windows or
 * controls give a neutral answer and no error, so hasControl is the way to tell such an answer
 * from a real one.
 */
#include "platform/controls.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/iconvtext.h"

namespace telvo::platform {

namespace detail {

struct ControlRegistry {
    // Held across the host call, so a host is never unregistered under a
    // caller; recursive because a Qt host's signals may come back here.
    std::recursive_mutex mutex;
    // Borrowed pointers, never deleted here. A null is never stored, since registerControlHost
    // turns it into an erase, so lookups need no null check.
    std::unordered_map<TelvoWindow, ControlHost*> hosts;
};

// One object for the process, however many libraries link this layer.
inline ControlRegistry& controlRegistry() {
    // Built on first use, and by the language's rules just once even when several threads arrive
    // together, so hosts may register during static initialisation.
    static ControlRegistry registry;
    return registry;
}

}  // namespace detail

namespace {

// Runs call(host) when the window has a host that has the control, else
// answers fallback.
template <typename Result, typename Call>
Result withControl(TelvoWindow window, int id, Result fallback, Call call) {
    // Result is deduced from fallback alone when the caller passes a lambda, so the type of
    // fallback decides what is returned: a plain 0 would cut a wider host value down to int.
    auto& r = detail::controlRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.hosts.find(window);
    // The end check must come before the host is used; hasControl already runs under the lock.
    if (window == 0 || it == r.hosts.end() || !it->second->hasControl(id))
        return fallback;
    return call(*it->second);
}

template <typename Call>
void withControlDo(TelvoWindow window, int id, Call call) {
    // withControl has to return something, so setters pass a dummy 0 that is dropped here.
    withControl(window, id, 0, [&](ControlHost& host) {
        call(host);
        return 0;
    });
}

}  // namespace

void registerControlHost(TelvoWindow window, ControlHost* host) {
    if (window == 0)
        return;
    // Replacing or erasing waits for a call that another thread has running on the old host.
    auto& r = detail::controlRegistry();
    std::lock_guard lock(r.mutex);
    if (host == nullptr)
        r.hosts.erase(window);
    else
        r.hosts[window] = host;
}

void unregisterControlHost(TelvoWindow window) {
    auto& r = detail::controlRegistry();
    // Once this returns, no other thread is still inside a withControl call on the host. On the
    // thread that holds the lock it goes straight through, so a host can be unregistered from
    // within its own call.
    std::lock_guard lock(r.mutex);
    r.hosts.erase(window);
}

ControlHost* controlHost(TelvoWindow window) {
    auto& r = detail::controlRegistry();
    // The lock covers only the lookup. The caller uses the returned pointer without it and must
    // itself make sure the host stays registered and alive.
    std::lock_guard lock(r.mutex);
    auto it = r.hosts.find(window);
    return it == r.hosts.end() ? nullptr : it->second;
}

bool hasControl(TelvoWindow window, int id) {
    return withControl(window, id, false, [](ControlHost&) { return true; });
}

std::string controlText(TelvoWindow window, int id) {
    return withControl(window, id, std::string(), [&](ControlHost& h) { return h.text(id); });
}

size_t copyControlText(TelvoWindow window, int id, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0)
        return 0;
    // controlText returns a copy, so the lock is already released while the bytes are cut and
    // copied.
    std::string text = controlText(window, id);
    // One byte is kept for the terminator. With size 4 and the text "abé", which takes 4 bytes,
    // the limit of 3 falls inside the last character, so 2 bytes are copied and 2 is returned.
    size_t length = utf8Boundary(text, size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return length;
}

void setControlText(TelvoWindow window, int id, const std::string& text) {
    withControlDo(window, id, [&](ControlHost& h) { h.setText(id, text); });
}

bool controlEnabled(TelvoWindow window, int id) {
    // False stands for a disabled control as well as for a missing one.
    return withControl(window, id, false, [&](ControlHost& h) { return h.enabled(id); });
}

void setControlEnabled(TelvoWindow window, int id, bool enabled) {
    withControlDo(window, id, [&](ControlHost& h) { h.setEnabled(id, enabled); });
}

bool controlChecked(TelvoWindow window, int id) {
    return withControl(window, id, false, [&](ControlHost& h) { return h.checked(id); });
}

void setControlChecked(TelvoWindow window, int id, bool checked) {
    withControlDo(window, id, [&](ControlHost& h) { h.setChecked(id, checked); });
}

int controlItemCount(TelvoWindow window, int id) {
    return withControl(window, id, 0, [&](ControlHost& h) { return h.itemCount(id); });
}

int insertControlItem(TelvoWindow window, int id, const std::string& text, intptr_t value,
                      bool sorted) {
    return withControl(window, id, -1,
                       [&](ControlHost& h) { return h.insertItem(id, text, value, sorted); });
}

std::string controlItemText(TelvoWindow window, int id, int index) {
    return withControl(window, id, std::string(),
                       [&](ControlHost& h) { return h.itemText(id, index); });
}

intptr_t controlItemValue(TelvoWindow window, int id, int index) {
    // The typed zero keeps the full width, as an item value may hold a pointer.
    return withControl(window, id, intptr_t(0),
                       [&](ControlHost& h) { return h.itemValue(id, index); });
}

int controlSelectedItem(TelvoWindow window, int id) {
    // -1 covers both no selection and no such control.
    return withControl(window, id, -1, [&](ControlHost& h) { return h.selectedItem(id); });
}

void selectControlItem(TelvoWindow window, int id, int index) {
    withControlDo(window, id, [&](ControlHost& h) { h.selectItem(id, index); });
}

void deleteAllControlItems(TelvoWindow window, int id) {
    withControlDo(window, id, [&](ControlHost& h) { h.deleteAllItems(id); });
}

int controlSliderPosition(TelvoWindow window, int id) {
    // 0 may also be a real position.
    return withControl(window, id, 0, [&](ControlHost& h) { return h.sliderPosition(id); });
}

void setControlSliderPosition(TelvoWindow window, int id, int position) {
    withControlDo(window, id, [&](ControlHost& h) { h.setSliderPosition(id, position); });
}

}  // namespace telvo::platform
