/*
 * Packs requests and replies into little-endian frames and moves them over a socket. A request
 * carries code at offset 0, value at 4, data length at 12 and then the data; a reply carries just
 * a length and data. The read and write functions must agree on these offsets, so change them in
 * pairs. All of them rest on readFully and writeFully, which loop until the full size has moved or
 * report failure.
 */
#include "platform/commandwire.h"

#include <cerrno>
#include <chrono>

#include <poll.h>
#include <sys/socket.h>

#include "platform/commandchannel.h"

namespace telvo::platform::wire {

namespace {

// Each byte is widened before its shift, as a byte of 0x80 or more moved up by 24 would not fit a
// signed int. The bytes 01 02 00 00 give 513.
uint32_t get32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

uid_t peerUid(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return static_cast<uid_t>(-1);
    return credentials.uid;
}

bool readFully(int fd, uint8_t* buffer, size_t size, int deadlineMs) {
    using Clock = std::chrono::steady_clock;
    // A fixed end time, so a peer that sends one byte at a time cannot stretch the wait; the
    // steady clock ignores changes of the system time.
    auto end = Clock::now() + std::chrono::milliseconds(deadlineMs);
    size_t done = 0;
    while (done < size) {
        // The cast cuts off fractions, so less than one millisecond left counts as a time-out.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd wait{fd, POLLIN, 0};
        int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        // An interrupted wait goes round again with the time left worked out afresh.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        // poll can report data that is then not there; MSG_DONTWAIT turns that into EAGAIN and
        // another round, where a blocking read could outlast the deadline.
        ssize_t got = ::recv(fd, buffer + done, size - done, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // Zero means the peer closed its end before size bytes came.
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

bool writeFully(int fd, const uint8_t* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        // MSG_NOSIGNAL makes a closed peer an error return; otherwise SIGPIPE could end the
        // process.
        ssize_t sent = ::send(fd, buffer + done, size - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        done += static_cast<size_t>(sent);
    }
    return true;
}

std::optional<Frame> readRequest(int fd, int deadlineMs) {
    uint8_t header[kCommandHeader];
    if (!readFully(fd, header, sizeof header, deadlineMs))
        return std::nullopt;
    Frame frame;
    frame.code = get32(header);
    uint64_t bits =
        static_cast<uint64_t>(get32(header + 4)) | static_cast<uint64_t>(get32(header + 8)) << 32;
    frame.value = static_cast<int64_t>(bits);
    uint32_t length = get32(header + 12);
    // Checked before the resize, so a bad length cannot make this side allocate up to 4 GiB.
    if (length > kMaxCommandData)
        return std::nullopt;
    frame.data.resize(length);
    if (length != 0 && !readFully(fd, frame.data.data(), length, deadlineMs))
        return std::nullopt;
    return frame;
}

bool writeRequest(int fd, uint32_t code, int64_t value, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> frame;
    frame.reserve(kCommandHeader + data.size());
    put32(frame, code);
    // Shifting the unsigned form keeps the sign bits as they are: -1 travels as eight FF bytes,
    // and readRequest casts them back to -1.
    auto bits = static_cast<uint64_t>(value);
    put32(frame, static_cast<uint32_t>(bits));
    put32(frame, static_cast<uint32_t>(bits >> 32));
    put32(frame, static_cast<uint32_t>(data.size()));
    frame.insert(frame.end(), data.begin(), data.end());
    return writeFully(fd, frame.data(), frame.size());
}

std::optional<std::vector<uint8_t>> readReply(int fd, int deadlineMs) {
    uint8_t header[4];
    if (!readFully(fd, header, sizeof header, deadlineMs))
        return std::nullopt;
    uint32_t length = get32(header);
    if (length > kMaxCommandData)
        return std::nullopt;
    std::vector<uint8_t> data(length);
    if (length != 0 && !readFully(fd, data.data(), length, deadlineMs))
        return std::nullopt;
    return data;
}

bool writeReply(int fd, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> frame;
    put32(frame, static_cast<uint32_t>(data.size()));
    frame.insert(frame.end(), data.begin(), data.end());
    return writeFully(fd, frame.data(), frame.size());
}

}  // namespace telvo::platform::wire
