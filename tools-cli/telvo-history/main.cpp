// telvo-history FILE: prints the records of a history file, verifies their
// checksums and reports damaged parts. Exit status 0 when all is whole, 1 when
// a checksum or a region is bad, 2 when the file cannot be read.
// telvo-history search ... and reindex ...: the search index (searchcommands.cpp).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "telvo/history.h"
#include "tools-cli/telvo-history/searchcommands.h"
#include "telvo/version.h"

namespace {

const char* directionName(uint8_t direction) {
    switch (direction) {
        case HISTORY_RECEIVED:
            return "received";
        case HISTORY_SENT_SERVER:
            return "sent thru server";
        case HISTORY_SENT_DIRECT:
            return "sent directly";
        default:
            return "?";
    }
}

// Control bytes would garble the terminal; the 0xFE separator shows as " | ".
std::string printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == 0xFE)
            out += " | ";
        else if (c == '\n')
            out += "\\n";
        else if (c < 0x20 || c == 0x7F)
            out += '.';
        else
            out += static_cast<char>(c);
    }
    return out;
}

bool isBad(const std::vector<size_t>& bad, size_t offset) {
    for (size_t at : bad)
        if (at == offset)
            return true;
    return false;
}

}  // namespace

constexpr char kUsage[] =
    "usage: telvo-history FILE\n"
    "       telvo-history search [--profile DIR] [--contact UIN] [--from DATE] [--to DATE]\n"
    "                            [--json] WORDS...\n"
    "       telvo-history reindex [--profile DIR]\n"
    "WORDS match whole words in any order; word* matches a prefix; \"a phrase\" a phrase.\n"
    "DATE is YYYY-MM-DD with an optional HH:MM[:SS]. DIR is the program folder, as for\n"
    "telvo -p DIR/.\n"
    "Exit status: 0 all records whole (search: matches found), 1 a bad checksum or damaged\n"
    "part (search: no match), 2 unreadable file or wrong usage.\n";

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "search") == 0)
        return telvo::historytool::runSearch(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "reindex") == 0)
        return telvo::historytool::runReindex(argc - 2, argv + 2);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("telvo-history %s\n", TELVO_VERSION);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("%s", kUsage);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "telvo-history: cannot open %s\n", argv[1]);
        return 2;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    telvo::history::ReadResult result = telvo::history::readHistory(bytes);

    if (!result.headerOk)
        std::printf("header: not four zero bytes\n");
    for (size_t i = 0; i < result.records.size(); ++i) {
        const telvo::history::HistoryRecord& r = result.records[i];
        bool bad = isBad(result.badChecksumOffsets, result.recordOffsets[i]);
        std::printf("%8zu %02d/%02d/%04d %02d:%02d:%02d %-16s type %04x %5zu bytes %s: %s\n",
                    result.recordOffsets[i], r.month, r.day, r.year, r.hour, r.minute, r.second,
                    directionName(r.direction), r.type, r.text.size(), bad ? "CHECKSUM BAD" : "ok",
                    printable(r.text).c_str());
    }
    for (const telvo::history::DamagedRegion& region : result.damaged) {
        bool tail = region.offset + region.length == bytes.size();
        std::printf("damaged %s at offset %zu: %zu bytes\n", tail ? "tail" : "region",
                    region.offset, region.length);
    }
    std::printf("%zu records, %zu bad checksums, %zu damaged regions\n", result.records.size(),
                result.badChecksumOffsets.size(), result.damaged.size());
    bool whole = result.headerOk && result.badChecksumOffsets.empty() && result.damaged.empty();
    return whole ? 0 : 1;
}
