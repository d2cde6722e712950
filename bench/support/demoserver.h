// telvo-server in the benchmark's own process: the demo accounts on a free
// loopback port, serving on a thread of its own until the object goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "server/accounts.h"
#include "server/server.h"
#include "server/serveroptions.h"

namespace telvo::bench {

class DemoServer {
  public:
    DemoServer() {
        m_accounts.addDemo();
        server::ServerOptions options;
        options.port = 0;
        m_server = std::make_unique<server::Server>(options, m_accounts);
    }
    ~DemoServer() {
        if (m_serving.joinable()) {
            m_server->stop();
            m_serving.join();
        }
    }
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // False with the reason when it could not listen.
    bool start(std::string* error) {
        if (!m_server->start(*error))
            return false;
        m_serving = std::thread([this] { m_server->run(); });
        return true;
    }
    uint16_t port() const { return m_server->port(); }

  private:
    server::Accounts m_accounts;
    std::unique_ptr<server::Server> m_server;
    std::thread m_serving;
};

}  // namespace telvo::bench
