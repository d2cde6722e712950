#include <cstring>

#include "core/session/sessionhooks.h"
#include "core/session/sessionthreads.h"
#include "core/session/settings.h"
#include "core/session/syslog.h"
#include "platform/windowregistry.h"
#include "telvo/alerts.h"
#include "telvo/core.h"
#include "telvo/wm.h"

namespace telvo::session {

namespace {

struct KeyedFlag {
    uint32_t bit;
    const char* key;
    int32_t fallback;
};

constexpr KeyedFlag kKeyedFlags[] = {
    {SF_AUTHORIZE, "AUTHORIZE", 1}, {SF_PEER, "PEER", 1},       {SF_USELOG, "USELOG", 0},
    {SF_WEBPRES, "WEBPRES", 0},     {SF_HISTORY, "HISTORY", 1}, {SF_ESC2CLOSE, "ESC2CLOSE", 1},
    {SF_LOGMSG, "LOGMSG", 0},
};

constexpr size_t kLogFileChars = 255;

}  // namespace

void loadConfiguration(ICQSession* session) {
    TelvoProfile profile = session->profile;
    const std::string application = uinApplication(session->uin);

    if (sessionHooks().loadCodepages != nullptr)
        sessionHooks().loadCodepages(session);

    std::string logFile = readText(profile, application, "LogFile", "", kLogFileChars);
    openSystemLog(session, logFile);

    // Without a profile the flags and the filter keep their present values, while the reads
    // further down still run.
    if (profile != 0) {
        for (const KeyedFlag& flag : kKeyedFlags) {
            // Atomic single-bit changes leave the other flags intact, even if another thread
            // changes them during the loop.
            if (readNumber(profile, application, flag.key, flag.fallback) != 0)
                session->flags.fetch_or(flag.bit);
            else
                session->flags.fetch_and(~flag.bit);
        }
        session->userFilter.store(
            static_cast<uint16_t>(readNumber(profile, application, "USERFLT", 0xFFFF)));
    }

    std::string nick = readText(profile, application, "NICK", "Unknown", sizeof session->nick - 1);
    // Clearing the field first removes the tail of a longer old nick, and the limit of size minus
    // one leaves a terminating zero.
    std::memset(session->nick, 0, sizeof session->nick);
    std::memcpy(session->nick, nick.data(), nick.size());
    session->autoOpenModes.store(readNumber(profile, application, "AUTOOPEN", 0));
    session->soundModes.store(readNumber(profile, application, "SoundModes", -1));
    session->autoAwayModes.store(readNumber(profile, application, "AAwayFlg", 0));

    if (sessionHooks().sendSecurity != nullptr)
        sessionHooks().sendSecurity(session);
    if (sessionHooks().sendStatus != nullptr)
        sessionHooks().sendStatus(session);

    TelvoWindow main = session->mainWindow.load();
    if (main != 0) {
        // The message carries the session pointer itself, so the session must outlive its
        // handling.
        auto self = reinterpret_cast<TelvoParam>(session);
        platform::postMessage(main, UM_CONFIG, self, static_cast<TelvoParam>(profile));
        if (sessionHooks().broadcast != nullptr)
            sessionHooks().broadcast(session, UM_CONFIG, self, static_cast<TelvoParam>(profile));
    }
}

}  // namespace telvo::session

extern "C" void ICQLoadConfiguration(ICQSession* session) {
    try {
        if (session != nullptr)
            telvo::session::loadConfiguration(session);
    } catch (...) {
    }
}
