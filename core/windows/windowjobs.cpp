/*
 * Runs jobs on the interface thread and keeps a table, guarded by g_mutex, of the closing steps of
 * watched windows. watchWindow enters the steps; windowDestroyed takes them out and runs them, so
 * they run at most once for each watch. closeSessionWindows closes the windows of one session this
 * way and then clears its dialog list.
 */
#include "core/windows/windowjobs.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/windowregistry.h"
#include "telvo/wm.h"

namespace telvo::windows {

namespace {

struct Watched {
    ICQSession* session;
    std::function<void()> closed;
};

std::mutex g_mutex;
std::unordered_map<TelvoWindow, Watched>& watched() {
    static std::unordered_map<TelvoWindow, Watched> map;
    return map;
}
std::atomic<int32_t> g_token{0};

}  // namespace

WindowHost& windowHost() {
    static WindowHost host;
    return host;
}

void runOnInterface(std::function<void()> job) {
    WindowHost& host = windowHost();
    if (!host.onInterfaceThread || host.onInterfaceThread() || !host.post) {
        job();
        return;
    }
    host.post(std::move(job));
}

int32_t nextToken() {
    int32_t token = g_token.fetch_add(1) + 1;
    // Past 2147483647 the counter turns negative and starts again at 1, because callers test for a
    // positive token.
    if (token <= 0) {
        g_token.store(1);
        token = 1;
    }
    return token;
}

TelvoParam send(TelvoWindow window, uint32_t message, TelvoParam first, TelvoParam second) {
    return platform::sendMessage(window, message, first, second);
}

void sendText(TelvoWindow window, int id, const std::string& text) {
    platform::sendMessage(window, UM_SETTEXT, id, reinterpret_cast<TelvoParam>(text.c_str()));
}

void watchWindow(ICQSession* session, TelvoWindow window, std::function<void()> closed) {
    std::lock_guard lock(g_mutex);
    watched()[window] = Watched{session, std::move(closed)};
}

void windowDestroyed(TelvoWindow window) {
    std::function<void()> closed;
    {
        std::lock_guard lock(g_mutex);
        auto it = watched().find(window);
        if (it == watched().end())
            return;
        // Moved out so the steps run without the lock; they may reach watchWindow or
        // windowDestroyed, and g_mutex is not recursive.
        closed = std::move(it->second.closed);
        watched().erase(it);
    }
    if (closed)
        closed();
}

void closeSessionWindows(ICQSession* session) {
    std::vector<TelvoWindow> windows;
    {
        std::lock_guard lock(g_mutex);
        for (const auto& [window, entry] : watched())
            if (entry.session == session)
                windows.push_back(window);
    }
    // Works on a copy, since closing erases entries from the table.
    for (TelvoWindow window : windows) {
        platform::sendMessage(window, TELVO_WM_CLOSE, 0, 0);
        // A window that ignored the close still gets its closing steps, so
        // nothing it held outlives the session.
        windowDestroyed(window);
    }
    clearDialogs(session);
}

}  // namespace telvo::windows
