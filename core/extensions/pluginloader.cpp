/*
 * Finds the plug-in modules, loads them in name order and adds one entry per module to the
 * session's plug-in list. A module is kept only if its interface version is supported, its
 * configure function does not decline and it offers at least one entry point. Failed modules keep
 * an empty, numbered entry. Unloading blanks the entries but leaves them in the list, so code that
 * walks it must check module or the entry point before use.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <vector>

#include <dlfcn.h>
#include <sys/stat.h>

#include "core/extensions/pluginentry.h"
#include "core/notify/profileaccess.h"
#include "platform/modules.h"
#include "telvo/core.h"
#include "telvo/installlayout.h"

namespace telvo::plugins {

namespace {

constexpr size_t kMaxProgramPath = 256;

// folder must end with a slash, since names are appended to it directly. A folder that cannot be
// opened gives an empty list.
std::vector<std::string> moduleFiles(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (dirent* item = ::readdir(dir)) {
        std::string name = item->d_name;
        if (name.size() < 4 || name.compare(name.size() - 3, 3, ".so") != 0)
            continue;
        // stat follows links, so a link to a regular file counts as a module.
        struct stat info {};
        if (::stat((folder + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        names.push_back(name);
    }
    ::closedir(dir);
    // readdir has no fixed order; sorting gives the same set of files the same plug-in numbers
    // each time.
    std::sort(names.begin(), names.end());
    return names;
}

// A symbol only counts when it lives in the plug-in's own file: a plug-in that
// links the core would otherwise hand back the core's fan-out of the same name.
void* ownSymbol(void* module, const char* name) {
    void* symbol = platform::moduleSymbol(module, name);
    if (symbol == nullptr)
        return nullptr;
    // A symbol whose file cannot be determined is treated as missing.
    Dl_info info{};
    if (::dladdr(symbol, &info) == 0 || info.dli_fname == nullptr)
        return nullptr;
    return platform::modulePath(module) == info.dli_fname ? symbol : nullptr;
}

template <typename T>
T entryPoint(void* module, const char* name) {
    return reinterpret_cast<T>(ownSymbol(module, name));
}

// An entry point the plug-in lacks becomes null, which callers test before each call.
void resolveEntries(PluginEntry& entry) {
    void* m = entry.module;
    entry.addConfigPage = entryPoint<ICQPAddConfigPageEntry>(m, "ICQPAddConfigPage");
    entry.addUserPage = entryPoint<ICQPAddUserPageEntry>(m, "ICQPAddUserPage");
    entry.open = entryPoint<ICQPOpenEntry>(m, "ICQPOpen");
    entry.messageReceived = entryPoint<ICQPMessageReceivedEntry>(m, "ICQPMessageReceived");
    entry.systemEvent = entryPoint<ICQPSystemEventEntry>(m, "ICQPSystemEvent");
    entry.userEvent = entryPoint<ICQPUserEventEntry>(m, "ICQPUserEvent");
    entry.menu = entryPoint<ICQPMenuEntry>(m, "ICQPMenu");
    entry.messageChanged = entryPoint<ICQPMessageChangedEntry>(m, "ICQPMessageChanged");
    entry.initialize = entryPoint<ICQPInitializeEntry>(m, "ICQPInitialize");
    entry.terminate = entryPoint<ICQPTerminateEntry>(m, "ICQPTerminate");
    entry.queryString = entryPoint<ICQPQueryStringEntry>(m, "ICQPQueryString");
}

// Loads one module into entry; false (entry.module null) when it is not kept.
void loadOne(ICQSession* session, const std::string& file, PluginEntry& entry) {
    std::string reason;
    // Cleared so that an error left by earlier code is not logged as this module's; if loading
    // sets none, ENOEXEC is logged.
    errno = 0;
    void* module = platform::loadModule(file, &reason);
    if (module == nullptr) {
        int code = errno != 0 ? errno : ENOEXEC;
        ICQWriteSysLog(session, "Error loading module");
        ICQWriteSysLog(session, "%s", reason.empty() ? "unknown reason" : reason.c_str());
        ICQWriteSysLog(session, "rc=%d on %s", code, file.c_str());
        return;
    }
    // Checked before any other entry point is called, so a plug-in built for a newer interface is
    // not configured. One without a version function, or with an equal or lower version, goes on.
    auto version = entryPoint<ICQPInterfaceVersionEntry>(module, "ICQPInterfaceVersion");
    if (version != nullptr && version() > TELVO_PLUGIN_INTERFACE) {
        ICQWriteSysLog(session, "%s needs plug-in interface %d, this core has %d; skipped",
                       file.c_str(), version(), TELVO_PLUGIN_INTERFACE);
        platform::freeModule(module);
        return;
    }
    // Any result but 0 declines. The entry has no module yet, so freeing the module leaves nothing
    // pointing into it.
    auto configure = entryPoint<ICQPConfigureEntry>(module, "ICQPConfigure");
    if (configure != nullptr && configure(session, module) != 0) {
        ICQWriteSysLog(session, "%s declined to load", file.c_str());
        platform::freeModule(module);
        return;
    }
    entry.module = module;
    resolveEntries(entry);
    // configure counts although the entry does not store it, so a plug-in with that function alone
    // is kept. A version function alone is not enough.
    bool any = configure != nullptr || entry.initialize != nullptr || entry.terminate != nullptr ||
               entry.queryString != nullptr || entry.addConfigPage != nullptr ||
               entry.addUserPage != nullptr || entry.open != nullptr ||
               entry.messageReceived != nullptr || entry.systemEvent != nullptr ||
               entry.userEvent != nullptr || entry.menu != nullptr ||
               entry.messageChanged != nullptr;
    if (!any) {
        ICQWriteSysLog(session, "%s has no plug-in entry points; skipped", file.c_str());
        // Wiped before the module is freed, so the entry holds no handle or function of an
        // unloaded module. The number is not lost, as loadPlugins sets it after this call.
        std::memset(&entry, 0, sizeof entry);
        platform::freeModule(module);
    }
}

}  // namespace

void loadPlugins(ICQSession* session) {
    if (session == nullptr || session->plugins == nullptr)
        return;
    std::string program = notify::mainFolder(session, "ProgramPath", kMaxProgramPath);
    std::string folder = program + "plugins/";
    // installed, the program folder is the data folder beside the modules,
    // and the plug-ins sit below the modules
    namespace fs = std::filesystem;
    // Both paths are compared as normalized text without touching the disk: "/a/b/../c/" equals
    // "/a/c/". The empty last part gives the right side the trailing slash that a folder path
    // carries.
    std::string modules = platform::moduleFolder();
    if (fs::path(program).lexically_normal() ==
        (fs::path(modules) / TELVO_LIB_TO_DATA / "").lexically_normal())
        folder = modules + "plugins/";
    // modules load by file path, which must be absolute
    if (folder[0] != '/') {
        std::error_code error;
        folder = std::filesystem::absolute(folder, error).lexically_normal().string();
        // File names are appended directly, so the slash must be there.
        if (folder.empty() || folder.back() != '/')
            folder += '/';
    }
    uint16_t count = 0;
    for (const std::string& name : moduleFiles(folder)) {
        PluginEntry entry{};
        std::snprintf(entry.folder, sizeof entry.folder, "%s", folder.c_str());
        loadOne(session, folder + name, entry);
        // Failed modules use up a number too: if the second of three fails, the third is still 3.
        entry.number = ++count;
        // When the entry cannot be stored, the module is freed here, as the list will hold no
        // handle for unloadPlugins to free.
        if (listAppend(session->plugins, sizeof entry, &entry) == nullptr &&
            entry.module != nullptr)
            platform::freeModule(entry.module);
    }
}

// Terminate runs while the module is still loaded, then the entry is blanked, then the module is
// freed. A second call finds module null and skips the entry.
void unloadPlugins(ICQSession* session) {
    forEachPlugin(session, [session](PluginEntry& entry) {
        if (entry.module == nullptr)
            return false;
        if (entry.terminate != nullptr)
            entry.terminate(session);
        // Saved because the memset wipes both; the number goes back so the entry keeps its
        // discovery position.
        void* module = entry.module;
        uint16_t number = entry.number;
        std::memset(&entry, 0, sizeof entry);
        entry.number = number;
        platform::freeModule(module);
        return false;
    });
}

// Counts entries, not working plug-ins: failed and unloaded modules are included.
int pluginCount(ICQSession* session) {
    if (session == nullptr || session->plugins == nullptr)
        return 0;
    return static_cast<int>(listCount(session->plugins));
}

}  // namespace telvo::plugins
