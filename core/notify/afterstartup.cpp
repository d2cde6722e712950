#include "core/notify/profileaccess.h"
#include "platform/windowregistry.h"
#include "telvo/events.h"
#include "telvo/plugin.h"
#include "telvo/wm.h"

namespace telvo::notify {

StartupSteps& startupSteps() {
    static StartupSteps steps;
    return steps;
}

namespace {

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
    if (profileNumber(session->profile, uinApplicationName(session->uin), "OBJECT", 1) != 0 &&
        steps.createDesktopObject)
        steps.createDesktopObject(session);
    if (steps.addAutoAway)
        steps.addAutoAway(session);
}

}  // namespace

void afterStartup(ICQSession* session) {
    if (session == nullptr)
        return;
    StartupSteps& steps = startupSteps();
    if (steps.postToInterface)
        steps.postToInterface([session] { runAfterStartup(session); });
    else
        runAfterStartup(session);
}

}  // namespace telvo::notify
