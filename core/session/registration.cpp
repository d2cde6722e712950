/*
 * Attaches the interface's main window to a session and gives C callers access to its profile,
 * sound state and memory. Registering claims the window slot, hands the window its session, runs
 * the first-run or options step and then raises the startup event. Claiming the slot also ends the
 * startup thread's wait, which polls it. A null session is refused by each entry point, and
 * registering and allocating turn exceptions into 0 or null.
 */
#include "core/session/sessionhooks.h"
#include "core/session/sessionthreads.h"
#include "core/session/settings.h"
#include "platform/beep.h"
#include "platform/windowregistry.h"
#include "telvo/alerts.h"
#include "telvo/core.h"
#include "telvo/wm.h"

namespace telvo::session {

namespace {

// The login server written at the first run.
constexpr const char* kDefaultServer = "localhost";
constexpr int kNewReleaseText = 6117;
constexpr int kDcplusMissing = 13;
constexpr int kDcplusLocation = 484;

int registerMain(ICQSession* session, TelvoWindow window, ICQWindowFactory factory) {
    TelvoWindow none = 0;
    if (session->mainWindow.load() != 0)
        return 0;
    // The load above is only a quick exit. This exchange decides when two calls race: one window
    // wins and the other call returns 0.
    if (window != 0 && !session->mainWindow.compare_exchange_strong(none, window))
        return 0;
    session->windowFactory.store(factory);
    // Without a window only the factory is kept. The slot stays free, so a later call can still
    // bring the window.
    if (window == 0)
        return 1;

    SessionHooks& hooks = sessionHooks();
    if (hooks.checkVersion != nullptr && hooks.checkVersion(session) == 0) {
        platform::beep(3000, 100);
        ICQWriteSysLog(session, "Invalid network stack detected");
    }
    platform::sendMessage(window, UM_SESSION, reinterpret_cast<TelvoParam>(session),
                          static_cast<TelvoParam>(session->uin));

    const std::string application = uinApplication(session->uin);
    int32_t configure = readNumber(session->profile, application, "Configure", 0);
    // Configure 2 skips this step. Absent or 0 counts as a first run and writes the server; other
    // values, such as 1, show the new-release text. Both cases then open the options.
    if (configure != 2) {
        if (configure == 0) {
            writeText(session->profile, application, "SERVER", kDefaultServer);
        } else if (hooks.messageBox != nullptr) {
            hooks.messageBox(session, kNewReleaseText);
        }
        if (hooks.openOptions != nullptr)
            hooks.openOptions(session);
        else
            ICQWriteSysLog(session, "Options notebook not available");
    }
    if (readNumber(session->profile, application, "DCPLUS", 0) != 0 &&
        session->recodeEntry.load() == nullptr)
        ICQPostWarning(window, kDcplusMissing, kDcplusLocation, "START");

    int32_t mode = session->mode.load();
    if (hooks.systemEvent != nullptr)
        hooks.systemEvent(session, SYSEVT_STARTUP, mode & ICQ_STATUS_MASK);
    else
        platform::postMessage(window, UM_SYSTEMEVENT, SYSEVT_STARTUP, mode & ICQ_STATUS_MASK);
    platform::postMessage(window, UM_RECEIVER, session->udpSocket.load() > 0 ? 1 : 0, 0);
    return 1;
}

}  // namespace

}  // namespace telvo::session

extern "C" int ICQRegister(ICQSession* session, TelvoWindow window, ICQWindowFactory factory) {
    if (session == nullptr)
        return 0;
    try {
        return telvo::session::registerMain(session, window, factory);
    } catch (...) {
        return 0;
    }
}

extern "C" int ICQDeRegister(ICQSession* session, TelvoWindow window) {
    if (session == nullptr)
        return 0;
    TelvoWindow expected = window;
    // Window 0 is refused first, because it would match the empty slot of an unregistered session
    // and report success.
    if (window == 0 || !session->mainWindow.compare_exchange_strong(expected, 0))
        return 0;
    session->windowFactory.store(nullptr);
    return 1;
}

extern "C" TelvoProfile ICQQueryInifile(ICQSession* session) {
    return session != nullptr ? session->profile : 0;
}

// Testing one entry is enough, since loadSoundModule publishes both or neither.
extern "C" int ICQMMLoaded(ICQSession* session) {
    return session != nullptr && session->playWaveEntry.load() != nullptr ? 1 : 0;
}

extern "C" void* ICQAllocMemory(ICQSession* session, uint16_t size) {
    if (session == nullptr)
        return nullptr;
    try {
        return session->memory.allocate(size);
    } catch (...) {
        return nullptr;
    }
}

extern "C" void ICQFreeMemory(ICQSession* session, void* block) {
    if (session == nullptr || block == nullptr)
        return;
    session->memory.release(block);
}

// The result points into the session record, so it is valid only until ICQStop deletes that
// record.
extern "C" void* ICQQueryMemoryManager(ICQSession* session) {
    return session != nullptr ? &session->memory : nullptr;
}
