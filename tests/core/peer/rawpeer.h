// A hand-driven TCP peer for packets that a real client would not send.
#pragma once

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/peer/codec/peerpackets.h"

namespace peertest {

class RawPeer {
  public:
    // Connects to 127.0.0.1:port.
    explicit RawPeer(uint16_t port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        timeouts();
    }
    // Takes an accepted socket.
    static RawPeer adopt(int fd) { return RawPeer(fd, true); }
    RawPeer(RawPeer&& other) noexcept : m_fd(other.m_fd), m_connected(other.m_connected) {
        other.m_fd = -1;
    }
    ~RawPeer() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool connected() const { return m_connected; }
    int fd() const { return m_fd; }
    void send(const telvo::peer::Bytes& bytes) {
        ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    void sendFramed(const telvo::peer::Bytes& payload) { send(telvo::peer::frame(payload)); }
    void finishSending() { ::shutdown(m_fd, SHUT_WR); }
    bool readExact(uint8_t* data, size_t size) {
        while (size > 0) {
            ssize_t got = ::recv(m_fd, data, size, 0);
            if (got <= 0)
                return false;
            data += got;
            size -= static_cast<size_t>(got);
        }
        return true;
    }
    bool readFrame(telvo::peer::Bytes& out) {
        uint8_t head[2];
        if (!readExact(head, 2))
            return false;
        out.resize(head[0] | (head[1] << 8));
        return out.empty() || readExact(out.data(), out.size());
    }
    // True when the other side closed the connection (reads until the end).
    bool closedByPeer() {
        char buffer[512];
        for (;;) {
            ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (got == 0)
                return true;
            if (got < 0)
                return errno == ECONNRESET;
        }
    }

  private:
    // The unnamed bool only tells this constructor apart from the one that connects.
    RawPeer(int fd, bool) : m_fd(fd), m_connected(fd >= 0) { timeouts(); }
    void timeouts() {
        timeval timeout{10, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    int m_fd = -1;
    bool m_connected = false;
};

inline telvo::peer::Bytes handshakeFrom(uint32_t uin, uint16_t port) {
    telvo::peer::Handshake handshake;
    handshake.uin = uin;
    handshake.port = port;
    handshake.filePort = port;
    return telvo::peer::encodeHandshake(handshake);
}

}  // namespace peertest
