#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace telvo::ini {

enum ExitCode { kOk = 0, kMissing = 1, kUsage = 2 };

struct Options {
    std::string profile;  // empty: the profile telvo opens
    bool hex = false;
    bool keyring = false;  // password: the desktop keyring even with --profile
    std::vector<std::string> words;  // command and its arguments
};

// Runs one command; messages go to out and err, the password is read from in.
int runCommand(const Options& options, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace telvo::ini
