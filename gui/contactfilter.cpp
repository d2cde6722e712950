#include "gui/contactfilter.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include <QKeyEvent>

#include "gui/qtwindow.h"
#include "telvo/user.h"

namespace telvo::gui {

namespace {

constexpr int kFirstName = 2;
constexpr int kLastName = 3;

// The index-th string of the record's block; empty when the block ends first.
std::pair<const char*, size_t> recordString(const ICQUser* user, int index) {
    // The strings lie one after another, each closed by a zero byte. With "joe", an empty string
    // and "Ann" in the block, index 2 steps over two zero bytes and gives "Ann" with length 3.
    const char* at = user->strings;
    const char* end = user->strings + user->stringsLength;
    for (int i = 0; i < index && at < end; ++i) {
        const void* zero = std::memchr(at, 0, size_t(end - at));
        if (zero == nullptr)
            return {"", 0};
        at = static_cast<const char*>(zero) + 1;
    }
    if (at >= end)
        return {"", 0};
    const void* zero = std::memchr(at, 0, size_t(end - at));
    // A last string without its zero byte runs to the end of the block, so callers have to use the
    // length and not look for a terminator.
    return {at, zero ? size_t(static_cast<const char*>(zero) - at) : size_t(end - at)};
}

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Byte-wise search with ASCII letters folded; the needle is already folded.
bool containsFolded(const char* text, size_t length, const std::string& needle) {
    if (needle.size() > length)
        return false;
    for (size_t start = 0; start + needle.size() <= length; ++start) {
        size_t i = 0;
        while (i < needle.size() && foldAscii(text[start + i]) == needle[i]) ++i;
        if (i == needle.size())
            return true;
    }
    return false;
}

bool containsDigits(uint32_t uin, const std::string& digits) {
    // The largest 32-bit number has 10 digits, so 12 bytes hold it with its terminator.
    char text[12];
    int length = std::snprintf(text, sizeof text, "%u", uin);
    return length > 0 && std::strstr(text, digits.c_str()) != nullptr;
}

}  // namespace

ContactFilter::ContactFilter(QWidget* parent) : QLineEdit(parent) {
    setControlId(this, kIdFilter);
    setPlaceholderText(tr("Filter"));
    setClearButtonEnabled(true);
    setFrame(true);
}

void ContactFilter::keyPressEvent(QKeyEvent* event) {
    // With the field already empty, Esc takes the normal path through QLineEdit.
    if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
        clear();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

RowMatcher::RowMatcher(const QString& text) : m_text(text.trimmed()) {
    m_folded = m_text.toLower().toStdString();
    for (char c : m_folded) {
        // UTF-8 uses bytes from 0x80 up only for characters outside ASCII, whose case foldAscii()
        // leaves as it is.
        if (static_cast<unsigned char>(c) >= 0x80)
            m_ascii = false;
        if (c < '0' || c > '9')
            m_digits = false;
    }
}

bool RowMatcher::matches(const ICQUser* user, const QString& nick) const {
    if (m_text.isEmpty())
        return true;
    if (user == nullptr)
        return nick.contains(m_text, Qt::CaseInsensitive);
    if (m_digits && containsDigits(user->uin.load(std::memory_order_relaxed), m_folded))
        return true;
    for (int index : {0, kFirstName, kLastName}) {
        auto [text, length] = recordString(user, index);
        if (m_ascii
                ? containsFolded(text, length, m_folded)
                : QString::fromUtf8(text, qsizetype(length)).contains(m_text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

}  // namespace telvo::gui
