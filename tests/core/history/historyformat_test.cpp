/*
 * Pins the byte layout of a history file and how a reader copes with damage in it. Most tests
 * build a file in memory, four zero header bytes followed by encoded records, then cut, spoil or
 * pad it and compare what readHistory reports: records with their offsets, bad checksums, damaged
 * stretches and a damaged tail. The last test runs the command line tool on a real file and checks
 * its output and exit status.
 */
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "telvo/history.h"

using telvo::history::HistoryRecord;
using telvo::history::readHistory;

namespace {

std::vector<uint8_t> header() {
    return {0, 0, 0, 0};
}

HistoryRecord sample(const std::string& text, uint16_t type = 1) {
    HistoryRecord r;
    r.direction = HISTORY_SENT_SERVER;
    r.year = 2026;
    r.month = 12;
    r.day = 22;
    r.hour = 13;
    r.minute = 5;
    r.second = 9;
    r.type = type;
    r.text = text;
    return r;
}

void append(std::vector<uint8_t>& file, const HistoryRecord& r) {
    std::vector<uint8_t> bytes = telvo::history::encodeRecord(r);
    file.insert(file.end(), bytes.begin(), bytes.end());
}

}  // namespace

TEST(HistoryChecksum, KnownValues) {
    EXPECT_EQ(ICQHistoryChecksum("abc", 3), 0x1EE4);
    EXPECT_EQ(ICQHistoryChecksum("", 0), 0);
    // one byte shifts in without reduction
    EXPECT_EQ(ICQHistoryChecksum("a", 1), 0x61);
}

TEST(HistoryRecord, EncodesFieldsLittleEndianInOrder) {
    std::vector<uint8_t> bytes = telvo::history::encodeRecord(sample("abc", 4));
    // A record is 16 bytes plus its text: marker (2), direction, year (2), month, day, hour,
    // minute, second, type (2), text length (2), the text and a checksum (2). Here 2026 is 0x07EA
    // and goes out as EA 07, and the checksum 0x1EE4 of abc as E4 1E, 19 bytes in all.
    std::vector<uint8_t> expected = {0xFF, 0x07, 1, 0xEA, 0x07, 12,  22,  13,   5,   9,
                                     4,    0,    3, 0,    'a',  'b', 'c', 0xE4, 0x1E};
    EXPECT_EQ(bytes, expected);
}

TEST(HistoryReader, ReadsRecordsAndFlagsBadChecksum) {
    std::vector<uint8_t> file = header();
    append(file, sample("first"));
    size_t second = file.size();
    append(file, sample(std::string("url\xFEhttp://x", 12), 4));
    // A record with a wrong checksum is still returned with its text and type; its offset, here 4
    // + 16 + 5 = 25, is listed apart, and it does not count as damage.
    file[file.size() - 1] ^= 0x55;  // spoil the second checksum
    auto result = readHistory(file);
    ASSERT_TRUE(result.headerOk);
    ASSERT_EQ(result.records.size(), 2u);
    EXPECT_EQ(result.records[0].text, "first");
    EXPECT_EQ(result.records[1].type, 4);
    ASSERT_EQ(result.badChecksumOffsets.size(), 1u);
    EXPECT_EQ(result.badChecksumOffsets[0], second);
    EXPECT_TRUE(result.damaged.empty());
}

TEST(HistoryReader, DamagedTailThenAppendedRecordsAreFound) {
    std::vector<uint8_t> file = header();
    append(file, sample("whole"));
    std::vector<uint8_t> half = telvo::history::encodeRecord(sample("cut short"));
    size_t damageAt = file.size();
    // Nine bytes end after the minute, so the text length is not there and no record can be made
    // of them.
    file.insert(file.end(), half.begin(), half.begin() + 9);

    auto damaged = readHistory(file);
    EXPECT_EQ(damaged.records.size(), 1u);
    ASSERT_EQ(damaged.damaged.size(), 1u);
    EXPECT_TRUE(damaged.damagedTail);
    EXPECT_EQ(damaged.damaged[0].offset, damageAt);
    EXPECT_EQ(damaged.damaged[0].length, 9u);

    // With a whole record behind it the same gap is no longer a tail: it stays listed in damaged,
    // but damagedTail turns false.
    append(file, sample("after the crash"));
    auto later = readHistory(file);
    ASSERT_EQ(later.records.size(), 2u);
    EXPECT_EQ(later.records[1].text, "after the crash");
    ASSERT_EQ(later.damaged.size(), 1u);
    EXPECT_FALSE(later.damagedTail);
    EXPECT_TRUE(later.badChecksumOffsets.empty());
}

