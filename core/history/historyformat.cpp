/*
 * Turns history records into bytes and back, and finds the usable records in a damaged file.
 * encodeRecord, parseRecord and verifiesAt share one layout and must change together: 14 bytes of
 * fixed fields, numbers low byte first, then the text and its checksum. readHistory goes from
 * record to record with parseRecord; where that fails it moves on byte by byte until verifiesAt
 * accepts an offset. ICQHistoryChecksum and shiftIn compute the same remainder, so they must stay
 * in step too.
 */
#include <cstdio>
#include <cstring>
#include <memory>

#include "telvo/history.h"

namespace telvo::history {

namespace {

constexpr uint16_t kPolynomial = 0x1021;

void put16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Reads fields in sequence and moves on by their size. The reads do not check bounds, so has must
// be asked first; the start must not lie past the end, or the subtraction in has would wrap.
class Reader {
  public:
    Reader(const std::vector<uint8_t>& bytes, size_t at) : m_bytes(bytes), m_at(at) {}
    bool has(size_t count) const { return m_bytes.size() - m_at >= count; }
    uint8_t u8() { return m_bytes[m_at++]; }
    uint16_t u16() {
        uint16_t value = static_cast<uint16_t>(m_bytes[m_at] | (m_bytes[m_at + 1] << 8));
        m_at += 2;
        return value;
    }
    std::string text(size_t count) {
        std::string value(reinterpret_cast<const char*>(m_bytes.data() + m_at), count);
        m_at += count;
        return value;
    }
    size_t at() const { return m_at; }

  private:
    const std::vector<uint8_t>& m_bytes;
    size_t m_at;
};

}  // namespace

std::vector<uint8_t> encodeRecord(const HistoryRecord& record) {
    // Longer text is cut, and the length field and the checksum both describe the cut text, so the
    // record still verifies when read.
    size_t length = record.text.size() > kMaxText ? kMaxText : record.text.size();
    std::vector<uint8_t> out;
    out.reserve(kRecordOverhead + length);
    put16(out, HISTORY_MARKER);
    out.push_back(record.direction);
    put16(out, record.year);
    out.push_back(record.month);
    out.push_back(record.day);
    out.push_back(record.hour);
    out.push_back(record.minute);
    out.push_back(record.second);
    put16(out, record.type);
    put16(out, static_cast<uint16_t>(length));
    out.insert(out.end(), record.text.begin(), record.text.begin() + static_cast<long>(length));
    put16(out, ICQHistoryChecksum(record.text.data(), length));
    return out;
}

namespace {

// Parses one record at offset; false when it does not fit or lacks the marker.
bool parseRecord(const std::vector<uint8_t>& bytes, size_t offset, HistoryRecord& record,
                 size_t& next, bool& checksumOk) {
    Reader reader(bytes, offset);
    // The size is tested before the marker is read. A false return can leave record partly filled,
    // so the caller must not use it then.
    if (!reader.has(kRecordOverhead) || reader.u16() != HISTORY_MARKER)
        return false;
    record.direction = reader.u8();
    record.year = reader.u16();
    record.month = reader.u8();
    record.day = reader.u8();
    record.hour = reader.u8();
    record.minute = reader.u8();
    record.second = reader.u8();
    record.type = reader.u16();
    uint16_t length = reader.u16();
    // The 2 covers the checksum behind the text: a claimed length of 5 needs 7 more bytes.
    if (!reader.has(static_cast<size_t>(length) + 2))
        return false;
    record.text = reader.text(length);
    uint16_t stored = reader.u16();
    // A mismatch does not fail the parse, since the layout still tells where the next record
    // starts; the caller decides what to do with it.
    checksumOk = stored == ICQHistoryChecksum(record.text.data(), record.text.size());
    next = reader.at();
    return true;
}

// The checksum is the remainder of the text's bits divided by a polynomial of
// degree 16, so the checksum of any stretch follows from remainders of the
// file's prefixes: rem(b[s..e)) = rem(b[0..e)) + rem(b[0..s)) * x^(8(e-s)).
// Resynchronising then costs the same for every offset, whatever length the
// bytes there claim.
class StretchChecksums {
  public:
    // m_prefix[i] is the remainder of the first i bytes. The extra entry at 0 stands for the empty
    // prefix and stays 0.
    explicit StretchChecksums(const std::vector<uint8_t>& bytes) : m_prefix(bytes.size() + 1) {
        uint16_t value = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            value = shiftIn(value, bytes[i]);
            m_prefix[i + 1] = value;
        }
    }
    uint16_t of(size_t start, size_t end) const {
        // Addition here is XOR. For bytes 01 02 03 and the stretch 1 to 3, m_prefix[3] is 0x1222
        // and m_prefix[1] times byteShift(2) is 0x1021; together they give 0x0203, the checksum of
        // 02 03 alone.
        return m_prefix[end] ^ multiply(m_prefix[start], byteShift(end - start));
    }

