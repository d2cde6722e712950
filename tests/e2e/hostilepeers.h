// The hostile-peer tests' shared parts: what /proc says about the client,
// loopback sockets from many addresses, the peer protocol written out byte by
// byte, and the real program logged on as Alice against telvo-server.
#pragma once

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/tempfolder.h"
#include "support/wait.h"
#include "tests/e2e/processes.h"

namespace telvo::e2e::hostile {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Bytes = std::vector<uint8_t>;

inline constexpr uint32_t kAlice = 1001;
inline constexpr uint32_t kBob = 1002;

// Waits sized for a machine at four times its cores in load; each returns as
// soon as its condition holds, so only a fault waits them out. A step takes
// milliseconds when idle (a connect, an acknowledgement); the client's own
// deadlines (30 s for a connection that stays silent) need their time on top.
inline constexpr milliseconds kStepWait{20000};
inline constexpr milliseconds kDeadlineWait{120000};

// ---- what /proc says about the client ----

inline long statusField(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    }
    return -1;
}
inline long threads(pid_t pid) {
    return statusField(pid, "Threads:");
}
inline long residentKb(pid_t pid) {
    return statusField(pid, "VmRSS:");
}
inline long descriptors(pid_t pid) {
    std::error_code error;
    long count = 0;
    for (auto it =
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

// Calls visit(state, queues) for each socket of a /proc/net table whose
// local port is port, until it returns true; whether one did.
inline bool findSocket(const char* table, int port,
                       const std::function<bool(const std::string&, const std::string&)>& visit) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        if (local.size() >= 5 && local.compare(local.size() - 5, 5, wanted) == 0 &&
            visit(state, queues))
            return true;
    }
    return false;
}

// Whether a TCP socket listens on the port.
inline bool listening(int port) {
    auto listens = [](const std::string& state, const std::string&) { return state == "0A"; };
    return findSocket("/proc/net/tcp", port, listens) ||
           findSocket("/proc/net/tcp6", port, listens);
}

// Datagrams waiting in the receive queue of the UDP socket bound to port.
inline long udpQueue(int port) {
    long waiting = -1;
    findSocket("/proc/net/udp", port, [&](const std::string&, const std::string& queues) {
        waiting = std::strtol(queues.c_str() + queues.find(':') + 1, nullptr, 16);
        return true;
    });
    return waiting;
}

// ---- sockets ----

inline uint32_t loopback(int last) {
    return htonl(0x7F000000u | static_cast<uint32_t>(last));
}

