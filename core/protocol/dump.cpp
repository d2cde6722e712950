#include "core/protocol/dump.h"

#include <cstdio>
#include <string>

#include <arpa/inet.h>

#include "core/protocol/codec/v5codec.h"
#include "telvo/core.h"
#include "telvo/kit.h"
#include "telvo/user.h"

namespace telvo::protocol {

namespace {

constexpr size_t kPerLine = 16;
constexpr size_t kLineWidth = 79;
constexpr size_t kTextColumn = 50;

}  // namespace

std::string dumpLines(const uint8_t* packet, size_t length) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    std::string line(kLineWidth, ' ');
    size_t column = 0;
    for (size_t i = 0; i < length; ++i) {
        uint8_t byte = packet[i];
        line[3 * column] = kHex[byte >> 4];
        line[3 * column + 1] = kHex[byte & 0x0F];
        line[kTextColumn + column] = byte < 32 ? '.' : static_cast<char>(byte);
        if (++column == kPerLine) {
            out += line + "\n";
            line.assign(kLineWidth, ' ');
            column = 0;
        }
    }
    out += line + "\n";
    return out;
}

void dumpPacket(ICQSession* session, const ICQUser* user, const char* message, size_t length,
                const uint8_t* packet, uint32_t address, uint16_t port) {
    if (session == nullptr || session->logStream == nullptr)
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
    std::vector<uint8_t> masked = v5::maskPassword(packet, length);
    ICQWriteSysLogRaw(session, dumpLines(masked.data(), masked.size()).c_str());
}

}  // namespace telvo::protocol
