#include "loader/profilelocation.h"

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace telvo::loader {

namespace {

constexpr size_t kPathChars = 255;

std::string folderOf(std::string path) {
    if (path.size() > kPathChars)
        path.resize(kPathChars);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    size_t cut = path.rfind('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string userDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : ".") + "/.local/share";
    }
    std::string folder = base + "/telvo/";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    ::chmod(folder.c_str(), 0700);
    return folder;
}

}  // namespace

std::string ownExecutable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

ProgramFolders locateFolders(const std::vector<std::string>& arguments,
                             const std::string& executable) {
    std::string path = executable;
    bool explicitPath = false;
    for (size_t at = 1; at + 1 < arguments.size(); ++at) {
        if (arguments[at].size() >= 2 && arguments[at][0] == '-' && arguments[at][1] == 'p') {
            path = arguments[at + 1];  // taken even when it begins with "-"
            explicitPath = true;
        }
    }
    ProgramFolders folders;
    folders.program = folderOf(path);
    std::string probe = folders.program.empty() ? "." : folders.program;
    if (explicitPath || ::access(probe.c_str(), W_OK) == 0) {
        folders.data = folders.program;
    } else {
        folders.data = userDataFolder();
    }
    folders.profile = folders.data + "Telvo.INI";
    return folders;
}

}  // namespace telvo::loader