// A port nothing is bound to on any address, as the client's listeners bind.
inline int freePort(int type) {
    int fd = ::socket(AF_INET, type, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A non-blocking connection from 127.0.0.from to the port; -1 when none.
inline int startConnect(uint32_t from, int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = from;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = loopback(1);
    target.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        (::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0 &&
         errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Opens count connections from the addresses from(i), in batches that each finish
// connecting before the next starts, so none waits out a dropped SYN.
inline std::vector<int> connectMany(int count, int port, const std::function<uint32_t(int)>& from) {
    constexpr int kBatch = 50;
    std::vector<int> sockets;
    for (int first = 0; first < count; first += kBatch) {
        std::vector<pollfd> batch;
        for (int i = first; i < std::min(count, first + kBatch); ++i) {
            int fd = startConnect(from(i), port);
            if (fd >= 0) {
                sockets.push_back(fd);
                batch.push_back({fd, POLLOUT, 0});
            }
        }
        auto deadline = std::chrono::steady_clock::now() + kStepWait;
        while (!batch.empty() && std::chrono::steady_clock::now() < deadline) {
            ::poll(batch.data(), batch.size(), 100);
            std::erase_if(batch, [](const pollfd& entry) { return entry.revents != 0; });
        }
    }
    return sockets;
}

// Polls every socket until the peer has closed it (end of file or reset);
// the number still open when the time is up.
inline size_t waitAllClosed(std::vector<int>& sockets, milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<bool> closed(sockets.size(), false);
    size_t open = sockets.size();
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        std::vector<pollfd> entries;
        std::vector<size_t> which;
        for (size_t i = 0; i < sockets.size(); ++i) {
            if (!closed[i]) {
                entries.push_back({sockets[i], POLLIN, 0});
                which.push_back(i);
            }
        }
        if (::poll(entries.data(), entries.size(), 100) <= 0)
            continue;
        for (size_t e = 0; e < entries.size(); ++e) {
            if (entries[e].revents == 0)
                continue;
            char byte;
            ssize_t got = ::recv(entries[e].fd, &byte, 1, MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) ||
                (entries[e].revents & (POLLHUP | POLLERR))) {
                closed[which[e]] = true;
                --open;
            }
        }
    }
    return open;
}

inline void closeAll(std::vector<int>& sockets) {
    for (int fd : sockets) ::close(fd);
    sockets.clear();
}

// ---- the peer protocol, written out byte by byte ----

inline void put16(Bytes& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
inline void put32(Bytes& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}
inline Bytes framed(const Bytes& payload) {
    Bytes out;
    put16(out, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}
inline Bytes handshake(uint32_t uin) {
    Bytes out{0xFF};
    put32(out, 3);
    put32(out, 0);
    put32(out, uin);
    put32(out, loopback(1));
    put32(out, loopback(1));
    out.push_back(4);
    put32(out, 0);
    return framed(out);
}
// A text message (2030) or acknowledgement (2010) with its 21-byte trailer.
inline Bytes peerMessage(uint32_t uin, uint16_t command, const std::string& text,
                         uint32_t sequence) {
    Bytes out;
    put32(out, uin);
    put16(out, 3);
    put16(out, command);
    put16(out, 0);
    put32(out, uin);
    put16(out, 1);
    put16(out, static_cast<uint32_t>(text.size() + 1));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    put32(out, loopback(1));
    put32(out, loopback(1));
    put32(out, 0);
    out.push_back(4);
    put16(out, 0);
    put16(out, 0x10);
    put32(out, sequence);
    return framed(out);
}

inline bool sendAll(int fd, const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        pollfd entry{fd, POLLOUT, 0};
        if (::poll(&entry, 1, static_cast<int>(kStepWait.count())) <= 0)
            return false;
        ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        done += sent > 0 ? static_cast<size_t>(sent) : 0;
    }
    return true;
}

// Reads frames until an acknowledgement (2010) answering sequence arrives.
inline bool awaitAck(int fd, uint32_t sequence, milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    Bytes in;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 100) <= 0)
            continue;
        uint8_t chunk[4096];
        ssize_t got = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got == 0)
            return false;
        if (got < 0)
            continue;
        in.insert(in.end(), chunk, chunk + got);
        while (in.size() >= 2) {
            size_t length = in[0] | (in[1] << 8);
            if (in.size() < 2 + length)
                break;
            const uint8_t* p = in.data() + 2;
            if (length >= 18 && (p[6] | (p[7] << 8)) == 2010) {
                size_t text = p[16] | (p[17] << 8);
                size_t at = 18 + text + 17;
                if (at + 4 <= length) {
                    uint32_t answered = p[at] | (p[at + 1] << 8) | (p[at + 2] << 16) |
                                        (static_cast<uint32_t>(p[at + 3]) << 24);
                    if (answered == sequence)
                        return true;
                }
            }
            in.erase(in.begin(), in.begin() + 2 + static_cast<long>(length));
        }
    }
    return false;
}

// One try of a well-behaved peer: Bob connects from 127.0.0.1, sends a direct
// message and waits for its acknowledgement; the connected socket, or -1.
inline int tryAsBob(int port, uint32_t sequence, const std::string& text) {
    int fd = startConnect(loopback(1), port);
    if (fd < 0)
        return -1;
    pollfd entry{fd, POLLOUT, 0};
    int soError = 0;
    socklen_t length = sizeof soError;
    if (::poll(&entry, 1, static_cast<int>(kStepWait.count())) == 1 &&
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) == 0 && soError == 0 &&
        sendAll(fd, handshake(kBob)) && sendAll(fd, peerMessage(kBob, 2030, text, sequence)) &&
        awaitAck(fd, sequence, kStepWait))
        return fd;
    ::close(fd);
    return -1;
}

