// The shared block of a control request: a 7-byte head (result, type, subject
// UIN or operation id), then the request's fields; the answer replaces the
// fields. Every read is bounded by the block, every write by the channel's frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/blockfields.h"

namespace telvo::control {

constexpr size_t kResultAt = 0;
constexpr size_t kTypeAt = 2;
constexpr size_t kSubjectAt = 3;
constexpr size_t kFieldsAt = 7;

// Results besides 0 (done) and -1 (bad request).
constexpr int kNotContact = -2;
constexpr int kNotReady = -3;  // offline, or no peer connection
constexpr int kNothingPending = -4;
constexpr int kUnknownOperation = -5;
constexpr int kBusy = -6;
constexpr int kUnknownCodepage = -7;

// Reads the fields after the head in order (a copy of the block).
class BlockReader : public platform::BlockFields {
  public:
    explicit BlockReader(const std::vector<uint8_t>& block, size_t at = kFieldsAt)
        : BlockFields(block, at) {}
};

// Replaces the fields with the answer; a field past the frame limit is refused
// and the writer stays full, so a page ends at a whole entry.
class AnswerWriter {
  public:
    explicit AnswerWriter(std::vector<uint8_t>& block);
    bool u8(uint8_t value);
    bool u16(uint16_t value);
    bool u32(uint32_t value);
    bool text(const std::string& value);  // with its zero
    // Room left in the frame, in bytes.
    size_t room() const;
    size_t size() const { return m_block.size(); }
    // Drops everything written after mark (a partly written entry).
    void truncate(size_t mark) { m_block.resize(mark); }
    // Writes value at an earlier offset (counts known only at the end).
    void patch16(size_t at, uint16_t value);

  private:
    bool fits(size_t bytes) const;
    std::vector<uint8_t>& m_block;
};

uint32_t subjectOf(const std::vector<uint8_t>& block);

}  // namespace telvo::control
