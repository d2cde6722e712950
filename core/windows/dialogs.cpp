// Dialogs opened for the dialog library, and the session's dialog list that
// the broadcasts reach.
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/windows/kitcalls.h"
#include "core/windows/windowjobs.h"
#include "platform/windowregistry.h"
#include "telvo/alerts.h"
#include "telvo/dialogdata.h"
#include "telvo/events.h"
#include "telvo/windows.h"
#include "telvo/wm.h"

namespace telvo::windows {

namespace {

// One registered window of a session. A uin of 0 means no user was given, and a tag of -1 keeps
// the entry in the list but hides it from walkDialogs.
struct DialogEntry {
    TelvoWindow window;
    uint32_t uin;
    int32_t tag;
};

std::mutex g_dialogMutex;
// The map is built on first use, so it doesn't depend on the order in which globals are set up.
// Hold g_dialogMutex for as long as the reference is in use.
std::unordered_map<ICQSession*, std::vector<DialogEntry>>& dialogLists() {
    static std::unordered_map<ICQSession*, std::vector<DialogEntry>> lists;
    return lists;
}

// Visits a copy with the lock released, so a visitor can register or remove dialogs without a
// deadlock. A window removed during the walk may therefore still be visited.
void walkDialogs(ICQSession* session, notify::DialogVisitor visit, void* context) {
    std::vector<DialogEntry> copy;
    {
        std::lock_guard lock(g_dialogMutex);
        auto it = dialogLists().find(session);
        if (it != dialogLists().end())
            copy = it->second;
    }
    for (const DialogEntry& entry : copy)
        if (entry.tag != -1)
            visit(entry.window, entry.uin, context);
}

// Keeps one entry per window. Registering a window again replaces its tag but keeps the uin if no
// user is given: an entry with uin 12 and a null user stays at 12.
bool enterDialog(ICQSession* session, ICQUser* user, int32_t tag, TelvoWindow window) {
    std::lock_guard lock(g_dialogMutex);
    std::vector<DialogEntry>& list = dialogLists()[session];
    for (DialogEntry& entry : list)
        if (entry.window == window) {
            entry.tag = tag;
            if (user != nullptr)
                entry.uin = user->uin.load();
            return true;
        }
    list.push_back({window, user != nullptr ? user->uin.load() : 0, tag});
    return true;
}

void removeDialog(ICQSession* session, TelvoWindow window) {
    std::lock_guard lock(g_dialogMutex);
    auto it = dialogLists().find(session);
    if (it == dialogLists().end())
        return;
    std::erase_if(it->second, [window](const DialogEntry& e) { return e.window == window; });
}

void openDialog(ICQSession* session, uint32_t uin, TelvoWindow owner, const std::string& key,
                ICQWindowFunction function, void* argument) {
    auto data = std::make_unique<ICQDialogData>();
    std::memset(data.get(), 0, sizeof(ICQDialogData));
    // Looked up by number when the job runs, instead of carrying over the pointer that
    // ICQOpenWindow was given.
    ICQUser* user = uin != 0 ? ICQQueryUser(session, uin) : nullptr;
    data->session = session;
    data->uin = uin;
    data->user = user;
    data->profile = session->profile;
    std::strncpy(data->windowName, key.c_str(), ICQ_WINDOW_NAME_MAX);
    const int32_t token = nextToken();
    TelvoWindow window = function(session, owner, argument);
    // No window was made, so the unique_ptr frees the data on return.
    if (window == 0)
        return;
    enterDialog(session, user, token, window);
    data->window = window;
    // From here the watcher's callback owns the block and deletes it. It is in place before the
    // first message below, so the cleanup already exists if handling a message closes the window.
    ICQDialogData* block = data.release();
    watchWindow(session, window, [session, window, block] {
        ICQLoadString(session, "NICK", sizeof session->nick, session->nick, session->nick);
        TelvoWindow search = window;
        // Clears searchWindow just if it still names this window. A failed exchange overwrites its
        // first argument, hence the local copy.
        session->searchWindow.compare_exchange_strong(search, 0);
        removeDialog(session, window);
        delete block;
    });
    send(window, UM_SETSESSION, reinterpret_cast<TelvoParam>(session));
    send(window, UM_SETDATA, reinterpret_cast<TelvoParam>(block));
    ICQConfigureWindow(session, user, uin, window);
    if (!key.empty())
        ICQRestoreWindowPos(session, window, key.c_str(), 0, 0);
    // Posted, not sent, so it is handled from the queue after the setup above has been delivered
    // directly.
    platform::postMessage(window, UM_ACTIVATE, 0, 0);
}

}  // namespace

// Drops the list alone; the windows stay open and their data blocks stay with their watchers.
void clearDialogs(ICQSession* session) {
    std::lock_guard lock(g_dialogMutex);
    dialogLists().erase(session);
}

void installDialogWalker() {
    notify::setDialogWalker(&walkDialogs);
}

}  // namespace telvo::windows

