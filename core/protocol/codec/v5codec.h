// Version 5 packets as bytes: client packets with their check code and
// scramble, server packets and combined packets. Pure functions, shared by the
// client and telvo-server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace telvo::v5 {

extern const uint8_t kTable[256];

constexpr uint16_t kVersion = 5;
constexpr size_t kClientHeaderSize = 24;
constexpr size_t kServerHeaderSize = 21;
constexpr size_t kMaxParameters = 512;
constexpr size_t kMaxDatagram = 2048;
// The scramble's last 32-bit word can start at L + 2 and so reach L + 6.
constexpr size_t kScrambleSlack = 6;
// Version 5 servers use this multiplier for the scramble key.
constexpr uint32_t kScrambleMultiplier = 0x68656C6C;
constexpr size_t kFillerSize = 4;

// Commands the layer itself knows.
constexpr uint16_t kAck = 10;
constexpr uint16_t kCombined = 530;
constexpr uint16_t kLogon = 1000;

// The source of R1, R2, filler bytes and the logon's random values.
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    virtual uint32_t next() = 0;
    virtual void seed(uint32_t value) = 0;
};

// A small linear congruential generator giving 31-bit values.
class LinearRandom final : public RandomSource {
  public:
    explicit LinearRandom(uint32_t seed = 1) : m_state(seed) {}
    uint32_t next() override {
        m_state = m_state * 1103515245u + 12345u;
        return (m_state >> 1) & 0x7FFFFFFFu;
    }
    void seed(uint32_t value) override { m_state = value; }

  private:
    uint32_t m_state;
};

struct ClientHeader {
    uint32_t uin = 0;
    uint32_t sessionId = 0;
    uint16_t command = 0;
    uint16_t sequence1 = 0;
    uint16_t sequence2 = 0;
};

struct ServerHeader {
    uint16_t version = 0;
    uint32_t sessionId = 0;
    uint16_t command = 0;
    uint16_t sequence1 = 0;
    uint16_t sequence2 = 0;
    uint32_t uin = 0;
};

// The plain client packet with the check code field 0.
std::vector<uint8_t> buildPlain(const ClientHeader& header, const uint8_t* parameters,
                                size_t length);
// r1 is a parameter byte position (24 <= r1 < length), r2 a table index (we
// draw 0 to 254; a receiver accepts 255 too).
uint32_t checkCode(const uint8_t* plain, size_t length, uint32_t r1, uint32_t r2);
uint32_t scrambleCheckCode(uint32_t code);
uint32_t unscrambleCheckCode(uint32_t scrambled);
// Stores the check code and scrambles in place; only the first L bytes count.
void scramble(std::vector<uint8_t>& packet, uint32_t code);
// The whole sending side: check code with r1, r2 from the source, scramble.
std::vector<uint8_t> encode(const ClientHeader& header, const uint8_t* parameters, size_t length,
                            RandomSource& random);
std::vector<uint8_t> encodeWith(const ClientHeader& header, const uint8_t* parameters,
                                size_t length, uint32_t r1, uint32_t r2);

// Server side: the plain packet back from the wire (false when shorter than a
// client header or not version 5). checkOk tells whether the check code holds.
bool decode(const uint8_t* wire, size_t length, std::vector<uint8_t>& plain, bool* checkOk);
bool parseClientHeader(const uint8_t* plain, size_t length, ClientHeader& header);

std::vector<uint8_t> buildServerPacket(const ServerHeader& header, const uint8_t* parameters,
                                       size_t length);
bool parseServerHeader(const uint8_t* data, size_t length, ServerHeader& header);
// Command 530: a count byte, then each part as a 16-bit length and a whole packet.
std::vector<uint8_t> buildCombined(const ServerHeader& header,
                                   const std::vector<std::vector<uint8_t>>& parts);

// A copy of a plain logon packet with the password bytes overwritten, for logs.
std::vector<uint8_t> maskPassword(const uint8_t* plain, size_t length);

}  // namespace telvo::v5
