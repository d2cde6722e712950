// A D-Bus daemon of the test's own (as dbus-run-session starts one), ended
// with the object. address() is empty when no daemon could be started.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace telvo::test {

class PrivateBus {
  public:
    PrivateBus() {
        if (::access("/usr/bin/dbus-daemon", X_OK) != 0)
            return;
        FILE* out = ::popen(
            "/usr/bin/dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 "
            "2>/dev/null",
            "r");
        if (out == nullptr)
            return;
        char line[512];
        if (std::fgets(line, sizeof line, out) != nullptr)
            m_address = trimmed(line);
        if (std::fgets(line, sizeof line, out) != nullptr)
            m_pid = std::atoi(line);
        ::pclose(out);
        if (m_pid <= 0)
            m_address.clear();
    }
    ~PrivateBus() {
        if (m_pid > 0)
            ::kill(m_pid, SIGTERM);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& address() const { return m_address; }
    // Makes it the session bus of this process and of the programs it starts.
    void becomeSessionBus() const { ::setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1); }

  private:
    static std::string trimmed(std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    }
    std::string m_address;
    int m_pid = 0;
};

}  // namespace telvo::test
