// Reading the fields of a command-channel block, the same at both ends:
// little-endian numbers and zero-terminated texts, each bounded by the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace telvo::platform {

// Reads in order from an offset; a field that does not fit fails this and
// every later read.
class BlockFields {
  public:
    BlockFields(std::vector<uint8_t> block, size_t at) : m_block(std::move(block)), m_at(at) {}
    bool u8(uint8_t& value);
    bool u16(uint16_t& value);
    bool u32(uint32_t& value);
    // Zero-terminated within the block and at most maxBytes long.
    bool text(std::string& value, size_t maxBytes = std::numeric_limits<size_t>::max());
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at >= m_block.size(); }

  private:
    std::vector<uint8_t> m_block;
    size_t m_at;
    bool m_ok = true;
};

}  // namespace telvo::platform
