// Where the program, its data and the profile live.
#pragma once

#include <string>
#include <vector>

namespace telvo::loader {

struct ProgramFolders {
    std::string program;  // with a trailing "/"; empty: the current folder
    std::string data;     // profile, contact files, Logs, Received
    std::string profile;  // data + "Telvo.INI"
};

// The path is the program's own (from /proc/self/exe) unless a -p with a
// following argument names another; the folder is cut after its last "/".
// A program folder that cannot be written (an installed copy) keeps its data
// in $XDG_DATA_HOME/telvo/ instead; -p always uses its folder for both. An
// installed copy (share/telvo/ beside bin/) has the share folder as program
// folder and its data in $XDG_DATA_HOME/telvo/.
ProgramFolders locateFolders(const std::vector<std::string>& arguments,
                             const std::string& executable);

std::string ownExecutable();

}  // namespace telvo::loader
