// What the search index keeps of a history record: its text as the user
// reads it (UTF-8, the fields of structured types on lines of their own).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/historyindex/historyindexstore.h"
#include "telvo/history.h"

namespace telvo::history {

// The text of a record as shown: every field converted to UTF-8 (a field
// that is not valid UTF-8 is taken to be in codepage) and the 0xFE field
// separators turned into line breaks, empty fields left out.
std::string readableText(const HistoryRecord& record, int codepage);

platform::HistoryStamp stampOf(const HistoryRecord& record);

platform::IndexedMessage indexedMessage(uint32_t uin, uint64_t offset, const HistoryRecord& record,
                                        int codepage);

// Bytes a record takes in its file.
inline uint64_t recordSize(const HistoryRecord& record) {
    return kRecordOverhead + std::min(record.text.size(), kMaxText);
}

bool isValidUtf8(std::string_view text);

}  // namespace telvo::history