  private:
    static uint16_t shiftIn(uint16_t value, uint8_t byte) {
        for (int bit = 7; bit >= 0; --bit) {
            bool carry = (value & 0x8000) != 0;
            value = static_cast<uint16_t>((value << 1) | ((byte >> bit) & 1));
            if (carry)
                value ^= kPolynomial;
        }
        return value;
    }
    // a * b modulo the polynomial
    static uint16_t multiply(uint16_t a, uint16_t b) {
        uint16_t product = 0;
        // Takes b from its highest bit down: the product so far is multiplied by x, reduced if a
        // bit fell out at the top, and a is added where b has a bit.
        for (int bit = 15; bit >= 0; --bit) {
            bool carry = (product & 0x8000) != 0;
            product = static_cast<uint16_t>(product << 1);
            if (carry)
                product ^= kPolynomial;
            if ((b >> bit) & 1)
                product ^= a;
        }
        return product;
    }
    // x^(8 count) modulo the polynomial; count never exceeds a record's text
    static uint16_t byteShift(size_t count) {
        static const std::vector<uint16_t> table = [] {
            std::vector<uint16_t> powers(kMaxText + 1);
            powers[0] = 1;
            // Shifting in a zero byte multiplies by x^8. The entries begin 1, 0x0100, 0x1021, the
            // third being the first one that needs reducing.
            for (size_t i = 1; i < powers.size(); ++i) powers[i] = shiftIn(powers[i - 1], 0);
            return powers;
        }();
        return table[count];
    }

    std::vector<uint16_t> m_prefix;
};

// With the 16 bytes encodeRecord writes around the text, the text starts at 14 and its length
// field at 12.
constexpr size_t kTextOffset = kRecordOverhead - 2;  // the checksum follows the text
constexpr size_t kLengthOffset = kTextOffset - 2;

// True when a whole record with a matching checksum starts at offset.
bool verifiesAt(const std::vector<uint8_t>& bytes, const StretchChecksums& sums, size_t offset) {
    // Stricter than parseRecord, which lets a wrong checksum pass: the marker's two bytes can also
    // turn up inside a text or in damaged data. The size test comes first because the reads below
    // index directly.
    if (bytes.size() - offset < kRecordOverhead || bytes[offset] != (HISTORY_MARKER & 0xFF) ||
        bytes[offset + 1] != (HISTORY_MARKER >> 8))
        return false;
    size_t length = bytes[offset + kLengthOffset] | (bytes[offset + kLengthOffset + 1] << 8);
    if (bytes.size() - offset - kRecordOverhead < length)
        return false;
    size_t text = offset + kTextOffset;
    uint16_t stored = static_cast<uint16_t>(bytes[text + length] | (bytes[text + length + 1] << 8));
    return stored == sums.of(text, text + length);
}

}  // namespace

ReadResult readHistory(const std::vector<uint8_t>& bytes) {
    ReadResult result;
    // A wrong header is only reported; reading still starts behind it. An empty file has no good
    // header either, but nothing in it is listed as damaged.
    result.headerOk = bytes.size() >= kHeaderSize && bytes[0] == 0 && bytes[1] == 0 &&
                      bytes[2] == 0 && bytes[3] == 0;
    size_t at = bytes.size() < kHeaderSize ? 0 : kHeaderSize;
    if (bytes.size() < kHeaderSize && !bytes.empty()) {
        result.damaged.push_back({0, bytes.size()});
        result.damagedTail = true;
        return result;
    }
    std::unique_ptr<StretchChecksums> sums;  // only damaged files need them
    while (at < bytes.size()) {
        HistoryRecord record;
        size_t next = 0;
        bool checksumOk = false;
        if (parseRecord(bytes, at, record, next, checksumOk)) {
            // The record is kept in spite of its checksum and its offset is listed, so the caller
            // can tell it from the others.
            if (!checksumOk)
                result.badChecksumOffsets.push_back(at);
            result.recordOffsets.push_back(at);
            result.records.push_back(std::move(record));
            at = next;
            continue;
        }
        // resynchronise on the next record that parses and verifies; each
        // offset is looked at once
        if (!sums)
            sums = std::make_unique<StretchChecksums>(bytes);
        size_t resume = at + 1;
        while (resume < bytes.size() && !verifiesAt(bytes, *sums, resume)) ++resume;
        // Stored as start and length: unreadable from 100 and resumed at 130 gives 100 and 30.
        // When no later record verifies, the stretch reaches to the end of the file.
        result.damaged.push_back({at, resume - at});
        if (resume >= bytes.size())
            result.damagedTail = true;
        at = resume;
    }
    return result;
}

std::string userLogName(const std::string& nick) {
    std::string name;
    // Drops characters that have a meaning in paths: the nick "a/b:c" gives "abc.log".
    for (char c : nick)
        if (std::strchr("\\/|*?:", c) == nullptr)
            name += c;
    return name + ".log";
}

std::string historyFileName(uint32_t uin) {
    char name[32];
    // Padded to eight digits: 12345 gives "00012345.ICQ".
    std::snprintf(name, sizeof name, "%08u.ICQ", uin);
    return name;
}

}  // namespace telvo::history

// Remainder of the text's bits, highest bit of each byte first, starting from 0 and with no zero
// bits appended at the end. Up to two bytes come out unchanged, so "AB" gives 0x4142; reduction
// can begin with the third.
extern "C" uint16_t ICQHistoryChecksum(const void* text, size_t length) {
    const uint8_t* bytes = static_cast<const uint8_t*>(text);
    uint16_t value = 0;
    for (size_t i = 0; i < length; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            bool carry = (value & 0x8000) != 0;
            value = static_cast<uint16_t>((value << 1) | ((bytes[i] >> bit) & 1));
            if (carry)
                value ^= telvo::history::kPolynomial;
        }
    }
    return value;
}
