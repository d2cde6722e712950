/*
 * Builds a session record and starts its UDP, timer and startup threads. The command queue comes
 * first and acts as the instance lock for the UIN; then the password is settled, the configuration
 * loaded and the lists created. Threads start last, because they share the record. Without a new
 * queue, memory or a password the result is null, while a thread that cannot start is logged and
 * the session is returned without it.
 */
#include <cstring>
#include <new>

#include "common/lockedlist.h"
#include "core/session/sessionhooks.h"
#include "core/session/sessionthreads.h"
#include "core/session/settings.h"
#include "core/session/syslog.h"
#include "telvo/core.h"

namespace telvo::session {

namespace {

constexpr int32_t kDefaultServerPort = 4000;
constexpr size_t kPasswordChars = 9;

// Tokens count up from 1, so the field of a live thread is above zero; -1 marks one that ended or
// did not start.
std::atomic<int32_t> g_threadTokens{0};

void runUdpReceiver(ICQSession* session) {
    sessionHooks().udpReceiver(session);
    session->udpThread.store(-1);
}

void runTimer(ICQSession* session) {
    timerThreadMain(session);
    session->timerThread.store(-1);
}

// For exits before any thread runs. Deleting threads also destroys the command queue it owns.
void freeSession(ICQSession* session) {
    delete session->threads;
    delete session;
}

}  // namespace

int32_t nextThreadToken() {
    return ++g_threadTokens;
}

Clock* sessionClock(ICQSession* session) {
    return session->timeSource != nullptr ? session->timeSource : systemClock();
}

ICQSession* startSession(uint32_t uin, const char* password, TelvoProfile profile,
                         const StartOptions& options) {
    std::unique_ptr<CommandQueue> queue;
    QueueOpen opened = createCommandQueue(uin, &queue);
    if (opened == QueueOpen::Exists) {
        // the running instance shows itself; this start ends here
        postToCommandQueue(uin, kRequestShowLogon, 1);
        return nullptr;
    }
    if (opened != QueueOpen::Created)
        return nullptr;

    ICQSession* session = new (std::nothrow) ICQSession;
    if (session == nullptr)
        return nullptr;
    session->threads = new (std::nothrow) SessionThreads;
    if (session->threads == nullptr) {
        delete session;
        return nullptr;
    }
    session->threads->queue = std::move(queue);
    // Borrowed from the queue that threads owns, so it must not be used after that queue is gone.
    session->commandQueue = session->threads->queue->server();
    session->uin = uin;
    session->mode.store(-1);
    session->timeSource = options.clock;

    std::string known = password != nullptr ? password : "";
    const std::string application = uinApplication(uin);
    if (profile != 0) {
        writeText(profile, "MAIN", "UIN", std::to_string(uin));
        // Null asks for the stored password; anything else is used as given. When none can be
        // read, REMEMBERPW becomes 0, so the check below takes the forget branch and the start
        // then ends with null.
        if (password == nullptr) {
            char stored[kPasswordChars + 1] = {};
            if (readStoredPassword(profile, uin, stored, sizeof stored)) {
                known = stored;
            } else {
                known.clear();
                writeText(profile, application, "SAVEPASS", "0");
                // a key that cannot be read is never rewritten from an empty password
                writeText(profile, application, "REMEMBERPW", "0");
            }
        }
        if (readNumber(profile, application, "REMEMBERPW", 0) != 0) {
            storePassword(profile, uin, known.c_str());
        } else {
            forgetPassword(profile, uin);
        }
    }
    if (known.empty()) {
        freeSession(session);
        return nullptr;
    }

    session->profile = profile;
    session->wantedMode.store(-1);
    session->mode.store(-1);
    if (profile != 0) {
        // Absent and 0 read alike here, so either one is replaced by 4000.
        if (readNumber(profile, application, "SRVPort", 0) == 0)
            writeText(profile, application, "SRVPort", std::to_string(kDefaultServerPort));
        session->retryCount.store(
            static_cast<uint16_t>(readNumber(profile, application, "retry:Offline", 3)));
    }
    std::string nick = readText(profile, application, "NICK", "Unknown", sizeof session->nick - 1);
    std::memcpy(session->nick, nick.data(), nick.size());

    loadConfiguration(session);
    ICQWriteSysLog(session, "Initializing");
    // At most nine characters are kept. strncpy writes no terminator when the password has nine or
    // more, so the next line sets one at index 9.
    std::strncpy(session->password, known.c_str(), kPasswordChars);
    session->password[kPasswordChars] = 0;

    session->tcpThread.store(-1);
    session->udpThread.store(-1);
    // Must be 1 before the startup thread begins, which stops waiting for the main window when it
    // reads 0.
    session->running.store(1);
    createList(&session->memory, &session->contacts);
    createList(&session->memory, &session->systemEvents);
    createList(&session->memory, &session->dialogs);
    createList(&session->memory, &session->plugins);

    SessionThreads* threads = session->threads;
    if (options.withoutNetwork) {
        ICQWriteSysLog(session, "UDP receiver not started (no network)");
    } else if (sessionHooks().udpReceiver == nullptr) {
        ICQWriteSysLog(session, "UDP receiver not available, session runs offline");
    } else {
        // The token is stored before the start. A thread that ends at once writes -1, and a later
        // store would cover that and leave a dead thread looking alive.
        session->udpThread.store(nextThreadToken());
        if (!threads->udp.start("UDP", [session] { runUdpReceiver(session); })) {
            session->udpThread.store(-1);
            ICQWriteSysLog(session, "Can't start %s thread", "UDP");
        }
    }
    session->timerThread.store(nextThreadToken());
    if (!threads->timer.start("Timer", [session] { runTimer(session); })) {
        session->timerThread.store(-1);
        ICQWriteSysLog(session, "Can't start %s thread", "Timer");
    }
    if (!threads->startup.start("Startup", [session] { startupThreadMain(session); }))
        ICQWriteSysLog(session, "Can't start %s thread", "Startup");
    return session;
}

}  // namespace telvo::session

extern "C" ICQSession* ICQStart(uint32_t uin, const char* password, TelvoProfile profile) {
    try {
        return telvo::session::startSession(uin, password, profile, {});
    } catch (...) {
        return nullptr;
    }
}
