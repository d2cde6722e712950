#include "loader/stopsignals.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <fcntl.h>
#include <unistd.h>

namespace telvo::loader {

namespace {

// What a signal handler may touch: the pipe's write end and a counter.
int g_pipe[2] = {-1, -1};
std::atomic<int> g_signals{0};
static_assert(std::atomic<int>::is_always_lock_free);
bool g_stopping = false;

// Dialogs that open while the stop runs are closed as they come.
constexpr int kDialogSweepMs = 50;
// An orderly stop that wedges somewhere still ends the process.
constexpr auto kStopDeadline = std::chrono::seconds(10);

void onSignal(int number) {
    int saved = errno;
    if (g_signals.fetch_add(1) > 0)
        _exit(128 + number);
    unsigned char byte = static_cast<unsigned char>(number);
    ssize_t written = ::write(g_pipe[1], &byte, 1);
    (void)written;
    errno = saved;
}

// A modal dialog runs its own loop that quitting the application does not
// end: each is rejected, as its Cancel would.
void closeDialogs() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog != nullptr && dialog->isVisible())
            dialog->reject();
    }
}

}  // namespace

bool stopRequested() {
    return g_stopping;
}

void watchStopSignals(std::function<void()> stop) {
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [notifier, stop = std::move(stop)] {
                         unsigned char byte = 0;
                         int number = SIGTERM;
                         while (::read(g_pipe[0], &byte, 1) == 1) number = byte;
                         notifier->setEnabled(false);
                         g_stopping = true;
                         std::thread([number] {
                             std::this_thread::sleep_for(kStopDeadline);
                             _exit(128 + number);
                         }).detach();
                         auto* sweep = new QTimer(qApp);
                         QObject::connect(sweep, &QTimer::timeout, sweep, closeDialogs);
                         sweep->start(kDialogSweepMs);
                         closeDialogs();
                         stop();
                     });
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(number, &action, nullptr);
}

}  // namespace telvo::loader
