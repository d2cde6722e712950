// A TCP connection of the peer, chat or file protocols. Its thread owns it and
// closes it once; other threads only cancel it (wake-up) or send whole frames.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/peer/codec/bytes.h"
#include "core/peer/deadlines.h"

namespace telvo::peer {

enum class ReadResult { Ok, Closed, TooLong, Cancelled, Reset, Error };

class Link {
  public:
    Link() = default;
    explicit Link(int fd) : m_fd(fd) {}
    ~Link() { close(); }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Takes the socket; cancelled at once when cancel came first.
    void adopt(int fd);
    // Takes over another link's socket and the bytes it received but did not use.
    void takeOver(Link& other);
    int fd() const { return m_fd.load(); }
    bool open() const { return m_fd.load() >= 0; }

    // One complete frame (length and payload) under the send mutex.
    bool sendFrame(const Bytes& payload);
    // Raw bytes under the send mutex (chat stream).
    bool sendRaw(const void* data, size_t size);
    // Reads one frame; a length above limit is TooLong.
    ReadResult readFrame(Bytes& out, size_t limit);
    // Reads exactly size bytes.
    ReadResult readExact(void* data, size_t size);
    // True when a read would not block (data, close or error) within ms.
    bool readable(int milliseconds);

    // Wakes every blocked call on the socket; any thread, any number of times.
    void cancel();
    // The owner's close; waits for a send in progress.
    void close();
    bool cancelled() const { return m_cancelled.load(); }

    // Local and remote ends (address in network order, port in host order).
    uint16_t localPort() const;
    bool remote(uint32_t& address, uint16_t& port) const;

    // Bulk senders let the kernel coalesce their frames.
    void setCoalescing(bool on);

  private:
    ReadResult fill();

    std::atomic<int> m_fd{-1};
    // Received bytes not yet consumed; only the owning thread reads.
    std::vector<uint8_t> m_in;
    size_t m_inPos = 0;
    std::atomic<bool> m_cancelled{false};
    std::mutex m_sendMutex;
    // A frame as it goes out, under the send mutex.
    std::vector<uint8_t> m_out;
    std::mutex m_fdMutex;
};

// Socket helpers over the socket layer (telvo/net.h); -1 on failure with errno set.
// The step a listener failed at picks the alert the user sees.
enum class ListenStep { Socket, Bind, Listen };
// Chooses the socket-error message (16387, 16388, 16390) and the caller's
// location for the step that failed.
struct ListenFailure {
    ListenStep step = ListenStep::Socket;
    int message() const;
    int location(int socketAt, int bindAt, int listenAt) const;
};
int openListener(uint16_t port, uint16_t* boundPort, ListenFailure* failure = nullptr);
int acceptOn(int listener, uint32_t* address, uint16_t* port);
// Whether an accept on the listener wakes every kAcceptTickMs (handshake
// deadlines to look at) or waits for a client or a cancel.
void setAcceptTick(int listener, bool ticking);
// Connects with a time-out; address in network order.
int connectTo(uint32_t address, uint16_t port,
              int timeoutMs = static_cast<int>(kConnectDeadline.count()));
// Send time-out and keep-alive on a connected socket.
void prepareSocket(int fd);
// Wakes an accept blocked on a listening socket.
void cancelListener(int fd);
// Closes a socket these helpers opened or accepted (never a plain close: the
// socket layer keeps a wake-up per socket).
void closeSocket(int fd);

// Dotted form of an address in network order.
std::string dotted(uint32_t address);

}  // namespace telvo::peer
