// Fills the session's hooks of notifications, plug-ins and history.
#include "core/session/sessionhooks.h"
#include "telvo/events.h"
#include "telvo/history.h"
#include "telvo/plugin.h"
#include "telvo/sound.h"

namespace {

constexpr int kTuneWaitMs = 5000;

// Fits systemEvent to the hook's signature; the extra parameter is dropped.
void systemEventHook(ICQSession* session, int event, TelvoParam) {
    telvo::notify::systemEvent(session, event);
}

void unloadHook(ICQSession* session) {
    // Comes first because the start-up job initializes plug-ins, which must not happen once they
    // are being unloaded.
    telvo::notify::cancelAfterStartup(session);
    telvo::plugins::unloadPlugins(session);
    telvo::history::closeAllUserFiles(session);
    telvo::history::stopHistoryIndex(session);
    // tunes hold the session; it must outlive them
    telvo::sound::waitForTunes(kTuneWaitMs);
}

// Runs during static initialization, so the hooks are set without an explicit call. unloadPlugins
// gets the wrapper above, which also closes files and stops the index.
const bool kHooked = [] {
    telvo::SessionHooks& hooks = telvo::sessionHooks();
    hooks.blinkStep = &telvo::notify::blinkStep;
    hooks.broadcast = &ICQWinBroadcast;
    hooks.systemEvent = &systemEventHook;
    hooks.afterStartup = &telvo::notify::afterStartup;
    hooks.loadPlugins = &telvo::plugins::loadPlugins;
    hooks.unloadPlugins = &unloadHook;
    return true;
}();

}  // namespace
