#include "platform/beep.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace telvo::platform {

namespace detail {
inline std::atomic<BeepHook>& beepHookSlot() {
    static std::atomic<BeepHook> hook{nullptr};
    return hook;
}
}  // namespace detail

void setBeepHook(BeepHook hook) {
    detail::beepHookSlot().store(hook);
}

BeepHook beepHook() {
    return detail::beepHookSlot().load();
}

void beep(int frequency, int durationMs) {
    if (BeepHook hook = beepHook()) {
        hook(frequency, durationMs);
        return;
    }
    // The bell has no pitch; the caller still expects the tone's time to pass.
    int tty = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    int fd = tty >= 0 ? tty : STDERR_FILENO;
    [[maybe_unused]] ssize_t written = ::write(fd, "\a", 1);
    if (tty >= 0)
        ::close(tty);
    if (durationMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(durationMs));
}

}  // namespace telvo::platform
