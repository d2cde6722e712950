#include "tools/profilepath.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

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
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string defaultDataFolder(const std::string& folder) {
    std::string program = withSlash(folder.empty() ? programFolder() : folder);
    if (access(program.c_str(), W_OK) == 0)
        return program;
    std::string data = xdgDataFolder();
    std::error_code ignored;
    std::filesystem::create_directories(data, ignored);
    return data;
}

std::string defaultProfilePath(const std::string& folder) {
    return defaultDataFolder(folder) + kProfileFileName;
}

}  // namespace telvo
