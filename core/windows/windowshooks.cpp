// Hands the window jobs to the contact list and the broadcasts when the core
// library loads.
#include "core/contacts/deliveryhooks.h"
#include "core/session/sessionhooks.h"
#include "telvo/windows.h"

namespace telvo::windows {
void installDialogWalker();
}

namespace {

struct InstallWindowJobs {
    InstallWindowJobs() {
        telvo::contacts::ContactHooks& hooks = telvo::contacts::contactHooks();
        hooks.autoOpen = &ICQAutoOpen;
        hooks.showMessage = &telvo::windows::showMessage;
        hooks.userClick = &ICQUserClick;
        hooks.systemClick = &ICQSystemClick;
        telvo::windows::installDialogWalker();
        telvo::sessionHooks().destroyWindows = &telvo::windows::closeSessionWindows;
    }
};
const InstallWindowJobs g_install;

}  // namespace
