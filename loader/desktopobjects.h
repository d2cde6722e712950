// The desktop objects as XDG launcher entries.
#pragma once

#include <string>

namespace telvo::platform {
class ProfileStore;
}

namespace telvo::loader {

// The folder object is the menu directory entry "telvo.directory"; the
// programs are "telvo-start.desktop" and "telvo-reset.desktop" (parameter
// "-r", "Ask for UIN/password"); the shadows are Link entries for the program
// folder's Scripts, Sounds, Plugins, Received, Logs, Read.ME and History.txt.
// The entries go below $XDG_DATA_HOME (default ~/.local/share). An installed
// copy writes none and removes these: its system launcher entry replaces them.
void makeDesktopObjects(platform::ProfileStore* profile, const std::string& executable);

std::string launcherFolder();
std::string directoryFolder();

}  // namespace telvo::loader
