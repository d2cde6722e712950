// Tells when the network comes back: an address or a default route appears
// (route netlink). Polled, never blocking; without netlink it never says so.
#pragma once

#include <cstddef>
#include <cstdint>

namespace telvo::platform {

class NetworkWatch {
  public:
    NetworkWatch() = default;
    ~NetworkWatch();
    NetworkWatch(const NetworkWatch&) = delete;
    NetworkWatch& operator=(const NetworkWatch&) = delete;

    // Subscribes to address and route changes; false when netlink is not there.
    bool open();
    // True when an address or a default route appeared since the last call.
    bool cameBack();

  private:
    int m_socket = -1;
};

// Whether these netlink messages announce a usable address or a default route.
bool announcesNetwork(const uint8_t* data, size_t length);

}  // namespace telvo::platform
