/*
 * Turns each tick into messages for the main window: one while the session is connecting, and one
 * with an icon while system events are waiting.
 */
#include "common/lockedlist.h"
#include "platform/windowregistry.h"
#include "telvo/events.h"
#include "telvo/wm.h"

namespace telvo::notify {

void blinkStep(ICQSession* session, int tick) {
    if (session == nullptr)
        return;
    TelvoWindow main = session->mainWindow.load();
    if (main == 0)
        return;
    if ((session->flags.load() & SF_CONNECTING) != 0)
        platform::postMessage(main, UM_CONNECTING, tick, 0);
    if (session->systemEvents != nullptr && listCount(session->systemEvents) > 0) {
        // Odd ticks pick icon 0 and even ticks icon 1, so 3 then 4 blinks; while systemShown is
        // set, icon 0 stays.
        bool first = (tick & 1) != 0 || session->systemShown.load() != nullptr;
        platform::postMessage(main, UM_SYSTEMICON, session->systemIcons[first ? 0 : 1].load(),
                              tick);
    }
}

}  // namespace telvo::notify
