#pragma once

#include <string>
#include <string_view>

namespace telvo::kit {

// A Desktop Entry string value: control characters dropped, backslash and a
// leading blank escaped, so a value can never start another key.
std::string desktopValue(std::string_view text);
// One Exec argument, quoted as the format reads it (then escaped as a value).
std::string desktopExecArgument(std::string_view text);

// The XDG desktop folder (user-dirs.dirs, else ~/Desktop), trailing "/".
std::string desktopFolder();
// $XDG_DATA_HOME/applications/ (default ~/.local/share/applications/).
std::string launcherFolder();

// Writes the file through a temporary one and a rename; false on failure.
bool writeDesktopFile(const std::string& path, const std::string& body);

}  // namespace telvo::kit
