#include <cctype>
#include <string>

#include <dlfcn.h>

#include "core/session/sessionthreads.h"
#include "core/session/settings.h"
#include "telvo/core.h"

namespace telvo::session {

namespace {

// Where the core library itself lives: modules are looked up beside it.
std::string libraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&libraryFolder), &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::string path = info.dli_fname;
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string moduleFile(const char* name) {
    std::string lower;
    for (const char* at = name; *at != 0; ++at)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*at)));
    return libraryFolder() + "lib" + lower + ".so";
}

}  // namespace

void loadSoundModule(ICQSession* session) {
    if (readNumber(session->profile, uinApplication(session->uin), "MMOS2", 1) == 0) {
        session->soundModule = nullptr;
        session->playWaveEntry.store(nullptr);
        session->soundMessageEntry.store(nullptr);
        ICQWriteSysLog(session, "Multimedia system disabled");
        return;
    }
    ICQWriteSysLog(session, "Loading Multimedia system...");
    std::string file = moduleFile("TELVOSND");
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        ICQWriteSysLog(session, "%s", file.c_str());
        ICQWriteSysLog(session, "Can't load multimedia module");
        session->soundModule = nullptr;
        session->playWaveEntry.store(nullptr);
        session->soundMessageEntry.store(nullptr);
        return;
    }
    ICQWriteSysLog(session, "TELVOSND.DLL loaded...");
    void* wave = dlsym(module, "TelvoSndWav");
    void* message = wave != nullptr ? dlsym(module, "ICQMMMsg") : nullptr;
    if (wave == nullptr || message == nullptr) {
        // the loader's "procedure not found" code
        constexpr int kNotFound = 182;
        ICQWriteSysLog(
            session, wave == nullptr ? "Error %d loading TelvoSndWav" : "Error %d loading ICQMMMsg",
            kNotFound);
        ICQWriteSysLog(session, "Can't load multimedia functions");
        session->playWaveEntry.store(nullptr);
        session->soundMessageEntry.store(nullptr);
        dlclose(module);
        session->soundModule = nullptr;
        return;
    }
    session->soundModule = module;
    session->playWaveEntry.store(wave);
    session->soundMessageEntry.store(message);
}

void unloadSoundModule(ICQSession* session) {
    session->playWaveEntry.store(nullptr);
    session->soundMessageEntry.store(nullptr);
    if (session->soundModule != nullptr) {
        dlclose(session->soundModule);
        session->soundModule = nullptr;
    }
    ICQWriteSysLog(session, "Multimedia system unloaded");
}

}  // namespace telvo::session
