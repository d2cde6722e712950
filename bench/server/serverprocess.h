// telvo-server as a child process on a database of generated accounts.
#pragma once

#include <cstdint>
#include <string>

#include <sys/types.h>

namespace telvo::bench {

// Password of every generated account.
inline constexpr const char* kLoadPassword = "load";

class ServerProcess {
  public:
    // Accounts first .. first + count - 1 in a fresh database in folder.
    ServerProcess(const std::string& folder, uint32_t first, int count);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // 0 when it did not come up.
    uint16_t port() const { return m_port; }
    // Resident and peak resident memory in kB, from /proc.
    long residentKb() const;
    long peakKb() const;

  private:
    long statusField(const char* name) const;

    pid_t m_pid = -1;
    uint16_t m_port = 0;
};

}  // namespace telvo::bench
