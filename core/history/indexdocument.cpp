#include "core/history/indexdocument.h"

#include "platform/iconvtext.h"

namespace telvo::history {

namespace {

constexpr char kSeparator = '\xFE';

}  // namespace

bool isValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        if (lead < 0x80)
            extra = 0;
        else if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
            extra = 2;
        else if (lead >= 0xF0 && lead <= 0xF4)
            extra = 3;
        else
            return false;
        // i + extra is the index of the last continuation byte, so the loop below never reads past
        // the end: E2 82 alone gives 0 + 2 >= 2 and is refused.
        if (extra > 0 && i + extra >= text.size())
            return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        // overlong three- and four-byte forms and surrogates
        if (extra == 2) {
            unsigned char next = static_cast<unsigned char>(text[i + 1]);
            if ((lead == 0xE0 && next < 0xA0) || (lead == 0xED && next > 0x9F))
                return false;
        } else if (extra == 3) {
            // The F4 bound stops at U+10FFFF, the last code point.
            unsigned char next = static_cast<unsigned char>(text[i + 1]);
            if ((lead == 0xF0 && next < 0x90) || (lead == 0xF4 && next > 0x8F))
                return false;
        }
        i += extra + 1;
    }
    return true;
}

std::string readableText(const HistoryRecord& record, int codepage) {
    std::string out;
    std::string_view text = record.text;
    size_t start = 0;
    // With <=, an empty text or a trailing separator gives one last empty field; start then passes
    // the size and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find(kSeparator, start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view field = text.substr(start, end - start);
        if (!field.empty()) {
            if (!out.empty())
                out += '\n';
            // Judged per field, after the split: 0xFE never occurs in UTF-8, so a text still
            // holding separators would always fail.
            if (isValidUtf8(field)) {
                out += field;
            } else {
                std::optional<std::string> converted = platform::convertCodepage(
                    field, codepage, platform::kCodepageUtf8, platform::KeepBytes::Controls);
                // an unknown code page: keep what is readable of the bytes
                if (converted)
                    out += *converted;
                else
                    for (unsigned char c : field) out += c < 0x80 ? static_cast<char>(c) : ' ';
            }
        }
        start = end + 1;
    }
    return out;
}

platform::HistoryStamp stampOf(const HistoryRecord& record) {
    // Decimal digits side by side, so stamps compare in time order: 2024-03-05 14:07:09 becomes
    // 20240305140709. The year is widened first because this overflows 32 bits.
    return ((((static_cast<int64_t>(record.year) * 100 + record.month) * 100 + record.day) * 100 +
             record.hour) *
                100 +
            record.minute) *
               100 +
           record.second;
}

platform::IndexedMessage indexedMessage(uint32_t uin, uint64_t offset, const HistoryRecord& record,
                                        int codepage) {
    platform::IndexedMessage message;
    message.uin = uin;
    message.offset = offset;
    message.stamp = stampOf(record);
    message.direction = record.direction;
    message.type = record.type;
    message.body = readableText(record, codepage);
    message.original = record.original;
    message.codepage = record.codepage;
    return message;
}

}  // namespace telvo::history
