#include "core/history/rereading.h"

#include "core/history/indexdocument.h"
#include "platform/iconvtext.h"
#include "telvo/message.h"

namespace telvo::history {

KeptBytes::KeptBytes(const std::string& indexPath) {
    std::string error;
    if (!indexPath.empty())
        m_store = platform::HistoryIndexStore::openForReading(indexPath, &error);
}

std::optional<std::string> KeptBytes::at(uint32_t uin, uint64_t offset) {
    if (!m_store)
        return std::nullopt;
    std::optional<platform::IndexedMessage> message = m_store->messageAt(uin, offset);
    if (!message || message->original.empty())
        return std::nullopt;
    return message->original;
}

std::string rereadText(const HistoryRecord& record, const std::optional<std::string>& kept,
                       const Rereading& rereading) {
    if (record.direction != HISTORY_RECEIVED || rereading.codepage == 0)
        return readableText(record, rereading.accountCodepage);
    // a plain message may hold the byte itself; other types keep it as their separator
    platform::KeepBytes keep = record.type == MSG_TEXT ? platform::KeepBytes::Controls
                                                       : platform::KeepBytes::ControlsAndSeparators;
    std::string bytes;
    if (kept) {
        bytes = *kept;
    } else {
        // the file has what the account's code page made of them: back to those bytes
        auto back = platform::convertCodepage(record.text, platform::kCodepageUtf8,
                                              rereading.accountCodepage, keep);
        if (!back)
            return readableText(record, rereading.accountCodepage);
        bytes = *back;
    }
    auto text = platform::convertCodepage(bytes, rereading.codepage, platform::kCodepageUtf8, keep);
    if (!text)
        return readableText(record, rereading.accountCodepage);
    HistoryRecord reread = record;
    reread.text = *text;
    return readableText(reread, rereading.accountCodepage);
}

}  // namespace telvo::history
