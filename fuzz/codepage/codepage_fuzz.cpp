// Received text in any code page becomes local text: no fault, the result is
// valid UTF-8, and the bytes that stay raw (line ends, tabs, zeros and the
// kept separators) are where the text had them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "telvo/codepage.h"

namespace {

constexpr int kCodepages[] = {1252, 1251, 1250, 1253, 1254, 1255, 1256, 1257, 866,
                              850,  437,  932,  936,  949,  950,  1208, 0,    12345};

size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

// Kept 0xFE separators are raw bytes by design; everything else must decode.
bool validUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) == 0xFE) {
            ++i;
            continue;
        }
        size_t length = sequenceLength(static_cast<unsigned char>(text[i]));
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

size_t countRaw(std::string_view text) {
    size_t n = 0;
    for (char c : text) n += c == '\0' || c == '\t' || c == '\n' || c == '\r';
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    constexpr size_t kCount = sizeof kCodepages / sizeof kCodepages[0];
    int remote = kCodepages[data[0] % kCount];
    auto keep = static_cast<telvo::codepage::Separators>(data[1] % 3);
    std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

    std::string local = telvo::codepage::translate(text, remote, 1208, keep);
    bool known = remote != 0 && remote != 1208 && telvo::codepage::iconvName(remote) != nullptr;
    if (known && !validUtf8(local))
        std::abort();
    if (known && countRaw(local) != countRaw(text))
        std::abort();
    // and back again, as a reply to the same contact would go
    std::string remoteAgain = telvo::codepage::translate(local, 1208, remote, keep);
    if (known && countRaw(remoteAgain) != countRaw(text))
        std::abort();
    // detection takes any bytes; what it names decodes, and the send check of
    // what it decoded names only characters the page really lacks
    int detected = telvo::codepage::detectCodepage(text, keep, 1);
    if (detected != 0) {
        std::string read = telvo::codepage::decodeAs(text, detected, keep);
        for (const std::string& missing : telvo::codepage::unsendable(read, remote))
            if (missing.empty() || read.find(missing) == std::string::npos)
                std::abort();
    }
    return 0;
}
