// A D-Bus daemon of the test's own (as dbus-run-session starts one), ended
// with the object. address() is empty when no daemon could be started.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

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
    // The daemon forked away from us, and the services it started (a keyring
    // daemon) may outlive it: all are ended and waited for, none is left behind.
    ~PrivateBus() {
        if (m_pid <= 0)
            return;
        std::vector<int> users = processesOnThisBus();
        ::kill(m_pid, SIGTERM);
        awaitEnd(m_pid);
        for (int pid : users) {
            ::kill(pid, SIGTERM);
            awaitEnd(pid);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& address() const { return m_address; }
    // Makes it the session bus of this process and of the programs it starts.
    void becomeSessionBus() const { ::setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1); }

  private:
    // Still running: neither gone nor a zombie (nobody may reap what forked away).
    static bool running(int pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            return false;
        size_t close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
    }
    static void awaitEnd(int pid) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (running(pid) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (running(pid))
            ::kill(pid, SIGKILL);
    }
    // Processes other than this one whose session bus is this daemon.
    std::vector<int> processesOnThisBus() const {
        std::vector<int> found;
        const std::string wanted = "DBUS_SESSION_BUS_ADDRESS=" + m_address;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            int pid = std::atoi(name.c_str());
            if (pid == ::getpid() || pid == m_pid)
                continue;
            std::ifstream environ(entry.path() / "environ", std::ios::binary);
            for (std::string variable; std::getline(environ, variable, '\0');)
                if (variable == wanted) {
                    found.push_back(pid);
                    break;
                }
        }
        return found;
    }
    static std::string trimmed(std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    }
    std::string m_address;
    int m_pid = 0;
};

}  // namespace telvo::test
