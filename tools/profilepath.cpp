/*
 * Works out where the profile and user data live by asking the environment and the file system on
 * each call, with nothing cached. defaultProfilePath adds the file name to defaultDataFolder,
 * which in turn uses the program folder, the test for an installed copy and the XDG folder as
 * fallback. Folders that are found carry a trailing slash, so names can simply be appended.
 */
#include "tools/profilepath.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "telvo/installlayout.h"

namespace telvo {
namespace {

std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string xdgDataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base;
    // A relative XDG_DATA_HOME counts as unset, so the result does not depend on the current
    // folder.
    if (data && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && home[0] ? home : "/tmp") + "/.local/share";
    }
    return withSlash(base) + "telvo/";
}

}  // namespace

std::string programFolder() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "./";
    std::string path = exe.string();
    size_t slash = path.rfind('/');
    // The slash itself is kept: "/opt/telvo/bin/telvo" gives "/opt/telvo/bin/".
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string installedDataFolder(const std::string& folder) {
    if (folder.empty())
        return {};
    // the countries list marks an installed data folder: a build tree has none beside bin/
    std::filesystem::path data =
        (std::filesystem::path(withSlash(folder)) / TELVO_BIN_TO_DATA).lexically_normal();
    // The overload with an error code does not throw for a file system error; a failed check reads
    // as not installed.
    std::error_code error;
    if (!std::filesystem::is_regular_file(data / "countries.ini", error))
        return {};
    return withSlash(data.string());
}

std::string defaultDataFolder(const std::string& folder) {
    std::string program = withSlash(folder.empty() ? programFolder() : folder);
    // a copy installed by root must still keep user data out of its own folders
    if (access(program.c_str(), W_OK) == 0 && installedDataFolder(program).empty())
        return program;
    std::string data = xdgDataFolder();
    std::error_code ignored;
    // The path is returned even when the folder could not be created.
    std::filesystem::create_directories(data, ignored);
    return data;
}

std::string defaultProfilePath(const std::string& folder) {
    return defaultDataFolder(folder) + kProfileFileName;
}

}  // namespace telvo
