/*
 * Runs a job directly when already on the interface thread or either host callback is unset,
 * otherwise posts it.
 */
#include "core/control/controlrequests.h"
#include "telvo/windows.h"

namespace telvo::control {

void runOnInterface(std::function<void()> job) {
    windows::WindowHost& host = windows::windowHost();
    if (host.post && host.onInterfaceThread && !host.onInterfaceThread())
        host.post(std::move(job));
    else
        job();
}

}  // namespace telvo::control
