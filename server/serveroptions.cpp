#include "server/serveroptions.h"

#include <cstdlib>

namespace telvo::server {

namespace {

// Accepts a whole decimal number within the inclusive range. strtol stops at the first character
// it cannot use, so 12x leaves end on the x and fails. Empty text is refused first, because strtol
// would read it as 0 with end on the terminator, which passes wherever low is 0.
bool number(const char* text, long low, long high, long& value) {
    if (text == nullptr || *text == 0)
        return false;
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return *end == 0 && value >= low && value <= high;
}

}  // namespace

std::string usage() {
    return "usage: telvo-server [--listen ADDRESS] [--port N] [--demo] [--accounts FILE]\n"
           "                    [--account UIN:PASSWORD[:NICK]]... [--verbose]\n"
           "                    [--drop-acks] [--no-ack CMD]... [--go-away-after N]\n"
           "                    [--try-again N] [--max-list N] [--max-message N]\n"
           "                    [--busy-while-online] [--idle-seconds N] [--replace-logon]\n"
           "                    [--db FILE] [--quota N] [--keep-days N] [--log-file FILE]\n"
           "                    [--source-rate N]\n"
           "       telvo-server --db FILE account add UIN NICK | remove UIN | list\n"
           "       telvo-server --db FILE account password UIN\n"
           "       telvo-server --db FILE status | backup DEST\n"
           "       telvo-server --help | --version\n"
           "Exit status: 0 stopped by a signal, 1 could not listen, 2 wrong usage,\n"
           "3 database unusable (not writable or damaged), 4 log file cannot be opened.\n";
}

bool parseOptions(int argc, char** argv, ServerOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        long value = 0;
        auto wantNumber = [&](long low, long high) {
            if (!number(next, low, high, value)) {
                error = option + " needs a number from " + std::to_string(low) + " to " +
                        std::to_string(high);
                return false;
            }
            ++i;
            return true;
        };
        if (!option.empty() && option[0] != '-') {
            options.command.assign(argv + i, argv + argc);
            return true;
        }
        if (option == "--listen" && next != nullptr) {
            options.listen = next;
            ++i;
        } else if (option == "--port") {
            if (!wantNumber(0, 65535))
                return false;
            options.port = static_cast<uint16_t>(value);
        } else if (option == "--demo") {
            options.demo = true;
        } else if (option == "--accounts" && next != nullptr) {
            options.accountsFile = next;
            ++i;
        } else if (option == "--account" && next != nullptr) {
            options.accounts.push_back(next);
            ++i;
        } else if (option == "--db" && next != nullptr) {
            options.database = next;
            ++i;
        } else if (option == "--log-file" && next != nullptr) {
            options.logFile = next;
            ++i;
        } else if (option == "--quota") {
            if (!wantNumber(1, 1000000))
                return false;
            options.quota = static_cast<int>(value);
        } else if (option == "--keep-days") {
            if (!wantNumber(1, 36500))
                return false;
            options.keepDays = static_cast<int>(value);
        } else if (option == "--source-rate") {
            if (!wantNumber(0, 1000000))
                return false;
            options.sourceRate = static_cast<int>(value);
        } else if (option == "--replace-logon") {
            options.replaceLogon = true;
        } else if (option == "--verbose") {
            options.verbose = true;
        } else if (option == "--drop-acks") {
            options.dropAcks = true;
        } else if (option == "--no-ack") {
            if (!wantNumber(0, 65535))
                return false;
            options.noAck.insert(static_cast<uint16_t>(value));
        } else if (option == "--go-away-after") {
            if (!wantNumber(1, 1000000))
                return false;
            options.goAwayAfter = static_cast<int>(value);
        } else if (option == "--try-again") {
            if (!wantNumber(0, 1000000))
                return false;
            options.tryAgain = static_cast<int>(value);
        } else if (option == "--max-list") {
            if (!wantNumber(1, 255))
                return false;
            options.maxList = static_cast<int>(value);
        } else if (option == "--max-message") {
            if (!wantNumber(1, 65535))
                return false;
            options.maxMessage = static_cast<int>(value);
        } else if (option == "--busy-while-online") {
            options.busyWhileOnline = true;
        } else if (option == "--idle-seconds") {
            if (!wantNumber(1, 86400))
                return false;
            options.idleSeconds = static_cast<int>(value);
        } else {
            error = "unknown option " + option;
            return false;
        }
    }
    return true;
}

// An explicit --db wins; otherwise --accounts users.txt gives users.txt.db. openStore and
// runCommand both ask here, so the server and a subcommand reach the same file when given the same
// options.
std::string databasePath(const ServerOptions& options) {
    if (!options.database.empty())
        return options.database;
    if (!options.accountsFile.empty())
        return options.accountsFile + ".db";
    return ":memory:";
}

}  // namespace telvo::server
