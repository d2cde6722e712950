// Chat connection: the set-up packets B, C and D (A is the peer handshake) and
// the parser of the character stream that follows them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/peer/codec/bytes.h"

namespace telvo::peer {

constexpr size_t kMaxChatFirstPacket = 256;
constexpr size_t kMaxChatNick = 256;
constexpr size_t kMaxChatFontPacket = 20;
constexpr size_t kChatFontField = 20;  // the record keeps 19 bytes and a NUL

struct ChatGreeting {  // packet B
    uint32_t uin = 0;
    std::string nick;
    uint16_t chatPort = 0;
    uint32_t foreground = 0;
    uint32_t background = 0;
};
Bytes encodeChatGreeting(const ChatGreeting& greeting);
std::optional<ChatGreeting> decodeChatGreeting(const uint8_t* data, size_t size);

struct ChatFont {
    uint32_t size = 0;
    uint32_t face = 0;
    std::string name;  // at most 19 bytes once decoded
};

struct ChatAnswer {  // packet C
    uint32_t first = 0x64;
    uint32_t second = 0;  // the UIN; logged with first when first is wrong
    std::string nick;
    uint32_t foreground = 0;
    uint32_t background = 0;
    uint32_t localPort = 0;
    uint32_t publicAddress = 0;
    uint32_t hostAddress = 0;
    uint16_t peerPort = 0;
    ChatFont font;
};
Bytes encodeChatAnswer(const ChatAnswer& answer);
// Null when it does not fit. A first value other than 0x64 or 0x65 is returned
// with only first and second filled (the caller warns and goes on).
std::optional<ChatAnswer> decodeChatAnswer(const uint8_t* data, size_t size);
bool chatAnswerGood(const ChatAnswer& answer);

struct ChatFontPacket {  // packet D
    uint32_t chatPort = 0;
    uint32_t publicAddress = 0;
    uint32_t hostAddress = 0;
    uint16_t peerPort = 0;
    ChatFont font;
};
Bytes encodeChatFont(const ChatFontPacket& packet);
std::optional<ChatFontPacket> decodeChatFont(const uint8_t* data, size_t size);

// Control-byte changes of the stream.
Bytes encodeColourChange(bool background, uint32_t colour);

// The stream after the set-up, one byte at a time.
class ChatStreamParser {
  public:
    enum class Event {
        None,       // byte consumed, nothing yet
        Character,  // value(): the byte
        LineEnd,
        Backspace,
        Beep,
        Foreground,  // value(): colour
        Background,
        FontName,  // fontName()
        FontStyle,
        FontSize,
        Error,  // a font-name packet longer than its limit
    };
    Event feed(uint8_t byte);
    uint32_t value() const { return m_value; }
    const std::string& fontName() const { return m_font; }
    // True while inside the operands of a control byte.
    bool busy() const { return m_step != Step::Idle; }

  private:
    enum class Step { Idle, Operand, FontLength, FontName, FontTail };
    Step m_step = Step::Idle;
    uint8_t m_control = 0;
    int m_count = 0;
    int m_need = 0;
    uint32_t m_value = 0;
    std::string m_font;
};

// Collects the peer's characters into lines: a backspace removes the last byte,
// a full line of 240 is handed over at once, an empty line becomes a space.
class ChatLineCollector {
  public:
    // True when a line is complete; line() holds it until the next call.
    bool add(uint8_t byte);
    bool endLine();
    void backspace();
    const std::string& line() const { return m_ready; }
    size_t length() const { return m_line.size(); }

  private:
    std::string m_line;
    std::string m_ready;
};

}  // namespace telvo::peer
