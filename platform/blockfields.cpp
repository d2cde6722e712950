/*
 * Decodes fields one after another, checking each against the bytes left. m_at moves only past a
 * field read whole; the first misfit clears m_ok, and from then on readers fail without touching
 * their output.
 */
#include "platform/blockfields.h"

namespace telvo::platform {

bool BlockFields::u8(uint8_t& value) {
    if (!m_ok || m_at + 1 > m_block.size())
        return m_ok = false;
    value = m_block[m_at++];
    return true;
}

bool BlockFields::u16(uint16_t& value) {
    if (!m_ok || m_at + 2 > m_block.size())
        return m_ok = false;
    // Low byte first: 0x34 0x12 gives 0x1234.
    value = static_cast<uint16_t>(m_block[m_at] | m_block[m_at + 1] << 8);
    m_at += 2;
    return true;
}

bool BlockFields::u32(uint32_t& value) {
    if (!m_ok || m_at + 4 > m_block.size())
        return m_ok = false;
    value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(m_block[m_at + i]) << (8 * i);
    m_at += 4;
    return true;
}

bool BlockFields::text(std::string& value, size_t maxBytes) {
    if (!m_ok)
        return false;
    // With maxBytes 3, "abc" passes, its zero being at distance 3, and "abcd" fails.
    for (size_t end = m_at; end < m_block.size() && end - m_at <= maxBytes; ++end) {
        if (m_block[end] == 0) {
            value.assign(m_block.begin() + static_cast<ptrdiff_t>(m_at),
                         m_block.begin() + static_cast<ptrdiff_t>(end));
            m_at = end + 1;
            return true;
        }
    }
    return m_ok = false;
}

}  // namespace telvo::platform
