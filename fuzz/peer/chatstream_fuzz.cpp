// Set-up packets and the character stream: no fault, lines never exceed their
// limit, font names never exceed the record's field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/peer/codec/chatpackets.h"
#include "telvo/chat.h"

using namespace telvo::peer;

// The same bytes go whole to each of the three packet decoders, then one at a time through a fresh
// parser and collector, so every input exercises both forms.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (auto greeting = decodeChatGreeting(data, size)) {
        if (greeting->nick.size() > kMaxChatNick)
            std::abort();
    }
    if (auto answer = decodeChatAnswer(data, size)) {
        // The name must stay shorter than the field, which leaves at least one byte of it free.
        if (answer->font.name.size() >= kChatFontField)
            std::abort();
    }
    if (auto font = decodeChatFont(data, size)) {
        if (font->font.name.size() >= kChatFontField)
            std::abort();
    }
    ChatStreamParser parser;
    ChatLineCollector lines;
    for (size_t i = 0; i < size; ++i) {
        using Event = ChatStreamParser::Event;
        switch (parser.feed(data[i])) {
            case Event::Character:
                // The length is checked here only when add() returns true; other lines are checked
                // at their line end.
                if (lines.add(data[i]) && lines.line().size() > CHAT_LINE_MAX)
                    std::abort();
                break;
            case Event::LineEnd:
                lines.endLine();
                // After endLine() the collector must hold a non-empty line, even if the line end
                // is the very first byte.
                if (lines.line().empty() || lines.line().size() > CHAT_LINE_MAX)
                    std::abort();
                break;
            case Event::Backspace:
                lines.backspace();
                break;
            case Event::FontName:
                if (parser.fontName().size() >= kChatFontField)
                    std::abort();
                break;
            case Event::Error:
                // An error ends the stream, so the bytes after it are not fed.
                return 0;
            default:
                break;
        }
    }
    return 0;
}
