/*
 * Works out the program, data and profile folders from the command line and the executable's path.
 * Only text is cut here; whether a copy is installed or its folder usable is asked of the profile
 * path helpers.
 */
#include "loader/profilelocation.h"

#include <filesystem>

#include "tools/profilepath.h"

namespace telvo::loader {

namespace {

constexpr size_t kPathChars = 255;

// Keeps the last slash, so "a\b\telvo" gives "a/b/" and a bare "telvo" gives an empty string, the
// current folder.
std::string folderOf(std::string path) {
    if (path.size() > kPathChars)
        path.resize(kPathChars);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    size_t cut = path.rfind('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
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
    // The bound skips a -p that has no following argument, and of several the last wins.
    for (size_t at = 1; at + 1 < arguments.size(); ++at) {
        if (arguments[at].size() >= 2 && arguments[at][0] == '-' && arguments[at][1] == 'p') {
            path = arguments[at + 1];  // taken even when it begins with "-"
            explicitPath = true;
        }
    }
    ProgramFolders folders;
    folders.program = folderOf(path);
    // The data folder must be chosen before the program folder is replaced below, since it is
    // derived from where the executable lies.
    folders.data = explicitPath
                       ? folders.program
                       : defaultDataFolder(folders.program.empty() ? "./" : folders.program);
    folders.profile = folders.data + "Telvo.INI";
    // installed, "ProgramPath" is the share folder: countries, sounds, scripts
    if (!explicitPath) {
        std::string installed = installedDataFolder(folders.program);
        if (!installed.empty())
            folders.program = installed;
    }
    return folders;
}

}  // namespace telvo::loader
