// Automatic away on a locked desktop: the tools library keeps the table and
// installs the watch with the first session; the watch itself is the
// platform's screen saver source, chosen here once the application exists.
#include "loader/interface.h"
#include "platform/lockwatch.h"
#include "telvo/kit.h"
#ifdef TELVO_HAVE_SCREENSAVER_WATCH
#include "platform/desktop/idlewatch.h"
#include "platform/screensaverwatch.h"
#endif

namespace telvo::loader {

void watchDesktopLock() {
#ifdef TELVO_HAVE_SCREENSAVER_WATCH
    platform::watchScreenSaver(&ICQLockupHook);
    ICQSetLockupWatch(&platform::installDesktopLockWatch, &platform::releaseDesktopLockWatch);
    platform::watchDesktopIdle(&ICQIdleHook);
#endif
}

}  // namespace telvo::loader
