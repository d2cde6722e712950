// Received texts of the history read again in another code page: from the
// bytes the index kept of them, or, for records the index has no bytes of,
// from the file's text as the account's code page had read it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/historyindex/historyindexstore.h"
#include "telvo/history.h"

namespace telvo::history {

// How a transcript reads its received records; codepage 0 leaves them as stored.
struct Rereading {
    std::string indexPath;    // empty: no index to take bytes from
    int codepage = 0;         // to read received texts as
    int accountCodepage = 0;  // what records without kept bytes were read as
};

// The bytes kept of a contact's received records, looked up by file offset.
class KeptBytes {
  public:
    explicit KeptBytes(const std::string& indexPath);
    // The record's bytes as they arrived; nullopt when the index has none.
    std::optional<std::string> at(uint32_t uin, uint64_t offset);

  private:
    std::unique_ptr<platform::HistoryIndexStore> m_store;
};

// The record's text read as rereading.codepage, fields on lines of their own
// as readableText gives them. kept: the bytes as they arrived, when known.
std::string rereadText(const HistoryRecord& record, const std::optional<std::string>& kept,
                       const Rereading& rereading);

}  // namespace telvo::history
