// A UDP relay on loopback between clients and a server that drops, delays
// and repeats datagrams by a seeded random draw: a bad network, repeatable.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace telvo::support {

struct RelayOptions {
    double loss = 0;       // share of datagrams dropped, each way
    double duplicate = 0;  // share of datagrams sent twice
    int delayMs = 0;       // added to every datagram, each way
    uint32_t seed = 1;
};

struct RelayCounts {
    uint64_t forwarded = 0;
    uint64_t dropped = 0;
    uint64_t duplicated = 0;
};

class LossyRelay {
  public:
    // Clients send to port(); the relay speaks to the server on 127.0.0.1 from
    // one socket per client, so the server sees each client apart.
    LossyRelay(uint16_t serverPort, RelayOptions options);
    ~LossyRelay();
    LossyRelay(const LossyRelay&) = delete;
    LossyRelay& operator=(const LossyRelay&) = delete;

    uint16_t port() const { return m_port; }
    RelayCounts counts() const;
    // The draws change from now on (the first logons may go through clean).
    void setOptions(RelayOptions options);

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    uint16_t m_port = 0;
    std::thread m_thread;
};

}  // namespace telvo::support
