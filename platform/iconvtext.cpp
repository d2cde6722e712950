#include "platform/iconvtext.h"

#include <cerrno>
#include <map>
#include <utility>

#include <iconv.h>

namespace telvo::platform {

namespace {

constexpr char kReplacement = ' ';
constexpr unsigned char kSeparator = 0xFE;

bool isKept(unsigned char byte, KeepBytes keep) {
    return byte == 0x00 || byte == 0x09 || byte == 0x0A || byte == 0x0D ||
           (byte == kSeparator && keep == KeepBytes::ControlsAndSeparators);
}

// Length of the well-formed UTF-8 sequence at text[at], 0 when it is not one.
size_t utf8SequenceLength(std::string_view text, size_t at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;  // overlong
        if (lead == 0xED)
            high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    return length;
}

// How many bytes an invalid UTF-8 sequence at text[at] spans: the lead and the
// continuation bytes that follow it, so it becomes one space.
size_t utf8InvalidLength(std::string_view text, size_t at) {
    size_t end = at + 1;
    auto lead = static_cast<unsigned char>(text[at]);
    size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    while (end < text.size() && end - at < expected &&
           (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return end - at;
}

// Well-formed UTF-8, each invalid sequence replaced by one space.
std::string cleanUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        size_t length = utf8SequenceLength(text, at);
        if (length == 0) {
            out.push_back(kReplacement);
            at += utf8InvalidLength(text, at);
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}

// A conversion descriptor per thread and pair, since one may not be shared.
class Converters {
  public:
    ~Converters() {
        for (auto& [names, cd] : m_open) iconv_close(cd);
    }
    iconv_t get(const char* to, const char* from) {
        auto key = std::make_pair(std::string(to), std::string(from));
        auto it = m_open.find(key);
        if (it != m_open.end()) {
            iconv(it->second, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
            return it->second;
        }
        iconv_t cd = iconv_open(to, from);
        if (cd == reinterpret_cast<iconv_t>(-1))
            return cd;
        m_open.emplace(std::move(key), cd);
        return cd;
    }

  private:
    std::map<std::pair<std::string, std::string>, iconv_t> m_open;
};

thread_local Converters t_converters;

// Converts one run with iconv. skip(at) gives how many source bytes one bad
// character spans; it becomes one space.
template <typename Skip>
bool iconvRun(iconv_t cd, std::string_view run, std::string* out, Skip skip) {
    char buffer[1024];
    size_t at = 0;
    while (at < run.size()) {
        char* in = const_cast<char*>(run.data() + at);
        size_t inLeft = run.size() - at;
        char* dest = buffer;
        size_t destLeft = sizeof buffer;
        size_t result = iconv(cd, &in, &inLeft, &dest, &destLeft);
        out->append(buffer, static_cast<size_t>(dest - buffer));
        at = run.size() - inLeft;
        if (result != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        if (errno == EILSEQ || errno == EINVAL) {
            out->push_back(kReplacement);
            at += errno == EINVAL ? inLeft : skip(run, at);
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            continue;
        }
        return false;
    }
    // flush a stateful encoding's closing sequence
    char* dest = buffer;
    size_t destLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &dest, &destLeft);
    out->append(buffer, static_cast<size_t>(dest - buffer));
    return true;
}

size_t skipOneByte(std::string_view, size_t) {
    return 1;
}

size_t skipUtf8Character(std::string_view text, size_t at) {
    size_t length = utf8SequenceLength(text, at);
    return length != 0 ? length : utf8InvalidLength(text, at);
}

// One run between kept bytes: source -> UTF-8 -> target.
bool convertRun(std::string_view run, int from, int to, std::string* out) {
    std::string utf8;
    if (from == kCodepageUtf8) {
        utf8 = cleanUtf8(run);
    } else {
        iconv_t cd = t_converters.get("UTF-8", iconvCodepageName(from));
        if (cd == reinterpret_cast<iconv_t>(-1) || !iconvRun(cd, run, &utf8, skipOneByte))
            return false;
    }
    if (to == kCodepageUtf8) {
        out->append(utf8);
        return true;
    }
    iconv_t cd = t_converters.get(iconvCodepageName(to), "UTF-8");
    return cd != reinterpret_cast<iconv_t>(-1) && iconvRun(cd, utf8, out, skipUtf8Character);
}

int canonical(int codepage) {
    const char* name = iconvCodepageName(codepage);
    return name != nullptr && std::string_view(name) == "UTF-8" ? kCodepageUtf8 : codepage;
}

}  // namespace

std::optional<std::string> convertCodepage(std::string_view text, int fromCodepage, int toCodepage,
                                           KeepBytes keep) {
    if (!isKnownCodepage(fromCodepage) || !isKnownCodepage(toCodepage))
        return std::nullopt;
    int from = canonical(fromCodepage);
    int to = canonical(toCodepage);
    if (from == to && from != kCodepageUtf8)
        return std::string(text);  // nothing to translate
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    size_t start = 0;
    for (size_t at = 0; at <= text.size(); ++at) {
        if (at < text.size() && !isKept(static_cast<unsigned char>(text[at]), keep))
            continue;
        if (at > start && !convertRun(text.substr(start, at - start), from, to, &out))
            return std::nullopt;
        if (at < text.size())
            out.push_back(text[at]);
        start = at + 1;
    }
    return out;
}

std::vector<std::string> unmappableCharacters(std::string_view utf8, int codepage) {
    std::vector<std::string> missing;
    int to = canonical(codepage);
    if (to == kCodepageUtf8 || !isKnownCodepage(to))
        return missing;
    iconv_t cd = t_converters.get(iconvCodepageName(to), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return missing;
    for (size_t at = 0; at < utf8.size();) {
        size_t length = skipUtf8Character(utf8, at);
        std::string_view character = utf8.substr(at, length);
        at += length;
        if (isKept(static_cast<unsigned char>(character[0]), KeepBytes::ControlsAndSeparators))
            continue;
        char buffer[16];
        char* in = const_cast<char*>(character.data());
        size_t inLeft = character.size();
        char* dest = buffer;
        size_t destLeft = sizeof buffer;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        bool carried = utf8SequenceLength(character, 0) == character.size() &&
                       iconv(cd, &in, &inLeft, &dest, &destLeft) != static_cast<size_t>(-1);
        if (!carried) {
            std::string text(character);
            bool seen = false;
            for (const std::string& known : missing) seen = seen || known == text;
            if (!seen)
                missing.push_back(std::move(text));
        }
    }
    return missing;
}

bool isValidUtf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        size_t length = utf8SequenceLength(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

size_t utf8Boundary(std::string_view text, size_t maxBytes) {
    if (maxBytes >= text.size())
        return text.size();
    size_t at = maxBytes;
    // step back over continuation bytes to the start of the cut character
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at;
}

}  // namespace telvo::platform
