/*
 * Converts the chat set-up packets between structs and bytes, and interprets the stream that
 * follows them. The decoders read fields in wire order through one bounds-checked reader, so a
 * short packet shows up in a single test, while bytes after the last field are ignored. The stream
 * parser is a state machine that keeps a partial control sequence between calls; its caller acts
 * on each returned event and reads the value or font name before feeding more. The line collector
 * gathers bytes separately and keeps the finished line apart from the one being built.
 */
#include "core/peer/codec/chatpackets.h"

#include "telvo/chat.h"

namespace telvo::peer {

namespace {

// Cuts a long name instead of rejecting it: 30 bytes become the first 19. Only a declared length
// above 2048, or one past the end of the packet, fails the reader.
std::string fontField(Reader& in) {
    std::string name = in.lengthText(2048);
    if (name.size() > kChatFontField - 1)
        name.resize(kChatFontField - 1);
    return name;
}

}  // namespace

Bytes encodeChatGreeting(const ChatGreeting& greeting) {
    Bytes out;
    // The port is in network order here, unlike the other numbers. The first two words and the
    // last byte are constants.
    Writer(out)
        .u32(0x64)
        .u32(0xFFFFFFFD)
        .u32(greeting.uin)
        .lengthText(greeting.nick)
        .u16be(greeting.chatPort)
        .u32(greeting.foreground)
        .u32(greeting.background)
        .u8(0);
    return out;
}

std::optional<ChatGreeting> decodeChatGreeting(const uint8_t* data, size_t size) {
    Reader in(data, size);
    ChatGreeting greeting;
    // The two leading words are read only to reach the UIN.
    in.u32();
    in.u32();
    greeting.uin = in.u32();
    greeting.nick = in.lengthText(kMaxChatNick);
    greeting.chatPort = in.u16be();
    greeting.foreground = in.u32();
    greeting.background = in.u32();
    if (!in.ok())
        return std::nullopt;
    return greeting;
}

Bytes encodeChatAnswer(const ChatAnswer& answer) {
    Bytes out;
    Writer(out)
        .u32(answer.first)
        .u32(answer.second)
        .lengthText(answer.nick)
        .u32(answer.foreground)
        .u32(answer.background)
        .u32(3)
        .u32(answer.localPort)
        .u32(answer.publicAddress)
        .u32(answer.hostAddress)
        .u8(4)
        .u16(answer.peerPort)
        .u32(answer.font.size)
        .u32(answer.font.face)
        .lengthText(answer.font.name)
        .zeros(3);
    return out;
}

bool chatAnswerGood(const ChatAnswer& answer) {
    return answer.first == 0x64 || answer.first == 0x65;
}

std::optional<ChatAnswer> decodeChatAnswer(const uint8_t* data, size_t size) {
    Reader in(data, size);
    ChatAnswer answer;
    answer.first = in.u32();
    answer.second = in.u32();
    // Tested before the first value is judged: a short packet reads as zeros, which would
    // otherwise be returned as a wrong first value instead of null.
    if (!in.ok())
        return std::nullopt;
    // Nothing after the first eight bytes is read in this case, so a caller must ask
    // chatAnswerGood() before using the other fields.
    if (!chatAnswerGood(answer))
        return answer;
    answer.nick = in.lengthText(kMaxChatNick);
    answer.foreground = in.u32();
    answer.background = in.u32();
    in.u32();
    answer.localPort = in.u32();
    answer.publicAddress = in.u32();
    answer.hostAddress = in.u32();
    // Steps over the byte the encoder writes as 4.
    in.skip(1);
    answer.peerPort = in.u16();
    answer.font.size = in.u32();
    answer.font.face = in.u32();
    answer.font.name = fontField(in);
    if (!in.ok())
        return std::nullopt;
    return answer;
}

Bytes encodeChatFont(const ChatFontPacket& packet) {
    Bytes out;
    // From the word 3 to the font name the layout matches that of the chat answer; only the
    // closing bytes differ.
    Writer(out)
        .u32(3)
        .u32(packet.chatPort)
        .u32(packet.publicAddress)
        .u32(packet.hostAddress)
        .u8(4)
        .u16(packet.peerPort)
        .u32(packet.font.size)
        .u32(packet.font.face)
        .lengthText(packet.font.name)
        .u8(1)
        .u8(0);
    return out;
}

std::optional<ChatFontPacket> decodeChatFont(const uint8_t* data, size_t size) {
    Reader in(data, size);
    ChatFontPacket packet;
    in.u32();
    packet.chatPort = in.u32();
    packet.publicAddress = in.u32();
    packet.hostAddress = in.u32();
    in.skip(1);
    packet.peerPort = in.u16();
    packet.font.size = in.u32();
    packet.font.face = in.u32();
    // The two bytes after the name are not read, so a packet that ends with the name still
    // decodes.
    packet.font.name = fontField(in);
    if (!in.ok())
        return std::nullopt;
    return packet;
}

// Five bytes in all, the form the parser's Operand step takes in: colour 0x00FF8040 follows the
// control byte as 40 80 FF 00.
Bytes encodeColourChange(bool background, uint32_t colour) {
    Bytes out;
    Writer(out).u8(background ? CHAT_CTRL_BACKGROUND : CHAT_CTRL_FOREGROUND).u32(colour);
    return out;
}

ChatStreamParser::Event ChatStreamParser::feed(uint8_t byte) {
    switch (m_step) {
        case Step::Idle:
            switch (byte) {
                case CHAT_CTRL_FOREGROUND:
                case CHAT_CTRL_BACKGROUND:
                case CHAT_CTRL_STYLE:
                case CHAT_CTRL_SIZE:
                    // Remembered because the event is chosen only after the four operand bytes,
                    // when the control byte itself is gone.
                    m_control = byte;
                    m_step = Step::Operand;
                    m_count = 0;
                    m_value = 0;
                    return Event::None;
                case CHAT_CTRL_FONT:
                    m_step = Step::FontLength;
                    m_count = 0;
                    m_need = 0;
                    // Cleared at the start of a new sequence, not at the end of the last, so
                    // fontName() stays readable after its event.
                    m_font.clear();
                    return Event::None;
                case CHAT_CTRL_BEEP:
                    return Event::Beep;
                case CHAT_CTRL_BACKSPACE:
                    return Event::Backspace;
                case CHAT_CTRL_LF:
                case CHAT_CTRL_CR:
                    return Event::LineEnd;
                default:
                    // Shares m_value with the operands, so value() must be read before the next
                    // byte is fed.
                    m_value = byte;
                    return Event::Character;
            }
        case Step::Operand:
            // Low byte first: 40 80 FF 00 is shifted by 0, 8, 16 and 24 bits and gives 0x00FF8040.
            m_value |= static_cast<uint32_t>(byte) << (8 * m_count);
            if (++m_count < 4)
                return Event::None;
            m_step = Step::Idle;
            switch (m_control) {
                case CHAT_CTRL_FOREGROUND:
                    return Event::Foreground;
                case CHAT_CTRL_BACKGROUND:
                    return Event::Background;
                case CHAT_CTRL_STYLE:
                    return Event::FontStyle;
                default:
                    return Event::FontSize;
            }
        case Step::FontLength:
            m_need |= byte << (8 * m_count);
            if (++m_count < 2)
                return Event::None;
            // A length of 20 passes and 21 is an error. The parser is then idle again, so the next
            // byte fed counts as ordinary stream input.
            if (m_need > static_cast<int>(kMaxChatFontPacket)) {
                m_step = Step::Idle;
                return Event::Error;
            }
            m_count = 0;
            // A zero length has no name bytes; entering FontName would swallow a byte of the tail.
            m_step = m_need ? Step::FontName : Step::FontTail;
            return Event::None;
        case Step::FontName:
            // Keeps what comes before the first NUL, at most 19 bytes. Once a NUL is skipped, the
            // stored size lags behind m_count and nothing more matches: the bytes A, NUL, B leave
            // just A.
            if (byte && m_font.size() < kChatFontField - 1 &&
                m_font.size() == static_cast<size_t>(m_count))
                m_font.push_back(static_cast<char>(byte));
            if (++m_count < m_need)
                return Event::None;
            m_count = 0;
            m_step = Step::FontTail;
            return Event::None;
        case Step::FontTail:
            // Two bytes of any value close the sequence, and only then is the name reported.
            if (++m_count < 2)
                return Event::None;
            m_step = Step::Idle;
            return Event::FontName;
    }
    return Event::None;
}

bool ChatLineCollector::add(uint8_t byte) {
    m_line.push_back(static_cast<char>(byte));
    if (m_line.size() < CHAT_LINE_MAX)
        return false;
    // The full line is handed over without a line end. If a line end comes next, the buffer is
    // empty and a line of one space follows.
    return endLine();
}

bool ChatLineCollector::endLine() {
    m_ready = m_line.empty() ? std::string(" ") : m_line;
    m_line.clear();
    return true;
}

void ChatLineCollector::backspace() {
    // Works only on the line being built; a line already handed over cannot be changed.
    if (!m_line.empty())
        m_line.pop_back();
}

}  // namespace telvo::peer
