// Little-endian helpers and a bounds-checked reader for server packets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace telvo::v5 {

inline uint16_t get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void put16(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}
inline void put32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Reads fields in order; the first field that does not fit stops it for good.
class Reader {
  public:
    Reader(const uint8_t* data, size_t length) : m_data(data), m_length(length) {}

    bool ok() const { return m_ok; }
    size_t remaining() const { return m_ok ? m_length - m_offset : 0; }
    size_t offset() const { return m_offset; }
    const uint8_t* here() const { return m_data + m_offset; }

    bool u8(uint8_t& value) { return take(1) && (value = m_data[m_offset - 1], true); }
    bool u16(uint16_t& value) { return take(2) && (value = get16(m_data + m_offset - 2), true); }
    bool u32(uint32_t& value) { return take(4) && (value = get32(m_data + m_offset - 4), true); }
    // An address as it travels: network order, copied byte for byte.
    bool raw32(uint32_t& value) {
        return take(4) && (std::memcpy(&value, m_data + m_offset - 4, 4), true);
    }
    bool skip(size_t count) { return take(count); }
    bool bytes(size_t count, const uint8_t*& start) {
        if (!take(count))
            return false;
        start = m_data + m_offset - count;
        return true;
    }
    // A 16-bit length counting the zero, then the text; length 0 is empty.
    // The text ends at its first zero or at length - 1 bytes.
    bool string(std::string& text) {
        uint16_t length = 0;
        if (!u16(length))
            return false;
        const uint8_t* start = nullptr;
        if (!bytes(length, start))
            return false;
        size_t count = length > 0 ? length - 1u : 0u;
        const void* zero = std::memchr(start, 0, count);
        if (zero != nullptr)
            count = static_cast<size_t>(static_cast<const uint8_t*>(zero) - start);
        text.assign(reinterpret_cast<const char*>(start), count);
        return true;
    }

  private:
    bool take(size_t count) {
        if (!m_ok || count > m_length - m_offset) {
            m_ok = false;
            return false;
        }
        m_offset += count;
        return true;
    }

    const uint8_t* m_data;
    size_t m_length;
    size_t m_offset = 0;
    bool m_ok = true;
};

// Appends little-endian fields to a byte vector.
class Writer {
  public:
    explicit Writer(std::vector<uint8_t>& out) : m_out(out) {}
    Writer& u8(uint8_t value) {
        m_out.push_back(value);
        return *this;
    }
    Writer& u16(uint16_t value) {
        m_out.push_back(static_cast<uint8_t>(value));
        m_out.push_back(static_cast<uint8_t>(value >> 8));
        return *this;
    }
    Writer& u32(uint32_t value) {
        for (int i = 0; i < 4; ++i) m_out.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    Writer& raw32(uint32_t networkOrder) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&networkOrder);
        m_out.insert(m_out.end(), p, p + 4);
        return *this;
    }
    Writer& bytes(const void* data, size_t length) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        m_out.insert(m_out.end(), p, p + length);
        return *this;
    }
    // Length counting the zero, the text, the zero.
    Writer& string(const std::string& text) {
        u16(static_cast<uint16_t>(text.size() + 1));
        bytes(text.data(), text.size());
        return u8(0);
    }

  private:
    std::vector<uint8_t>& m_out;
};

}  // namespace telvo::v5