// Bob, trying again until he gets through (bounded); the socket, or -1.
inline int talkAsBob(int port, uint32_t sequence) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        int fd = tryAsBob(port, sequence, "hello from Bob");
        if (fd >= 0)
            return fd;
        std::this_thread::sleep_for(milliseconds(100));
    }
    return -1;
}

// ---- the client under test ----

class HostilePeers : public ::testing::Test {
  protected:
    void SetUp() override {
        m_folder.usePrivateSessionFolders();
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    void TearDown() override {
        if (m_client > 0 && waitExit(m_client, milliseconds(0)) == -1000) {
            ::kill(m_client, SIGKILL);
            waitExit(m_client);
        }
        if (m_server)
            m_server->stop();
    }

    void startServer(const std::vector<std::string>& extra = {}) {
        m_server = std::make_unique<DemoServer>(m_folder.path(), extra);
        int port = m_server->port();
        ASSERT_NE(port, 0) << m_server->log();
        ASSERT_EQ(writeDemoProfile(m_folder.path(), port), "");
        choosePorts();
        set("LogFile", systemLog());
    }
    void choosePorts() {
        m_tcpPort = freePort(SOCK_STREAM);
        m_udpPort = freePort(SOCK_DGRAM);
        set("TCPPORT", std::to_string(m_tcpPort));
        set("UDPPORT", std::to_string(m_udpPort));
    }
    void set(const std::string& key, const std::string& value) {
        ASSERT_EQ(setProfileValue(m_folder.path(), "1001", key, value), "");
    }
    std::string systemLog() const { return m_folder.file("system.log"); }

    // Starts telvo with a descriptor limit (0 keeps ours) and waits for the logon
    // and its peer listener. A port taken between its choice and the client's
    // bind (other programs connect on this machine too) costs a new start.
    void startClient(rlim_t descriptorLimit = 0) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0) {
                ::kill(m_client, SIGKILL);
                waitExit(m_client);
                choosePorts();
            }
            ASSERT_NO_FATAL_FAILURE(startClientOnce(descriptorLimit));
            if (listening(m_tcpPort))
                return;
        }
        FAIL() << "the client's listener never took port " << m_tcpPort << "\n"
               << readFile(systemLog()).substr(0, 3000);
    }
    void startClientOnce(rlim_t descriptorLimit) {
        rlimit saved{};
        ::getrlimit(RLIMIT_NOFILE, &saved);
        if (descriptorLimit != 0) {
            rlimit lowered = saved;
            lowered.rlim_cur = descriptorLimit;
            ::setrlimit(RLIMIT_NOFILE, &lowered);
        }
        m_client = spawnProcess({binary("telvo"), "-p", m_folder.path() + "/", "-u", "1001"},
                                {.input = {}, .output = {}, .errors = m_folder.file("client.err")});
        ::setrlimit(RLIMIT_NOFILE, &saved);
        ASSERT_GT(m_client, 0);
        ASSERT_TRUE(support::waitUntil([&] { return loggedOn(); }, kProcessWait, milliseconds(50)))
            << readFile(m_folder.file("client.err")) << m_server->log();
    }
    bool loggedOn() {
        const std::string out = m_folder.file("ctl.out");
        if (runProcess({binary("telvo-ctl"), "1001", "session"},
                       {.input = {}, .output = out, .errors = {}}) != 0)
            return false;
        std::string text = readFile(out);
        return text.rfind("connecting 0\nmode ", 0) == 0 && std::atoll(text.c_str() + 18) != -1;
    }

    support::TempFolder m_folder{"telvo-hostile"};
    std::unique_ptr<DemoServer> m_server;
    pid_t m_client = -1;
    int m_tcpPort = 0;
    int m_udpPort = 0;
};

}  // namespace telvo::e2e::hostile
