// Internal pieces of the code-page translation.
#pragma once

#include <string>
#include <string_view>

#include "telvo/codepage.h"

namespace telvo::codepage {

// The "DCPLUS" entry: reCode(from, to, text) converts a NUL-terminated text in
// place; 3 names the remote (1251) side, 1 the local (866) side.
using RecodeEntry = int (*)(int from, int to, char* text);
constexpr int kDcplusRemote = 3;
constexpr int kDcplusLocal = 1;
constexpr int kDcplusCodepage = 866;

// Converts text between two code pages keeping 0x00, 0x09, 0x0A and 0x0D raw;
// an invalid sequence or a character the target lacks becomes a space. An
// unknown code page leaves the text as it is.
std::string convertRun(std::string_view text, int fromCodepage, int toCodepage);

// For the module: runs convert over every stretch between the bytes that stay raw (0x00, 0x09,
// 0x0A, 0x0D and the 0xFE separators that keep says are kept).
template <typename Convert>
std::string translateRuns(std::string_view text, Separators keep, Convert&& convert);

}  // namespace telvo::codepage

template <typename Convert>
std::string telvo::codepage::translateRuns(std::string_view text, Separators keep,
                                           Convert&& convert) {
    size_t lastSeparator = text.rfind('\xFE');
    auto raw = [&](size_t i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0x00 || c == 0x09 || c == 0x0A || c == 0x0D)
            return true;
        if (c != 0xFE)
            return false;
        return keep == Separators::KeepAll || (keep == Separators::KeepLast && i == lastSeparator);
    };
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !raw(i))
            continue;
        if (i > start)
            out += convert(text.substr(start, i - start));
        if (i < text.size())
            out += text[i];
        start = i + 1;
    }
    return out;
}
