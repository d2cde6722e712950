// The loader's command line: options applied to the profile in their order.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace telvo::platform {
class ProfileStore;
}

namespace telvo::loader {

struct CommandLineEffects {
    // Called once per unknown option.
    std::function<void()> beep;
    // -d: re-opens the standard streams.
    std::function<void()> debugFiles;
};

// The UIN application the options start from is "MAIN"/"UIN" as read before
// the first option; -u replaces it for the options after it. Without a
// profile only -d and the beeps have an effect.
void applyCommandLine(const std::vector<std::string>& arguments, platform::ProfileStore* profile,
                      const CommandLineEffects& effects);

// -d: standard error to "Telvo.dbg", standard output to "Telvo.out", truncated.
void openDebugFiles();

}  // namespace telvo::loader
