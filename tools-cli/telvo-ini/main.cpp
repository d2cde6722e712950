// telvo-ini: lists, reads and changes the keys of a profile.
#include <cstring>
#include <iostream>

#include "telvo/version.h"
#include "tools-cli/telvo-ini/inicommands.h"

namespace {

// Unqualified kUsage in this file is this text; the exit code 2 of the same name needs the
// telvo::ini:: prefix.
constexpr char kUsage[] =
    "Usage: telvo-ini [--profile FILE] COMMAND\n"
    "\n"
    "Commands:\n"
    "  list [APP]             applications, or the keys of APP, one a line\n"
    "  get APP KEY [--hex]    the value as text, or as hexadecimal bytes\n"
    "  set APP KEY VALUE [--hex]\n"
    "                         store VALUE as text (with --hex: VALUE is hexadecimal bytes)\n"
    "  delete APP [KEY]       remove a key, or the whole application\n"
    "  password UIN [--keyring]\n"
    "                         read a password from standard input and store it for UIN: in the\n"
    "                         desktop keyring when one answers, else scrambled in the profile;\n"
    "                         with --profile only in that file unless --keyring is given\n"
    "\n"
    "  --help, --version\n"
    "\n"
    "Without --profile the profile telvo would open is used.\n"
    "Exit status: 0 done, 1 missing profile, application or key, 2 wrong usage.\n";

}  // namespace

int main(int argc, char** argv) {
    telvo::ini::Options options;
    // Words are taken from left to right, so options may stand before or after the command, and
    // --help or --version ends the run at once, even behind a complete command.
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0) {
            std::cout << kUsage;
            return telvo::ini::kOk;
        }
        if (std::strcmp(word, "--version") == 0) {
            std::cout << "telvo-ini " TELVO_VERSION "\n";
            return telvo::ini::kOk;
        }
        if (std::strcmp(word, "--profile") == 0) {
            if (i + 1 >= argc) {
                std::cerr << "telvo-ini: --profile needs a file name\n" << kUsage;
                return telvo::ini::kUsage;
            }
            // The next word is the file name whatever it looks like: "--profile --hex" names a
            // file "--hex". Stepping i past it keeps it out of the command words, and a repeated
            // --profile replaces the earlier one.
            options.profile = argv[++i];
        } else if (std::strcmp(word, "--keyring") == 0) {
            options.keyring = true;
        } else if (std::strcmp(word, "--hex") == 0) {
            options.hex = true;
        } else {
            // An unknown option such as "--foo" lands here too and is left for runCommand to
            // judge.
            options.words.emplace_back(word);
        }
    }
    // Without a command the usage goes to standard error with status 2; asked for with --help it
    // goes to standard output with status 0.
    if (options.words.empty()) {
        std::cerr << kUsage;
        return telvo::ini::kUsage;
    }
    return telvo::ini::runCommand(options, std::cin, std::cout, std::cerr);
}
