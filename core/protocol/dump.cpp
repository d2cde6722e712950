/*
 * Writes rejected or unknown packets to the system log as hex and text, with a budget per reason
 * so that a flood cannot fill it. dumpPacket asks DumpLimits first, writes the summaries of
 * earlier refusals, and only then the packet itself. settleDumps reports refusals when no further
 * packet arrives to do it.
 */
#include "core/protocol/dump.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include <arpa/inet.h>

#include "core/protocol/codec/v5codec.h"
#include "core/protocol/protocolstate.h"
#include "telvo/core.h"
#include "telvo/kit.h"
#include "telvo/user.h"

namespace telvo::protocol {

namespace {

constexpr size_t kPerLine = 16;
constexpr size_t kLineWidth = 79;
// Sixteen bytes of hex end at column 46, so text from column 50 to 65 never overlaps them.
constexpr size_t kTextColumn = 50;

// Reasons with a summary of their own; the last entry takes every other one.
struct Reason {
    const char* message;
    const char* summary;
};
// The position in this table is also the index into m_budgets. The null message stops the search
// in reasonOf, so that entry has to stay last.
constexpr Reason kReasons[] = {
    {"Invalid session number received", "with an invalid session number"},
    {"Invalid UIN number received", "with an invalid UIN"},
    {"Invalid packet size", "with an invalid size"},
    {"Unknown UDP command", "with an unknown command"},
    {"Invalid Meta-response received", "with an invalid meta-response"},
    {nullptr, "with other faults"},
};

}  // namespace

// "Invalid packet size" gives 2; a message not in the table stops at the null entry and gives 5.
size_t DumpLimits::reasonOf(const char* message) {
    size_t reason = 0;
    while (kReasons[reason].message != nullptr && std::strcmp(kReasons[reason].message, message))
        ++reason;
    return reason;
}

// Reason 2 with a count of 1 reads "1 more datagram with an invalid size not logged".
std::string DumpLimits::summary(size_t reason, uint32_t count) {
    return std::to_string(count) + (count == 1 ? " more datagram " : " more datagrams ") +
           kReasons[reason].summary + " not logged";
}

bool DumpLimits::admit(const char* message, int64_t nowSeconds, std::string& lines) {
    static_assert(std::size(kReasons) == kReasons_);
    size_t reason = reasonOf(message);
    MinuteBudget::Verdict verdict = m_budgets[reason].take(nowSeconds);
    // Earlier refusals are reported whatever the verdict on this dump, so their count is not lost.
    if (verdict.refusedBefore > 0)
        lines += summary(reason, verdict.refusedBefore) + "\n";
    return verdict.allowed;
}

std::string DumpLimits::settle(int64_t nowSeconds) {
    std::string lines;
    for (size_t reason = 0; reason < kReasons_; ++reason) {
        if (uint32_t count = m_budgets[reason].settle(nowSeconds))
            lines += summary(reason, count) + "\n";
    }
    return lines;
}

std::string dumpLines(const uint8_t* packet, size_t length) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    std::string line(kLineWidth, ' ');
    size_t column = 0;
    for (size_t i = 0; i < length; ++i) {
        uint8_t byte = packet[i];
        // Each byte takes three columns of hex and one of text: 0x4a as the third byte puts "4a"
        // at 6 and 7 and "J" at 52.
        line[3 * column] = kHex[byte >> 4];
        line[3 * column + 1] = kHex[byte & 0x0F];
        // control bytes and everything past ASCII would garble the log
        line[kTextColumn + column] = byte < 32 || byte >= 0x7F ? '.' : static_cast<char>(byte);
        if (++column == kPerLine) {
            out += line + "\n";
            line.assign(kLineWidth, ' ');
            column = 0;
        }
    }
    // Writes the last, partly filled line; after a multiple of 16 bytes, or none, it consists of
    // blanks.
    out += line + "\n";
    return out;
}

void dumpPacket(ICQSession* session, const ICQUser* user, const char* message, size_t length,
                const uint8_t* packet, uint32_t address, uint16_t port) {
    if (session == nullptr || session->logStream == nullptr)
        return;
    ProtocolState* protocol = state(session);
    std::string summaries;
    // Without a protocol state there are no budgets, and the dump goes through.
    bool admitted =
        protocol == nullptr || protocol->dumpLimits.admit(message, steadySeconds(), summaries);
    // Written before the admission check, because admit has already handed these counts over and
    // will not report them again.
    if (!summaries.empty())
        ICQWriteSysLogRaw(session, summaries.c_str());
    if (!admitted)
        return;
    ICQWriteSysLog(session, "%s", message);
    char text[128];
    if (address != 0) {
        in_addr dotted{};
        dotted.s_addr = address;
        char name[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &dotted, name, sizeof name);
        std::snprintf(text, sizeof text, "From: %s:%d (%08lx:%04d)\n", name, port,
                      static_cast<unsigned long>(address), port);
        ICQWriteSysLogRaw(session, text);
    }
    if (user != nullptr) {
        std::string line = std::string("User: ") + ICQQueryUserNick(user) + " (ICQ# " +
                           std::to_string(user->uin.load()) + ")\n";
        ICQWriteSysLogRaw(session, line.c_str());
    }
    // Masking yields a separate copy, so the caller's packet keeps its bytes.
    std::vector<uint8_t> masked = v5::maskPassword(packet, length);
    ICQWriteSysLogRaw(session, dumpLines(masked.data(), masked.size()).c_str());
}

void settleDumps(ICQSession* session) {
    // Reads the field directly: without a state there are no counts to settle.
    ProtocolState* protocol = session != nullptr ? session->protocol : nullptr;
    if (protocol == nullptr || session->logStream == nullptr)
        return;
    std::string summaries = protocol->dumpLimits.settle(steadySeconds());
    if (!summaries.empty())
        ICQWriteSysLogRaw(session, summaries.c_str());
}

}  // namespace telvo::protocol
