/*
 * Finds, loads and queries shared objects by short name or absolute path. A name is checked and
 * turned into a file name, then joined to the module folder, which is either the override or the
 * folder of the object holding this code. Only the override is shared state, and its mutex guards
 * it. The handle from loadModule feeds moduleSymbol and modulePath until freeModule gives it back.
 */
#include "platform/modules.h"

#include <cctype>
#include <climits>
#include <link.h>
#include <mutex>

#include <dlfcn.h>
#include <unistd.h>

namespace telvo::platform {

namespace detail {
// An empty folder means no override; any other value ends in "/".
struct ModuleFolderSetting {
    std::mutex mutex;
    std::string folder;
};
inline ModuleFolderSetting& moduleFolderSetting() {
    static ModuleFolderSetting setting;
    return setting;
}
}  // namespace detail

namespace {

// Keeps the slash: "/opt/app/lib/libx.so" gives "/opt/app/lib/", and a bare "libx.so" gives "./".
std::string folderOf(const std::string& file) {
    size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string("./") : file.substr(0, slash + 1);
}

// The object (shared library or program) this code was linked into.
std::string ownFolder() {
    // Looking up the function's own address names the object that contains it. For a main program
    // the loader may report a relative name, so only an absolute one is accepted here and
    // /proc/self/exe answers otherwise.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ownFolder), &info) != 0 && info.dli_fname != nullptr &&
        info.dli_fname[0] == '/')
        return folderOf(info.dli_fname);
    char path[PATH_MAX];
    // readlink adds no terminator, so the string below is built from the returned length.
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0)
        return folderOf(std::string(path, static_cast<size_t>(length)));
    return "./";
}

void setError(std::string* error, const std::string& text) {
    if (error != nullptr)
        *error = text;
}

}  // namespace

std::string moduleFileName(std::string_view name) {
    if (name.empty() || name.find("..") != std::string_view::npos)
        return {};
    std::string file = "lib";
    for (char c : name) {
        // The character functions are undefined for negative values, which a plain char above 127
        // can have.
        auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '_' && c != '-' && c != '.')
            return {};
        file.push_back(static_cast<char>(std::tolower(u)));
    }
    return file + ".so";
}

std::string moduleFolder() {
    auto& setting = detail::moduleFolderSetting();
    {
        std::lock_guard lock(setting.mutex);
        if (!setting.folder.empty())
            return setting.folder;
    }
    return ownFolder();
}

void setModuleFolder(const std::string& folder) {
    auto& setting = detail::moduleFolderSetting();
    std::lock_guard lock(setting.mutex);
    setting.folder = folder;
    // loadModule appends the file name directly, so "/opt/mods" is stored as "/opt/mods/". An
    // empty folder gets no slash, or it would count as an override pointing at the root.
    if (!folder.empty() && folder.back() != '/')
        setting.folder.push_back('/');
}

void* loadModule(std::string_view name, std::string* error) {
    std::string path;
    // An absolute path skips both the name check and the module folder.
    if (!name.empty() && name.front() == '/') {
        path = std::string(name);
    } else {
        std::string file = moduleFileName(name);
        if (file.empty()) {
            setError(error, "invalid module name \"" + std::string(name) + "\"");
            return nullptr;
        }
        path = moduleFolder() + file;
    }
    // dlerror is per thread, so the text read here is this call's
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* reason = ::dlerror();
        setError(error, reason != nullptr ? reason : "cannot load " + path);
    }
    return module;
}

// A symbol that exists with a null address is also reported as missing. The dlerror call before
// the look-up clears older text, so the reason read afterwards belongs to this look-up.
void* moduleSymbol(void* module, const char* symbol, std::string* error) {
    if (module == nullptr || symbol == nullptr) {
        setError(error, "no module or symbol");
        return nullptr;
    }
    ::dlerror();
    void* address = ::dlsym(module, symbol);
    if (address == nullptr) {
        const char* reason = ::dlerror();
        setError(error, reason != nullptr ? reason : std::string("no symbol ") + symbol);
    }
    return address;
}

void freeModule(void* module) {
    if (module != nullptr)
        ::dlclose(module);
}

std::string modulePath(void* module) {
    if (module == nullptr)
        return {};
    // The link map belongs to the loader, so its name is copied out and stays usable after the
    // module is freed.
    link_map* map = nullptr;
    if (::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr)
        return {};
    return map->l_name;
}

}  // namespace telvo::platform
