#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include <dlfcn.h>

#include "core/notify/profileaccess.h"
#include "platform/windowregistry.h"
#include "telvo/core.h"
#include "telvo/events.h"
#include "telvo/plugin.h"
#include "telvo/wm.h"

namespace telvo::notify {

StartupSteps& startupSteps() {
    static StartupSteps steps;
    return steps;
}

namespace {

using ToolsEntry = int (*)(ICQSession*);

// The tools library links against this one, so its exports are found in the
// process rather than linked.
ToolsEntry toolsEntry(const char* name) {
    return reinterpret_cast<ToolsEntry>(::dlsym(RTLD_DEFAULT, name));
}

void runAfterStartup(ICQSession* session) {
    TelvoWindow main = session->mainWindow.load();
    if (main == 0 || session->running.load() == 0)
        return;
    StartupSteps& steps = startupSteps();
    if (steps.initializeDialogs)
        session->dialogManager.store(steps.initializeDialogs(session));
    // this job runs on the main window's own thread, so sending is allowed
    if ((session->flags.load() & SF_CONNECTING) != 0)
        platform::sendMessage(main, UM_SYSTEMEVENT, SYSEVT_CONNECTING,
                              session->mode.load() & ICQ_STATUS_MASK);
    plugins::initializePlugins(session, main);
    if (profileNumber(session->profile, uinApplicationName(session->uin), "OBJECT", 1) != 0) {
        if (steps.createDesktopObject)
            steps.createDesktopObject(session);
        else if (auto create = toolsEntry("ICQCreateObject"))
            create(session);
    }
    if (steps.addAutoAway)
        steps.addAutoAway(session);
    else if (auto watch = toolsEntry("ICQAddAutoAway"))
        watch(session);
}

// A window of the core's own on the main window's loop: a job posted to it
// runs on the interface thread. Each session's job gets a window of its own,
// so a session that stops first can drop its job (and free it) with the window.
class JobWindow final : public platform::MessageReceiver {
  public:
    TelvoParam receive(uint32_t, TelvoParam, TelvoParam second) override {
        (*reinterpret_cast<std::function<void()>*>(second))();
        return 0;
    }
};

constexpr uint32_t kRunJob = 1;

JobWindow& jobReceiver() {
    static JobWindow receiver;
    return receiver;
}

void releaseJob(void* block) {
    delete static_cast<std::function<void()>*>(block);
}

struct Pending {
    std::shared_ptr<std::atomic<bool>> live;
    TelvoWindow window = 0;
};

// Jobs not yet run, by session: a session that stops first must not be
// reached by its job later.
std::mutex g_pendingLock;
std::map<ICQSession*, Pending> g_pending;

// Takes the session's pending job out of the table; its window is the
// caller's to close, outside the lock (closing waits for a running job).
TelvoWindow takePending(ICQSession* session, const std::shared_ptr<std::atomic<bool>>* only) {
    std::lock_guard<std::mutex> lock(g_pendingLock);
    auto found = g_pending.find(session);
    if (found == g_pending.end() || (only != nullptr && found->second.live != *only))
        return 0;
    found->second.live->store(false);
    TelvoWindow window = found->second.window;
    g_pending.erase(found);
    return window;
}

}  // namespace

void afterStartup(ICQSession* session) {
    if (session == nullptr)
        return;
    // a second start-up of the same record replaces the first job
    if (TelvoWindow old = takePending(session, nullptr))
        platform::unregisterWindow(old);
    auto live = std::make_shared<std::atomic<bool>>(true);
    auto job = [session, live] {
        TelvoWindow own = 0;
        {
            std::lock_guard<std::mutex> lock(g_pendingLock);
            if (!live->load())
                return;
            auto found = g_pending.find(session);
            if (found != g_pending.end() && found->second.live == live) {
                own = found->second.window;
                g_pending.erase(found);
            }
        }
        runAfterStartup(session);
        if (own != 0)
            platform::unregisterWindow(own);  // from its own handler: allowed
    };
    StartupSteps& steps = startupSteps();
    if (steps.postToInterface) {
        {
            std::lock_guard<std::mutex> lock(g_pendingLock);
            g_pending[session] = Pending{live, 0};
        }
        steps.postToInterface(job);
        return;
    }
    platform::MessageLoop* loop = platform::windowLoop(session->mainWindow.load());
    TelvoWindow window = loop ? platform::registerWindow(&jobReceiver(), loop) : 0;
    if (window == 0) {
        ICQWriteSysLog(session, "No main window: start-up notifications skipped");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(g_pendingLock);
        g_pending[session] = Pending{live, window};
    }
    auto* block = new std::function<void()>(std::move(job));
    if (!platform::postOwnedMessage(window, kRunJob, 0, block, &releaseJob)) {
        // the block is released by the refusal
        if (TelvoWindow own = takePending(session, &live))
            platform::unregisterWindow(own);
        ICQWriteSysLog(session, "No main window: start-up notifications skipped");
    }
}

void cancelAfterStartup(ICQSession* session) {
    // closing the window drops the queued job and frees it
    if (TelvoWindow window = takePending(session, nullptr))
        platform::unregisterWindow(window);
}

}  // namespace telvo::notify
