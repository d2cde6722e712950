#include "core/session/sessionhooks.h"
#include "core/session/sessionthreads.h"
#include "core/session/sessionwait.h"
#include "platform/windowregistry.h"
#include "telvo/core.h"

namespace telvo::session {

namespace {
constexpr int kMainWindowRounds = 400;
constexpr int kRoundMs = 10;
}  // namespace

void startupThreadMain(ICQSession* session) {
    SessionHooks& hooks = sessionHooks();
    loadSoundModule(session);
    if (hooks.getHostId != nullptr)
        session->hostAddress.store(hooks.getHostId());
    if (hooks.loadContacts != nullptr)
        hooks.loadContacts(session);
    else
        ICQWriteSysLog(session, "Contact list not available");
    if (hooks.startHistoryIndex != nullptr)
        hooks.startHistoryIndex(session);
    if (hooks.loadPlugins != nullptr)
        hooks.loadPlugins(session);

    if (sessionClock(session) == systemClock()) {
        waitForSessionChange(
            [session] { return session->mainWindow.load() != 0 || session->running.load() == 0; },
            std::chrono::milliseconds(kMainWindowRounds * kRoundMs));
    } else {
        // a clock a test moves by hand: its rounds, not real time
        for (int round = 0; round < kMainWindowRounds && session->mainWindow.load() == 0 &&
                            session->running.load() != 0;
             ++round)
            sessionClock(session)->sleepMs(kRoundMs);
    }
    if (session->mainWindow.load() == 0 || session->running.load() == 0)
        return;

    // dialog library, plug-in initialisation, desktop object and the auto-away
    // watch touch the interface, so they run there as one posted job
    if (hooks.afterStartup != nullptr)
        hooks.afterStartup(session);
}

}  // namespace telvo::session
