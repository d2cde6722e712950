#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace telvo::server {

struct ServerOptions {
    std::string listen = "127.0.0.1";
    uint16_t port = 4000;
    bool demo = false;
    std::string accountsFile;
    std::vector<std::string> accounts;  // UIN:PASSWORD[:NICK]
    std::string database;               // --db; empty: beside the accounts file, or in memory
    int quota = 1000;                   // stored messages per receiver
    int keepDays = 30;                  // stored messages older than this go
    bool replaceLogon = false;          // a new logon sends the live session away
    bool verbose = false;
    std::string logFile;
    // datagrams a second from one address that belong to no session; 0: no limit
    int sourceRate = 1000;
    // Misbehaviour for tests.
    bool dropAcks = false;
    std::set<uint16_t> noAck;      // never acknowledge these commands
    int goAwayAfter = 0;           // go away (40) after this many packets of a logged-on client
    int tryAgain = 0;              // answer this many logons with 250 first
    int maxList = 0;               // a longer list packet forces the user offline
    int maxMessage = 0;            // a longer message forces the sender offline (240)
    bool busyWhileOnline = false;  // a second logon of an online UIN gets 250 at once
    int idleSeconds = 180;         // a silent client counts as gone after this
    // how long a live session asked about by a newcomer has to acknowledge;
    // tests whose clients run on a faster clock shorten it alike
    int probeMs = 3000;
    // A subcommand and its words (account, status, backup); empty: serve.
    std::vector<std::string> command;
};

// Parses the command line; false with a reason in error.
bool parseOptions(int argc, char** argv, ServerOptions& options, std::string& error);
std::string usage();
// Where the database lives for these options.
std::string databasePath(const ServerOptions& options);

}  // namespace telvo::server
