#include "core/contacts/contactreader.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace telvo::contacts {

namespace {

// Room for the longest line that counts, its line end and the end mark after
// it, with plenty left: a block holds thousands of usual lines.
constexpr size_t kBlock = 256 * 1024;
static_assert(kBlock > kMaxContactLine + 2, "a line that counts fits a block");

}  // namespace

ContactReader::ContactReader(int fd) : m_fd(fd), m_block(new char[kBlock]) {}

bool ContactReader::fill() {
    if (m_ended)
        return false;
    std::memmove(m_block.get(), m_block.get() + m_at, m_end - m_at);
    m_end -= m_at;
    m_at = 0;
    for (;;) {
        // one byte stays free: the parser's end mark after the last line
        ssize_t n = ::read(m_fd, m_block.get() + m_end, kBlock - 1 - m_end);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            m_error = errno;
        if (n <= 0) {
            m_ended = true;
            return false;
        }
        m_end += static_cast<size_t>(n);
        return true;
    }
}

std::span<const ContactFields> ContactReader::next() {
    m_lines.clear();
    for (;;) {
        char* block = m_block.get();
        while (m_at < m_end) {
            char* at = block + m_at;
            auto* newline = static_cast<char*>(std::memchr(at, '\n', m_end - m_at));
            if (m_dropping) {
                m_at = newline ? static_cast<size_t>(newline - block) + 1 : m_end;
                m_dropping = newline == nullptr;
                continue;
            }
            size_t length = newline ? static_cast<size_t>(newline - at) : m_end - m_at;
            if (newline == nullptr && !m_ended && length <= kMaxContactLine)
                break;  // the rest of the line is still in the file
            bool cut = length > kMaxContactLine;
            if (cut)
                length = kMaxContactLine;
            at[length] = '\n';  // a line end, or in the tail that is dropped
            ContactFields line = parseContactFields(at, length);
            if (line.uin != 0)
                m_lines.push_back(line);
            if (cut && newline == nullptr) {
                m_at += length + 1;
                m_dropping = true;
            } else {
                m_at = newline ? static_cast<size_t>(newline - block) + 1 : m_end;
            }
        }
        if (!m_lines.empty())
            return m_lines;
        // at the end, bytes left are the file's last line, without a line end
        if (!fill() && m_at == m_end)
            return m_lines;
    }
}

}  // namespace telvo::contacts
