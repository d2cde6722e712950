// The frame of the per-UIN command channel, shared by the session and telvo-ctl.
//
// A client connects, sends one request and, for request 5 only, reads one
// answer. Request: u32 code, i64 value, u32 block length, the block. Answer:
// u32 length, the block with the result at offset 0. Little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace telvo::session {

constexpr size_t kMaxRequestBlock = 4096;
constexpr size_t kRequestHeader = 16;
// A request has this long to arrive whole.
constexpr int kRequestDeadlineMs = 500;

// $XDG_RUNTIME_DIR/telvo/ (created 0700), else /tmp/telvo-<uid>/.
std::string channelFolder();
std::string channelSocketPath(uint32_t uin);
std::string channelLockPath(uint32_t uin);

// Reads exactly size bytes before the deadline; false on end, error or time-out.
bool readFully(int fd, void* buffer, size_t size, int deadlineMs);
bool writeFully(int fd, const void* buffer, size_t size);
// True when the socket's peer runs as this user.
bool peerIsSameUser(int fd);

std::vector<uint8_t> encodeRequest(uint32_t request, int64_t value,
                                   const std::vector<uint8_t>& block);

// Client side, used by second starts and telvo-ctl. -2 when no session runs
// for the UIN, -1 on a failed exchange, 0 when sent (and *answer filled for 5).
int sendRequest(uint32_t uin, uint32_t request, int64_t value, const std::vector<uint8_t>& block,
                std::vector<uint8_t>* answer, int answerTimeoutMs);

}  // namespace telvo::session
