#include <csignal>
#include <cstdio>

#include "server/exitstatus.h"
#include "server/server.h"
#include "server/store.h"
#include "telvo/version.h"

namespace {

telvo::server::Server* g_server = nullptr;

void onSignal(int) {
    if (g_server != nullptr)
        g_server->stop();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::printf("telvo-server %s\n", TELVO_VERSION);
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::fputs(telvo::server::usage().c_str(), stdout);
        return 0;
    }
    telvo::server::ServerOptions options;
    std::string error;
    if (!telvo::server::parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "telvo-server: %s\n%s", error.c_str(), telvo::server::usage().c_str());
        return telvo::server::kExitUsage;
    }
    if (!options.command.empty())
        return telvo::server::runCommand(options, stdin, stdout, stderr);
    telvo::server::Database database;
    telvo::server::Accounts accounts;
    bool databaseUnusable = false;
    if (!telvo::server::openStore(options, database, accounts, error, &databaseUnusable)) {
        std::fprintf(stderr, "telvo-server: %s\n", error.c_str());
        return databaseUnusable ? telvo::server::kExitDatabaseUnusable : telvo::server::kExitUsage;
    }
    telvo::server::Server server(options, accounts, &database);
    if (!server.logError().empty()) {
        std::fprintf(stderr, "telvo-server: %s\n", server.logError().c_str());
        return telvo::server::kExitLogFile;
    }
    if (!server.start(error)) {
        std::fprintf(stderr, "telvo-server: %s\n", error.c_str());
        return telvo::server::kExitFailed;
    }
    telvo::server::markRunning(database);
    g_server = &server;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("listening %s:%u\n", options.listen.c_str(), server.port());
    std::fflush(stdout);
    server.run();
    g_server = nullptr;
    return telvo::server::kExitDone;
}
