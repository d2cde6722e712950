// Reading the contact file a block at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "core/contacts/contactline.h"

namespace telvo::contacts {

// Hands out the contact lines of an open file, parsed in place in its block,
// a block's worth at a time. Lines of any length: the first kMaxContactLine
// bytes count, the rest is dropped.
class ContactReader {
  public:
    explicit ContactReader(int fd);

    // The next lines, empty at the end; valid until the next call.
    std::span<const ContactFields> next();
    // 0, or the errno of a read that failed (what came before it was read).
    int error() const { return m_error; }

  private:
    bool fill();  // false at the end of the file or on an error

    int m_fd;
    std::unique_ptr<char[]> m_block;
    size_t m_at = 0;   // first byte not yet read as a line
    size_t m_end = 0;  // end of the bytes in the block
    bool m_ended = false;
    bool m_dropping = false;  // in the tail of an over-long line
    int m_error = 0;
    std::vector<ContactFields> m_lines;
};

}  // namespace telvo::contacts
