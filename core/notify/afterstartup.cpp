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
// runs on the interface thread. One per loop, kept for the life of the process.
class JobWindow final : public platform::MessageReceiver {
  public:
    TelvoParam receive(uint32_t, TelvoParam, TelvoParam second) override {
        (*reinterpret_cast<std::function<void()>*>(second))();
        return 0;
    }
};

constexpr uint32_t kRunJob = 1;

void releaseJob(void* block) {
    delete static_cast<std::function<void()>*>(block);
}

bool postToLoopOf(TelvoWindow window, std::function<void()> job) {
    platform::MessageLoop* loop = platform::windowLoop(window);
    if (loop == nullptr)
        return false;
    struct Known {
        TelvoWindow handle = 0;
        std::unique_ptr<JobWindow> receiver;
    };
    static std::mutex lock;
    static std::map<platform::MessageLoop*, Known> windows;
    TelvoWindow target = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        Known& known = windows[loop];
        // a loop at the address of one that has gone gets a window of its own
        if (known.handle == 0 || platform::windowLoop(known.handle) != loop) {
            if (known.handle != 0)
                platform::unregisterWindow(known.handle);
            known.receiver = std::make_unique<JobWindow>();
            known.handle = platform::registerWindow(known.receiver.get(), loop);
        }
        target = known.handle;
    }
    auto* block = new std::function<void()>(std::move(job));
    return platform::postOwnedMessage(target, kRunJob, 0, block, &releaseJob);
}

// Jobs not yet run, by session: a session that stops first must not be
// reached by its job later.
std::mutex g_pendingLock;
std::map<ICQSession*, std::shared_ptr<std::atomic<bool>>> g_pending;

}  // namespace

void afterStartup(ICQSession* session) {
    if (session == nullptr)
        return;
    auto live = std::make_shared<std::atomic<bool>>(true);
    {
        std::lock_guard<std::mutex> lock(g_pendingLock);
        g_pending[session] = live;
    }
    auto job = [session, live] {
        {
            std::lock_guard<std::mutex> lock(g_pendingLock);
            if (!live->load())
                return;
            auto found = g_pending.find(session);
            if (found != g_pending.end() && found->second == live)
                g_pending.erase(found);
        }
        runAfterStartup(session);
    };
    StartupSteps& steps = startupSteps();
    if (steps.postToInterface)
        steps.postToInterface(job);
    else if (!postToLoopOf(session->mainWindow.load(), job))
        ICQWriteSysLog(session, "No main window: start-up notifications skipped");
}

void cancelAfterStartup(ICQSession* session) {
    std::lock_guard<std::mutex> lock(g_pendingLock);
    auto found = g_pending.find(session);
    if (found == g_pending.end())
        return;
    found->second->store(false);
    g_pending.erase(found);
}

}  // namespace telvo::notify
