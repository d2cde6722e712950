// Framing of the command channel: byte-wise little-endian encoding and reads
// bounded by a deadline. Internal to the platform layer.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <sys/types.h>

namespace telvo::platform::wire {

struct Frame {
    uint32_t code = 0;
    int64_t value = 0;
    std::vector<uint8_t> data;
};

// The uid of the process at the other end, or -1 as uid_t when unknown.
uid_t peerUid(int fd);

// Exactly size bytes within deadlineMs; false on end, error or time-out.
bool readFully(int fd, uint8_t* buffer, size_t size, int deadlineMs);
bool writeFully(int fd, const uint8_t* buffer, size_t size);

// The whole request within the deadline, nullopt when cut short or too long.
std::optional<Frame> readRequest(int fd, int deadlineMs);
bool writeRequest(int fd, uint32_t code, int64_t value, const std::vector<uint8_t>& data);
std::optional<std::vector<uint8_t>> readReply(int fd, int deadlineMs);
bool writeReply(int fd, const std::vector<uint8_t>& data);

}  // namespace telvo::platform::wire
