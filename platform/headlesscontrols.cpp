/*
 * Keeps the state of controls in a map from id to a plain record. The methods that work on
 * controls take m_mutex, look the id up with find and read or change the record; an unknown id
 * yields a neutral value or is ignored, so addControl has to come before the setters. attach and
 * the destructor tie the object to a window handle, and they use m_window without the lock.
 */
#include "platform/headlesscontrols.h"

#include <algorithm>

namespace telvo::platform {

HeadlessControls::HeadlessControls(TelvoWindow window) {
    attach(window);
}

// Unregistering keeps the window from leading to a destroyed host.
HeadlessControls::~HeadlessControls() {
    if (m_window != 0)
        unregisterControlHost(m_window);
}

// Handle 0 stands for no window, so attach(0) only unregisters.
void HeadlessControls::attach(TelvoWindow window) {
    if (m_window != 0)
        unregisterControlHost(m_window);
    m_window = window;
    if (window != 0)
        registerControlHost(window, this);
}

void HeadlessControls::addControl(int id, const std::string& text) {
    std::lock_guard lock(m_mutex);
    Control control;
    control.text = text;
    // An id already present gets a fresh record: its items, slider range and setText count start
    // over.
    m_controls[id] = control;
}

void HeadlessControls::removeControl(int id) {
    std::lock_guard lock(m_mutex);
    m_controls.erase(id);
}

void HeadlessControls::setSliderRange(int id, int minimum, int maximum) {
    std::lock_guard lock(m_mutex);
    if (Control* c = find(id)) {
        // The bounds may come in either order, and std::clamp needs them sorted. With (10, 0) the
        // range becomes 0 to 10, and a position of 15 moves to 10.
        c->minimum = std::min(minimum, maximum);
        c->maximum = std::max(minimum, maximum);
        c->position = std::clamp(c->position, c->minimum, c->maximum);
    }
}

int HeadlessControls::setTextCount(int id) const {
    std::lock_guard lock(m_mutex);
    const Control* c = find(id);
    return c != nullptr ? c->setTextCount : 0;
}

// Both find overloads expect the caller to hold m_mutex; locking here would deadlock, as the mutex
// is not recursive. The pointer may be used only while that lock is held.
const HeadlessControls::Control* HeadlessControls::find(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : &it->second;
}

HeadlessControls::Control* HeadlessControls::find(int id) {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : &it->second;
}

bool HeadlessControls::hasControl(int id) const {
    std::lock_guard lock(m_mutex);
    return find(id) != nullptr;
}

std::string HeadlessControls::text(int id) const {
    std::lock_guard lock(m_mutex);
    const Control* c = find(id);
    return c != nullptr ? c->text : std::string();
}

void HeadlessControls::setText(int id, const std::string& text) {
    std::lock_guard lock(m_mutex);
    if (Control* c = find(id)) {
        c->text = text;
        // Counts calls, not changes: the same text set twice counts 2, while the text given to
        // addControl counts nothing.
        ++c->setTextCount;
    }
}

bool HeadlessControls::enabled(int id) const {
    std::lock_guard lock(m_mutex);
    const Control* c = find(id);
    return c != nullptr && c->enabled;
}

void HeadlessControls::setEnabled(int id, bool enabled) {
    std::lock_guard lock(m_mutex);
    if (Control* c = find(id))
        c->enabled = enabled;
}

bool HeadlessControls::checked(int id) const {
    std::lock_guard lock(m_mutex);
    const Control* c = find(id);
    return c != nullptr && c->checked;
}

void HeadlessControls::setChecked(int id, bool checked) {
    std::lock_guard lock(m_mutex);
    if (Control* c = find(id))
        c->checked = checked;
}

int HeadlessControls::itemCount(int id) const {
    std::lock_guard lock(m_mutex);
    const Control* c = find(id);
    return c != nullptr ? static_cast<int>(c->items.size()) : 0;
}

int HeadlessControls::insertItem(int id, const std::string& text, intptr_t value, bool sorted) {
    std::lock_guard lock(m_mutex);
    Control* c = find(id);
    if (c == nullptr)
        return -1;
    // Items "a" and "c" with a sorted "b": the search stops at "c", so "b" gets index 1. The
    // search relies on the list being in order already.
    auto at = c->items.end();
    if (sorted)
        at = std::find_if(c->items.begin(), c->items.end(),
                          [&](const auto& item) { return item.first > text; });
    // Taken before the insert, which may invalidate the iterator.
    int index = static_cast<int>(at - c->items.begin());
    c->items.insert(at, {text, value});
    // No selection is -1, below every index, and so stays -1.
    if (c->selected >= index)
        ++c->selected;  // the selection stays on its item
    return index;
}

std::string HeadlessControls::itemText(int id, int index) const {
    std::lock_guard lock(m_mutex);
    const Control* c = find(id);
    // A bad index and an unknown control give the same empty result; itemValue likewise gives 0
    // for both.
    if (c == nullptr || index < 0 || index >= static_cast<int>(c->items.size()))
        return {};
    return c->items[static_cast<size_t>(index)].first;
}

intptr_t HeadlessControls::itemValue(int id, int index) const {
    std::lock_guard lock(m_mutex);
    const Control* c = find(id);
    if (c == nullptr || index < 0 || index >= static_cast<int>(c->items.size()))
        return 0;
    return c->items[static_cast<size_t>(index)].second;
}

int HeadlessControls::selectedItem(int id) const {
    std::lock_guard lock(m_mutex);
    const Control* c = find(id);
    return c != nullptr ? c->selected : -1;
}

void HeadlessControls::selectItem(int id, int index) {
    std::lock_guard lock(m_mutex);
    if (Control* c = find(id))
        c->selected = index >= 0 && index < static_cast<int>(c->items.size()) ? index : -1;
}

void HeadlessControls::deleteAllItems(int id) {
    std::lock_guard lock(m_mutex);
    if (Control* c = find(id)) {
        c->items.clear();
        // The old index would point into an empty list.
        c->selected = -1;
    }
}

int HeadlessControls::sliderPosition(int id) const {
    std::lock_guard lock(m_mutex);
    const Control* c = find(id);
    return c != nullptr ? c->position : 0;
}

void HeadlessControls::setSliderPosition(int id, int position) {
    std::lock_guard lock(m_mutex);
    // Until setSliderRange is called the range is that of a 32-bit int, so the position is kept as
    // given.
    if (Control* c = find(id))
        c->position = std::clamp(position, c->minimum, c->maximum);
}

}  // namespace telvo::platform
