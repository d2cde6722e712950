/*
 * Turns stop signals into a normal call on the interface thread through a pipe. The handler writes
 * one byte, the event loop sees the pipe readable, and the notifier runs stop.
 */
#include "loader/stopsignals.h"

#include <atomic>
#include <csignal>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <fcntl.h>
#include <unistd.h>

namespace telvo::loader {

namespace {

// What a signal handler may touch: the pipe's write end and a counter.
int g_pipe[2] = {-1, -1};
std::atomic<int> g_signals{0};
// A counter with a lock could deadlock when the signal interrupts its holder.
static_assert(std::atomic<int>::is_always_lock_free);

void onSignal(int number) {
    // The counter is never reset, so any second signal exits at once, for instance with 143 for
    // SIGTERM (128 + 15).
    if (g_signals.fetch_add(1) > 0)
        _exit(128 + number);
    unsigned char byte = static_cast<unsigned char>(number);
    ssize_t written = ::write(g_pipe[1], &byte, 1);
    (void)written;
}

}  // namespace

void watchStopSignals(std::function<void()> stop) {
    // A second call changes nothing, and if the pipe cannot be made the signals keep their earlier
    // handling.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [notifier, stop = std::move(stop)] {
                         unsigned char byte = 0;
                         while (::read(g_pipe[0], &byte, 1) == 1) {
                         }
                         notifier->setEnabled(false);
                         stop();
                     });
    // Installed last, so that the pipe and its reader exist before the first signal can arrive.
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(number, &action, nullptr);
}

}  // namespace telvo::loader
