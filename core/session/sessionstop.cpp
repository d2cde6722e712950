#include <chrono>
#include <thread>

#include "common/lockedlist.h"
#include "core/session/sessionhooks.h"
#include "core/session/sessionthreads.h"
#include "core/session/sessionwait.h"
#include "core/session/syslog.h"
#include "platform/beep.h"
#include "platform/windowregistry.h"
#include "telvo/core.h"
#include "telvo/wm.h"

namespace telvo::session {

namespace {

constexpr int kCancelRounds = 30;
constexpr int kRoundMs = 10;
// After the beeps a thread still gets this long before the session is leaked.
constexpr int kLastWaitMs = 5000;

bool tokenAlive(const std::atomic<int32_t>& token) {
    return token.load() > 0;
}

// The startup thread is not counted here; anyAlive adds it, together with the threads of other
// parts.
bool fiveAlive(ICQSession* session) {
    SessionThreads* threads = session->threads;
    return threads->udp.running() || threads->timer.running() || tokenAlive(session->tcpThread) ||
           tokenAlive(session->fileThread) || tokenAlive(session->chatThread);
}

bool anyAlive(ICQSession* session) {
    SessionHooks& hooks = sessionHooks();
    return fiveAlive(session) || session->threads->startup.running() ||
           (hooks.otherThreadsAlive != nullptr && hooks.otherThreadsAlive(session) > 0);
}

void sleepMs(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void forEachSocket(ICQSession* session, int (*action)(int32_t)) {
    if (action == nullptr)
        return;
    for (auto* socket :
         {&session->udpSocket, &session->chatSocket, &session->tcpSocket, &session->fileSocket}) {
        int32_t handle = socket->load();
        if (handle > 0)
            action(handle);
    }
}

// Runs at most 30 rounds of 10 ms, about 300 ms, and ends early once the five are gone. Handles
// are read afresh each round, so a socket opened meanwhile is reached too. With a null action it
// only waits.
void waitWhileAlive(ICQSession* session, int (*action)(int32_t)) {
    for (int round = 0; round < kCancelRounds && fiveAlive(session); ++round) {
        forEachSocket(session, action);
        sleepMs(kRoundMs);
    }
}

// Waits until nothing of the session runs; false after the bound.
bool waitForAll(ICQSession* session, int milliseconds) {
    // With a bound of 5000 ms this sleeps 500 times and gives up at the next check.
    for (int waited = 0; anyAlive(session); waited += kRoundMs) {
        if (waited >= milliseconds)
            return false;
        sleepMs(kRoundMs);
    }
    return true;
}

void nameStuckThreads(ICQSession* session) {
    SessionThreads* threads = session->threads;
    struct Named {
        const char* name;
        bool alive;
    } order[] = {
        {"UDP", threads->udp.running()},
        {"Timer", threads->timer.running()},
        {"TCP", tokenAlive(session->tcpThread)},
        {"Chat Listener", tokenAlive(session->chatThread)},
        {"File", tokenAlive(session->fileThread)},
    };
    // Counts list positions, not stuck threads, so the number of beeps identifies the thread: a
    // stuck Chat Listener alone gives four.
    int counter = 1;
    for (const Named& thread : order) {
        if (thread.alive) {
            for (int beeps = 0; beeps < counter; ++beeps) {
                platform::beep(1500, 150);
                sleepMs(250);
            }
            ICQWriteSysLog(session, "Can't stop %s thread", thread.name);
        }
        ++counter;
    }
}

void joinOwn(SessionThreads* threads) {
    for (platform::NamedThread* thread : {&threads->udp, &threads->timer, &threads->startup})
        thread->join();
}

void stopSession(ICQSession* session) {
    SessionHooks& hooks = sessionHooks();
    if (hooks.removeAutoAway != nullptr)
        hooks.removeAutoAway(session);
    if (hooks.setMode != nullptr)
        hooks.setMode(session, -1);

    TelvoWindow options = session->optionsWindow.load();
    if (options != 0)
        platform::postMessage(options, TELVO_WM_CLOSE, 0, 0);
    // the receiver clears every session flag as it ends: what changed is read first
    bool listChanged = (session->flags.load() & SF_LIST_CHANGED) != 0;
    session->running.store(0);
    wakeTimer(session);
    sessionChanged();

    if (hooks.cancelTransfers != nullptr)
        hooks.cancelTransfers(session);
    if (listChanged || (session->flags.load() & SF_LIST_CHANGED) != 0) {
        session->flags.fetch_or(SF_LIST_CHANGED);
        if (hooks.saveContacts != nullptr)
            hooks.saveContacts(session);
    }

    waitWhileAlive(session, hooks.cancelSocket);
    if (hooks.removeTransfers != nullptr)
        hooks.removeTransfers(session);
    waitWhileAlive(session, hooks.closeSocket);
    // what the receiver changed while it ended (a refusal it was filing) is
    // saved once it is gone
    if ((session->flags.load() & SF_LIST_CHANGED) != 0 && hooks.saveContacts != nullptr)
        hooks.saveContacts(session);

    // the interface thread calls stop after its loop, so posted closes would
    // never be handled: windows go now, directly
    if (hooks.destroyWindows != nullptr)
        hooks.destroyWindows(session);
    else if (hooks.broadcast != nullptr)
        hooks.broadcast(session, TELVO_WM_CLOSE, 0, 0);

    nameStuckThreads(session);

    if (hooks.releaseContactWindows != nullptr)
        hooks.releaseContactWindows(session);
    if (session->dialogManager.load() != 0 && hooks.terminateDialogs != nullptr)
        hooks.terminateDialogs(session, session->dialogManager.load());
    if (hooks.unloadPlugins != nullptr)
        hooks.unloadPlugins(session);

    if (!waitForAll(session, kLastWaitMs)) {
        // a thread still uses the record: leaking it is the only safe choice
        ICQWriteSysLog(session, "Session threads still running, session memory kept");
        SessionThreads* threads = session->threads;
        for (platform::NamedThread* thread : {&threads->udp, &threads->timer, &threads->startup})
            thread->detach();
        return;
    }
    joinOwn(session->threads);
    // a start-up thread still loading contacts during the unload above went
    // on to start the history index and the plug-ins: they must end before
    // the session is freed
    if (hooks.unloadPlugins != nullptr)
        hooks.unloadPlugins(session);

    for (telvo::LockedList** list :
         {&session->pendingPackets, &session->contacts, &session->systemEvents, &session->transfers,
          &session->plugins, &session->dialogs, &session->peerConnections})
        if (*list != nullptr)
            destroyList(list);
    if (hooks.releaseProtocol != nullptr)
        hooks.releaseProtocol(session);
    unloadSoundModule(session);

    closeSystemLog(session, "Stopped");
    session->commandQueue = nullptr;
    session->threads->queue.reset();
    delete session->threads;
    delete session;
}

}  // namespace

}  // namespace telvo::session

// Returns 0 in every case, so the result does not tell whether the session was freed or kept. The
// caller must not use the pointer afterwards.
extern "C" int ICQStop(ICQSession* session) {
    if (session == nullptr)
        return 0;
    try {
        telvo::session::stopSession(session);
    } catch (...) {
    }
    return 0;
}
