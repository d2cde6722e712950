#include <csignal>
#include <cstdio>
#include <thread>

#include "server/server.h"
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
        return 2;
    }
    telvo::server::Accounts accounts;
    if (!options.accountsFile.empty() && !accounts.load(options.accountsFile))
        std::fprintf(stderr, "telvo-server: %s not found, starting without it\n",
                     options.accountsFile.c_str());
    if (options.demo)
        accounts.addDemo();
    for (const std::string& spec : options.accounts) {
        if (!accounts.addSpec(spec)) {
            std::fprintf(stderr, "telvo-server: bad account %s\n", spec.c_str());
            return 2;
        }
    }
    telvo::server::Server server(options, accounts);
    if (!server.start(error)) {
        std::fprintf(stderr, "telvo-server: %s\n", error.c_str());
        return 1;
    }
    g_server = &server;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("listening %s:%u\n", options.listen.c_str(), server.port());
    std::fflush(stdout);
    server.run();
    g_server = nullptr;
    return 0;
}
