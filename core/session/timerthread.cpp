#include <chrono>
#include <thread>

#include "core/session/sessionhooks.h"
#include "core/session/sessionthreads.h"
#include "core/session/settings.h"
#include "platform/commandchannel.h"
#include "platform/networkwatch.h"
#include "platform/windowregistry.h"
#include "telvo/core.h"
#include "telvo/wm.h"

namespace telvo::session {

namespace {

constexpr int kRoundsPerBlink = 20;
constexpr int kIdleMs = 10;
constexpr int kSweepEveryMinutes = 12;
// A blink round every 21 idle rounds of 10 ms; with nothing blinking the next
// round is due just after the clock's next second, when the second's work is.
constexpr auto kBlinkPeriod = std::chrono::milliseconds((kRoundsPerBlink + 1) * kIdleMs);
constexpr auto kAfterTheSecond = std::chrono::milliseconds(2);

using Steady = std::chrono::steady_clock;

struct TimerState {
    bool moveMouse = false;
    int pointerX = -1;
    int pointerY = -1;
    uint8_t rounds = 0;
    int blinkCounter = 0;
    int minuteCounter = 0;
    int lastSecond = -1;
    int lastMinute = -1;
    // a lost connection is retried at once when the network comes back
    platform::NetworkWatch network;
};

void readClock(ICQSession* session) {
    // The clock is asked before the lock is taken, so log writers wait just for the copy.
    DateTime now = sessionClock(session)->now();
    std::lock_guard<std::mutex> lock(session->logMutex);
    session->clock = now;
}

DateTime clockCopy(ICQSession* session) {
    std::lock_guard<std::mutex> lock(session->logMutex);
    return session->clock;
}

// An idle pointer moves by one pixel and back, every other second.
void nudgePointer(TimerState& state) {
    SessionHooks& hooks = sessionHooks();
    int x = 0;
    int y = 0;
    if (hooks.pointerPosition == nullptr || !hooks.pointerPosition(&x, &y))
        return;
    // Flipping the lowest bit moves 100 to 101 and, on the next nudge, 101 back to 100, so the
    // pointer doesn't drift.
    if (x == state.pointerX && y == state.pointerY && hooks.movePointer != nullptr) {
        x ^= 1;
        y ^= 1;
        hooks.movePointer(x, y);
    }
    // Keeps the position after the nudge; otherwise the next comparison would take that move for
    // the user's own.
    state.pointerX = x;
    state.pointerY = y;
}

void everySecond(ICQSession* session, TimerState& state) {
    SessionHooks& hooks = sessionHooks();
    if (hooks.transfersSecond != nullptr)
        hooks.transfersSecond(session);
    if (hooks.verifyEvent != nullptr)
        hooks.verifyEvent(session);
    if (state.moveMouse)
        nudgePointer(state);
    if (hooks.protocolSecond != nullptr)
        hooks.protocolSecond(session);
    if (hooks.contactsSecond != nullptr)
        hooks.contactsSecond(session);
}

void everyMinute(ICQSession* session, TimerState& state) {
    SessionHooks& hooks = sessionHooks();
    if (hooks.broadcast != nullptr)
        hooks.broadcast(session, UM_MINUTE, reinterpret_cast<TelvoParam>(session),
                        reinterpret_cast<TelvoParam>(&session->clock));
    if (hooks.protocolMinute != nullptr)
        hooks.protocolMinute(session);
    if (hooks.contactsMinute != nullptr)
        hooks.contactsMinute(session);
    // Counts changes of minute, so the first sweep comes at the twelfth change after the thread
    // starts.
    if (++state.minuteCounter >= kSweepEveryMinutes) {
        state.minuteCounter = 0;
        if (hooks.sweepUserDatabase != nullptr)
            hooks.sweepUserDatabase(session);
    }
}

void blinkRound(ICQSession* session, TimerState& state) {
    SessionHooks& hooks = sessionHooks();
    if (hooks.blinkStep != nullptr)
        hooks.blinkStep(session, state.blinkCounter);
    if (hooks.blinkContacts != nullptr && hooks.blinkContacts(session)) {
        TelvoWindow main = session->mainWindow.load();
        if (main != 0)
            platform::postMessage(main, UM_LISTREPAINT, 0, 0);
    }

    if (state.network.cameBack() && sessionHooks().retryNow != nullptr &&
        sessionHooks().retryNow(session) != 0)
        ICQWriteSysLog(session, "Network is back: logging on");

    readClock(session);
    DateTime now = clockCopy(session);
    // birthdayCheck stores the day it looked at in lastDay, so this holds once for each new date.
    if (now.day != session->lastDay.load())
        birthdayCheck(session);
    // Tests for a different second, not for elapsed time: after a round that took three seconds
    // the jobs run once, not three times.
    if (now.seconds != state.lastSecond) {
        everySecond(session, state);
        state.lastSecond = now.seconds;
    }
    ++state.blinkCounter;
    if (now.minutes != state.lastMinute) {
        state.lastMinute = now.minutes;
        everyMinute(session, state);
    }
}

bool somethingBlinks(ICQSession* session) {
    if ((session->flags.load() & (SF_CONNECTING | SF_SYSTEM_WAITING)) != 0)
        return true;
    auto blinking = sessionHooks().contactsBlinking;
    // without the hook nobody can tell: blink as always
    return blinking == nullptr || blinking(session);
}

Steady::time_point nextSecond(Steady::time_point now) {
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    auto intoSecond = sinceEpoch - std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    return now +
           std::chrono::duration_cast<Steady::duration>(std::chrono::seconds(1) - intoSecond) +
           kAfterTheSecond;
}

// When the next round is due on the system clock.
Steady::time_point nextRound(ICQSession* session, Steady::time_point lastRound,
                             Steady::time_point second) {
    if (somethingBlinks(session))
        return std::min(second, lastRound + kBlinkPeriod);
    return second;
}

}  // namespace

// Works on session->clock, so readClock must have run before. A missing key reads as -1, which
// matches no day or month.
void birthdayCheck(ICQSession* session) {
    DateTime today = clockCopy(session);
    session->lastDay.store(today.day);
    const std::string application = uinApplication(session->uin);
    bool birthday = readNumber(session->profile, application, "BDAY", -1) == today.day &&
                    readNumber(session->profile, application, "BMONTH", -1) == today.month;
    // The atomic call returns the flags from before the change. If the bit was clear and today is
    // the birthday, changed is true and the status goes out once; a repeated check finds the bit
    // set and sends nothing.
    uint32_t before =
        birthday ? session->flags.fetch_or(SF_BIRTHDAY) : session->flags.fetch_and(~SF_BIRTHDAY);
    bool changed = ((before & SF_BIRTHDAY) != 0) != birthday;
    if (changed && sessionHooks().sendStatus != nullptr)
        sessionHooks().sendStatus(session);
}

void timerThreadMain(ICQSession* session) {
    TimerState state;
    state.network.open();
    state.moveMouse = readNumber(session->profile, "ReservedKeys", "MoveMouse", 0) != 0;
    if (state.moveMouse && sessionHooks().pointerPosition != nullptr)
        sessionHooks().pointerPosition(&state.pointerX, &state.pointerY);
    readClock(session);
    birthdayCheck(session);
    DateTime start = clockCopy(session);
    state.lastSecond = start.seconds;
    state.lastMinute = start.minutes;

    CommandQueue* queue = session->threads->queue.get();
    Clock* clock = sessionClock(session);
    // A clock a test moves by hand is looked at every 10 ms; the real one lets
    // the thread sleep until its next deadline or a wake.
    const bool realClock = clock == systemClock();
    int channel =
        queue != nullptr && queue->server() != nullptr ? queue->server()->descriptor() : -1;
    Steady::time_point lastRound = Steady::now();
    Steady::time_point second = nextSecond(lastRound);
    while (session->running.load() == 1) {
        if ((session->flags.load() & SF_LIST_REBUILD) != 0 &&
            sessionHooks().rebuildContactView != nullptr)
            sessionHooks().rebuildContactView(session);

        Steady::time_point now = Steady::now();
        bool due = realClock ? now >= nextRound(session, lastRound, second)
                             : ++state.rounds > kRoundsPerBlink;
        if (due) {
            state.rounds = 0;
            lastRound = now;
            second = nextSecond(now);
            if (session->running.load() == 1)
                blinkRound(session, state);
        }

        if (session->running.load() == 1 && queue != nullptr && queue->waiting()) {
            QueueElement element;
            if (queue->read(&element))
                handleQueueElement(session, element);
            std::this_thread::yield();
        } else if (realClock) {
            session->threads->wake.sleepUntil(nextRound(session, lastRound, second), channel);
        } else {
            clock->sleepMs(kIdleMs);
        }
    }
}

}  // namespace telvo::session
