/*
 * Supplies the pieces for writing Desktop Entry files: escaped values, target folders and the file
 * write. A caller passes each piece of free text through desktopValue or desktopExecArgument,
 * joins the results into key lines and gives them to writeDesktopFile, which puts the group header
 * in front. The folders come from the XDG settings, with defaults below the home folder.
 */
#include "tools/desktopentry.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

namespace telvo::kit {
namespace {

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    return home && home[0] ? home : "/tmp";
}

std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string configFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative path in the variable is ignored, as the XDG rules ask.
    return config && config[0] == '/' ? config : homeFolder() + "/.config";
}

// XDG_DESKTOP_DIR="$HOME/Desktop" from user-dirs.dirs.
std::string userDirsDesktop() {
    std::ifstream in(configFolder() + "/user-dirs.dirs");
    std::string line;
    const std::string prefix = "XDG_DESKTOP_DIR=\"";
    while (std::getline(in, line)) {
        // The prefix test comes first and also keeps back() from being called on an empty line.
        if (line.compare(0, prefix.size(), prefix) != 0 || line.back() != '"')
            continue;
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        // Replaced only at the start of the value: $HOME/Desktop becomes /home/me/Desktop. A value
        // that is still not absolute is skipped and the search goes on.
        if (value.compare(0, 5, "$HOME") == 0)
            value = homeFolder() + value.substr(5);
        if (!value.empty() && value[0] == '/')
            return value;
    }
    return {};
}

}  // namespace

std::string desktopValue(std::string_view text) {
    std::string value;
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            continue;
        if (c == '\\') {
            // Readers of the format drop blanks after the equals sign, so the first one is written
            // as \s below; later blanks stay as they are.
            value += "\\\\";
        } else if (c == ' ' && value.empty()) {
            value += "\\s";
        } else {
            value += c;
        }
    }
    return value;
}

std::string desktopExecArgument(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            continue;
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        // A single percent sign would start a field code such as %u, so it is doubled.
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // Two layers of escaping: a dollar sign becomes \$ for the Exec quoting, then \\$ as a value,
    // and the reader undoes them in reverse order.
    return desktopValue(quoted);
}

std::string desktopFolder() {
    std::string folder = userDirsDesktop();
    return withSlash(folder.empty() ? homeFolder() + "/Desktop" : folder);
}

std::string launcherFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base = data && data[0] == '/' ? data : homeFolder() + "/.local/share";
    return withSlash(base) + "applications/";
}

bool writeDesktopFile(const std::string& path, const std::string& body) {
    std::string temporary = path + ".tmp";
    // O_TRUNC clears what an interrupted run left behind; O_NOFOLLOW makes the open fail when the
    // temporary name is a symbolic link.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::string text = "[Desktop Entry]\n" + body;
    // A short write counts as a failure, so a cut-off file never replaces the old one.
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close stands first so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

}  // namespace telvo::kit