TEST(HistoryReader, ResynchronisesPastFakeMarkersOntoRealRecords) {
    // junk full of markers claiming texts longer than the rest of the file,
    // then real records of every size; each one after the junk is found where
    // it starts
    std::vector<uint8_t> file = header();
    std::vector<uint8_t> junk;
    for (int i = 0; i < 3000; ++i) {
        // Each 14-byte fake claims 0xFFFF bytes of text. The whole file is 4 + 42000 + 20365 =
        // 62369 bytes, so no claim fits. With a file grown past 65535 bytes one could fit, and the
        // expected result would no longer hold.
        junk.insert(junk.end(), {0xFF, 0x07, 1, 0xEA, 0x07, 1, 1, 0, 0, 0, 1, 0});
        junk.push_back(0xFF);
        junk.push_back(0xFF);
    }
    size_t damageAt = file.size();
    file.insert(file.end(), junk.begin(), junk.end());
    std::vector<size_t> starts;
    for (size_t length : {0u, 1u, 300u, 20000u}) {
        std::string text(length, '\xFF');
        // In the longer texts, text[6] is 0xFF and text[7] is 7, a marker pair inside a real
        // record that the reader must not take for a start.
        for (size_t i = 0; i < length; i += 7) text[i] = static_cast<char>(i);
        starts.push_back(file.size());
        append(file, sample(text));
    }
    auto result = readHistory(file);
    ASSERT_EQ(result.records.size(), starts.size());
    EXPECT_EQ(result.recordOffsets, starts);
    EXPECT_EQ(result.records.back().text.size(), 20000u);
    ASSERT_EQ(result.damaged.size(), 1u);
    EXPECT_EQ(result.damaged[0].offset, damageAt);
    EXPECT_EQ(result.damaged[0].length, junk.size());
    EXPECT_FALSE(result.damagedTail);
}

TEST(HistoryReader, ShortOrMissingHeader) {
    EXPECT_FALSE(readHistory({}).damagedTail);
    auto shortFile = readHistory({0, 0});
    EXPECT_FALSE(shortFile.headerOk);
    EXPECT_TRUE(shortFile.damagedTail);
}

TEST(HistoryNames, LogAndHistoryFileNames) {
    EXPECT_EQ(telvo::history::userLogName("a/b:c"), "abc.log");
    EXPECT_EQ(telvo::history::userLogName("x\\y|z*?"), "xyz.log");
    EXPECT_EQ(telvo::history::historyFileName(12345), "00012345.ICQ");
}

TEST(HistoryTool, PrintsRecordsAndReportsDamagedTail) {
    const char* bin = std::getenv("TELVO_TEST_BIN");
    ASSERT_NE(bin, nullptr);
    std::string path = testing::TempDir() + "history_tool_" + std::to_string(::getpid()) + ".ICQ";
    std::vector<uint8_t> file = header();
    append(file, sample("hello"));
    file.push_back(0xFF);  // a lone byte after the last record
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    std::string command = std::string(bin) + "/telvo-history " + path + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    int status = ::pclose(pipe);
    std::remove(path.c_str());
    EXPECT_NE(output.find("hello"), std::string::npos) << output;
    EXPECT_NE(output.find("ok"), std::string::npos) << output;
    // The header's 4 bytes and the record's 16 + 5 put the lone byte at 25. It makes the exit
    // status 1 although the record itself is good.
    EXPECT_NE(output.find("damaged tail at offset 25: 1 bytes"), std::string::npos) << output;
    EXPECT_EQ(WEXITSTATUS(status), 1);
}
