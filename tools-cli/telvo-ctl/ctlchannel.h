// telvo-ctl's side of requests 8 and up: the block is built and its answer
// read field by field, each read bounded by the answer's length.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/blockfields.h"

namespace telvo::ctl {

// Exit statuses (telvo-ctl(1)).
enum Exit : int {
    kExitDone = 0,
    kExitRefused = 1,  // wrong usage, or the session refused
    kExitNoSession = 2,
    kExitTimedOut = 3,
    kExitNothingPending = 4,
    kExitPeerRefused = 5,
};

// The fields of a request after its 7-byte head.
class Fields {
  public:
    Fields& u8(uint8_t value);
    Fields& u16(uint16_t value);
    Fields& u32(uint32_t value);
    Fields& text(const std::string& value);  // with its zero
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

  private:
    std::vector<uint8_t> m_bytes;
};

// Reads an answer's fields after its head, in order.
class Answer : public platform::BlockFields {
  public:
    Answer() : BlockFields({}, kAnswerFieldsAt) {}
    explicit Answer(std::vector<uint8_t> block) : BlockFields(std::move(block), kAnswerFieldsAt) {}

  private:
    static constexpr size_t kAnswerFieldsAt = 7;
};

struct Reply {
    int exit = kExitDone;  // kExitDone when the session answered
    int result = 0;        // the session's result (0 done)
    Answer answer;
};

class Channel {
  public:
    explicit Channel(uint32_t uin) : m_uin(uin) {}
    uint32_t uin() const { return m_uin; }
    // One request; on a refusal prints the reason (naming subject) to stderr.
    Reply request(uint8_t type, uint32_t subject, const Fields& fields = {},
                  bool quiet = false) const;
    // The classic request 5 with its own block; the raw answer, empty on failure.
    std::vector<uint8_t> classic(const std::vector<uint8_t>& block, int* exit) const;

  private:
    uint32_t m_uin;
};

// Why the session refused, for its result code.
std::string refusalReason(int result, uint32_t subject);
// The exit status that goes with a refusal.
int exitFor(int result);

// Sleeps between polls of a running operation.
void pause(std::chrono::milliseconds time);

}  // namespace telvo::ctl
