#pragma once

#include <string>

namespace telvo {

constexpr char kProfileFileName[] = "Telvo.INI";

// Folder of the running program (from /proc/self/exe), with a trailing "/".
std::string programFolder();

// The installed data folder (share/telvo/, trailing "/") when folder is the bin/
// folder of an installed copy, else empty: a build tree or portable copy.
std::string installedDataFolder(const std::string& folder);

// The profile telvo opens: in the program folder when that folder is writable
// (build tree, portable copy) and not installed, else $XDG_DATA_HOME/telvo/ (default
// ~/.local/share/telvo/). An empty folder means programFolder().
std::string defaultProfilePath(const std::string& folder = {});

// The data folder that goes with it (trailing "/"); created when missing.
std::string defaultDataFolder(const std::string& folder = {});

}  // namespace telvo
