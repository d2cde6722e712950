// Little-endian byte writing and bounds-checked reading for the peer protocols.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace telvo::peer {

using Bytes = std::vector<uint8_t>;

class Writer {
  public:
    explicit Writer(Bytes& out) : m_out(out) {}
    Writer& u8(uint32_t value) {
        m_out.push_back(static_cast<uint8_t>(value));
        return *this;
    }
    Writer& u16(uint32_t value) { return u8(value).u8(value >> 8); }
    Writer& u16be(uint32_t value) { return u8(value >> 8).u8(value); }
    Writer& u32(uint32_t value) { return u16(value).u16(value >> 16); }
    Writer& zeros(size_t count) {
        m_out.insert(m_out.end(), count, 0);
        return *this;
    }
    Writer& bytes(const void* data, size_t length) {
        auto* begin = static_cast<const uint8_t*>(data);
        m_out.insert(m_out.end(), begin, begin + length);
        return *this;
    }
    Writer& text(std::string_view value) { return bytes(value.data(), value.size()); }
    // A 16-bit length counting the NUL, the text and the NUL.
    Writer& lengthText(std::string_view value) {
        u16(static_cast<uint32_t>(value.size() + 1));
        return text(value).u8(0);
    }
    size_t size() const { return m_out.size(); }

  private:
    Bytes& m_out;
};

// Every read past the end fails the reader for good and yields zeros, so a
// decoder reads its fields and checks ok() once.
class Reader {
  public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    explicit Reader(const Bytes& data) : Reader(data.data(), data.size()) {}

    bool ok() const { return m_ok; }
    size_t remaining() const { return m_ok ? m_size - m_pos : 0; }
    size_t position() const { return m_pos; }
    bool need(size_t count) {
        if (!m_ok || m_size - m_pos < count)
            m_ok = false;
        return m_ok;
    }
    uint8_t u8() { return need(1) ? m_data[m_pos++] : 0; }
    uint16_t u16() {
        if (!need(2))
            return 0;
        uint16_t value = static_cast<uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
        m_pos += 2;
        return value;
    }
    uint16_t u16be() {
        if (!need(2))
            return 0;
        uint16_t value = static_cast<uint16_t>((m_data[m_pos] << 8) | m_data[m_pos + 1]);
        m_pos += 2;
        return value;
    }
    uint32_t u32() {
        uint32_t low = u16();
        uint32_t high = u16();
        return m_ok ? (low | (high << 16)) : 0;
    }
    const uint8_t* take(size_t count) {
        if (!need(count))
            return nullptr;
        const uint8_t* at = m_data + m_pos;
        m_pos += count;
        return at;
    }
    void skip(size_t count) { take(count); }
    // count bytes as text, cut at the first NUL (a missing NUL is tolerated).
    std::string text(size_t count) {
        const uint8_t* at = take(count);
        if (!at)
            return {};
        size_t length = 0;
        while (length < count && at[length] != 0) ++length;
        return std::string(reinterpret_cast<const char*>(at), length);
    }
    // A 16-bit length counting the NUL, then the text; fails above limit.
    std::string lengthText(size_t limit) {
        uint16_t length = u16();
        if (length > limit)
            m_ok = false;
        return m_ok ? text(length) : std::string();
    }
    void fail() { m_ok = false; }

  private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

}  // namespace telvo::peer
