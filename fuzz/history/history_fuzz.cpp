// Any bytes read as a history file: no fault, and what the reader reports
// covers the file exactly once: records and damaged regions tile it in order,
// and a record whose checksum verifies encodes back to its own bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "telvo/history.h"

using namespace telvo::history;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    ReadResult result = readHistory(bytes);
    if (result.records.size() != result.recordOffsets.size())
        std::abort();

    size_t at = size < kHeaderSize ? 0 : kHeaderSize;
    size_t record = 0;
    size_t region = 0;
    while (at < size) {
        if (record < result.recordOffsets.size() && result.recordOffsets[record] == at) {
            const HistoryRecord& parsed = result.records[record];
            size_t length = kRecordOverhead + parsed.text.size();
            if (at + length > size)
                std::abort();
            bool badChecksum = false;
            for (size_t bad : result.badChecksumOffsets) badChecksum |= bad == at;
            if (!badChecksum) {
                std::vector<uint8_t> encoded = encodeRecord(parsed);
                if (encoded.size() != length || std::memcmp(encoded.data(), data + at, length) != 0)
                    std::abort();
            }
            at += length;
            ++record;
        } else if (region < result.damaged.size() && result.damaged[region].offset == at &&
                   result.damaged[region].length > 0) {
            at += result.damaged[region].length;
            ++region;
        } else {
            std::abort();  // a byte nobody accounted for
        }
    }
    if (at != size || record != result.records.size() || region != result.damaged.size())
        std::abort();
    if (result.damagedTail !=
        (!result.damaged.empty() &&
         result.damaged.back().offset + result.damaged.back().length == size &&
         (result.recordOffsets.empty() ||
          result.recordOffsets.back() < result.damaged.back().offset)))
        std::abort();
    return 0;
}
