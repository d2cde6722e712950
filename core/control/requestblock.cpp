/*
 * Builds the answer to a control request in the block that carried the request, low byte first and
 * within the channel's frame limit. Making a writer drops the request's fields, so they are read
 * before that; the 7-byte head stays, so subjectOf works before and after.
 */
#include "core/control/requestblock.h"

#include "platform/commandchannel.h"

namespace telvo::control {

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

// Refused whole when the text and its zero do not both fit, so an answer holds no cut-off text.
bool AnswerWriter::text(const std::string& value) {
    if (!fits(value.size() + 1))
        return false;
    m_block.insert(m_block.end(), value.begin(), value.end());
    m_block.push_back(0);
    return true;
}

// Overwrites two bytes already written; it does not extend the block, and an offset without two
// bytes there is ignored.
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
