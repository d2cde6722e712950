#include "core/control/requestblock.h"

#include "platform/commandchannel.h"

namespace telvo::control {

bool BlockReader::u8(uint8_t& value) {
    if (!m_ok || m_at + 1 > m_block.size())
        return m_ok = false;
    value = m_block[m_at++];
    return true;
}

bool BlockReader::u16(uint16_t& value) {
    if (!m_ok || m_at + 2 > m_block.size())
        return m_ok = false;
    value = static_cast<uint16_t>(m_block[m_at] | m_block[m_at + 1] << 8);
    m_at += 2;
    return true;
}

bool BlockReader::u32(uint32_t& value) {
    if (!m_ok || m_at + 4 > m_block.size())
        return m_ok = false;
    value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(m_block[m_at + i]) << (8 * i);
    m_at += 4;
    return true;
}

bool BlockReader::text(std::string& value, size_t maxBytes) {
    if (!m_ok)
        return false;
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

AnswerWriter::AnswerWriter(std::vector<uint8_t>& block) : m_block(block) {
    m_block.resize(kFieldsAt, 0);
}

bool AnswerWriter::fits(size_t bytes) const {
    return m_block.size() + bytes <= platform::kMaxCommandData;
}

size_t AnswerWriter::room() const {
    return platform::kMaxCommandData - m_block.size();
}

bool AnswerWriter::u8(uint8_t value) {
    if (!fits(1))
        return false;
    m_block.push_back(value);
    return true;
}

bool AnswerWriter::u16(uint16_t value) {
    if (!fits(2))
        return false;
    m_block.push_back(static_cast<uint8_t>(value));
    m_block.push_back(static_cast<uint8_t>(value >> 8));
    return true;
}

bool AnswerWriter::u32(uint32_t value) {
    if (!fits(4))
        return false;
    for (int i = 0; i < 4; ++i) m_block.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return true;
}

bool AnswerWriter::text(const std::string& value) {
    if (!fits(value.size() + 1))
        return false;
    m_block.insert(m_block.end(), value.begin(), value.end());
    m_block.push_back(0);
    return true;
}

void AnswerWriter::patch16(size_t at, uint16_t value) {
    if (at + 2 > m_block.size())
        return;
    m_block[at] = static_cast<uint8_t>(value);
    m_block[at + 1] = static_cast<uint8_t>(value >> 8);
}

uint32_t subjectOf(const std::vector<uint8_t>& block) {
    uint32_t value = 0;
    BlockReader(block, kSubjectAt).u32(value);
    return value;
}

}  // namespace telvo::control
