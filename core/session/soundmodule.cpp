/*
 * Loads the optional sound module and publishes its two entry points in the session. Both are set
 * or neither is, and a session without sound carries on with null entries. Unloading clears the
 * entries before it frees the module, so later readers find null instead of an address in unloaded
 * code.
 */
#include <string>

#include "core/session/sessionthreads.h"
#include "core/session/settings.h"
#include "platform/modules.h"
#include "telvo/core.h"

namespace telvo::session {

void loadSoundModule(ICQSession* session) {
    // An absent MMOS2 key reads as 1, so only a stored value that reads as 0 turns sound off.
    if (readNumber(session->profile, uinApplication(session->uin), "MMOS2", 1) == 0) {
        session->soundModule = nullptr;
        session->playWaveEntry.store(nullptr);
        session->soundMessageEntry.store(nullptr);
        ICQWriteSysLog(session, "Multimedia system disabled");
        return;
    }
    ICQWriteSysLog(session, "Loading Multimedia system...");
    std::string error;
    void* module = platform::loadModule("TELVOSND", &error);
    if (module == nullptr) {
        // the object that could not be loaded, as the loader names it
        ICQWriteSysLog(session, "%s", error.empty() ? "TELVOSND" : error.c_str());
        ICQWriteSysLog(session, "Can't load multimedia module");
        session->soundModule = nullptr;
        session->playWaveEntry.store(nullptr);
        session->soundMessageEntry.store(nullptr);
        return;
    }
    ICQWriteSysLog(session, "TELVOSND.DLL loaded...");
    void* wave = platform::moduleSymbol(module, "TelvoSndWav");
    // Skipped when the first lookup failed, so the log below names the first missing function.
    void* message = wave != nullptr ? platform::moduleSymbol(module, "ICQMMMsg") : nullptr;
    if (wave == nullptr || message == nullptr) {
        // the loader's "procedure not found" code
        constexpr int kNotFound = 182;
        ICQWriteSysLog(
            session, wave == nullptr ? "Error %d loading TelvoSndWav" : "Error %d loading ICQMMMsg",
            kNotFound);
        ICQWriteSysLog(session, "Can't load multimedia functions");
        session->playWaveEntry.store(nullptr);
        session->soundMessageEntry.store(nullptr);
        platform::freeModule(module);
        session->soundModule = nullptr;
        return;
    }
    // Reached only with both functions found. The handle is kept so that unloadSoundModule can
    // free the module.
    session->soundModule = module;
    session->playWaveEntry.store(wave);
    session->soundMessageEntry.store(message);
}

// Also works when no module was loaded: only the freeing is skipped.
void unloadSoundModule(ICQSession* session) {
    session->playWaveEntry.store(nullptr);
    session->soundMessageEntry.store(nullptr);
    if (session->soundModule != nullptr) {
        platform::freeModule(session->soundModule);
        session->soundModule = nullptr;
    }
    ICQWriteSysLog(session, "Multimedia system unloaded");
}

}  // namespace telvo::session