using namespace telvo::windows;

extern "C" {

int ICQOpenWindow(ICQSession* session, ICQUser* user, TelvoWindow owner, const char* key,
                  ICQWindowFunction function, void* argument) {
    try {
        if (session == nullptr || function == nullptr)
            return 0;
        // The interface thread is exempt from the wait, as blocking it would hold up the window
        // work that runs there.
        if (session->mainWindow.load() == 0 &&
            !(windowHost().onInterfaceThread && windowHost().onInterfaceThread()))
            telvo::notify::waitForMainWindow(session);
        const uint32_t uin = user != nullptr ? user->uin.load() : 0;
        // Copied, and cut at the maximum length, because the caller's key may be gone when the job
        // runs.
        std::string name =
            key != nullptr ? std::string(key, strnlen(key, ICQ_WINDOW_NAME_MAX)) : "";
        runOnInterface([=] { openDialog(session, uin, owner, name, function, argument); });
        // Says that the job was handed over, not that the function made a window.
        return 1;
    } catch (...) {
        return 0;
    }
}

int ICQOpenSearch(ICQSession* session, ICQUser* user, TelvoWindow owner, const char* key,
                  ICQWindowFunction function, void* argument) {
    try {
        if (session == nullptr)
            return 0;
        // A search window already open is brought to the front and the new request's function is
        // not called.
        if (TelvoWindow search = session->searchWindow.load(); search != 0) {
            runOnInterface([search] {
                if (windowHost().focus)
                    windowHost().focus(search);
            });
            return 1;
        }
        return ICQOpenWindow(session, user, owner, key, function, argument);
    } catch (...) {
        return 0;
    }
}

int ICQUserDialog(ICQSession* session, ICQUser* user, int32_t tag, TelvoWindow window) {
    try {
        if (session == nullptr || window == 0)
            return 0;
        return enterDialog(session, user, tag, window) ? 1 : 0;
    } catch (...) {
        // Growing the list can throw; 7501 is the table's "Memory allocation error".
        ICQPostWarning(window, 7501, 1012, "INTERF");
        return 0;
    }
}

int ICQRegisterDialog(ICQSession* session, int32_t tag, TelvoWindow window) {
    // Without a user a new entry gets uin 0, and an existing one keeps its own.
    return ICQUserDialog(session, nullptr, tag, window);
}

int ICQDeRegisterDialog(ICQSession* session, TelvoWindow window) {
    try {
        if (session == nullptr)
            return 0;
        // Each exchange gets its own copy of window, since a failed one overwrites it with the
        // value found. systemThread is reset just when this was the system window.
        TelvoWindow system = window;
        if (session->systemWindow.compare_exchange_strong(system, 0))
            session->systemThread.store(-1);
        TelvoWindow search = window;
        session->searchWindow.compare_exchange_strong(search, 0);
        removeDialog(session, window);
    } catch (...) {
    }
    return 0;
}

}  // extern "C"
