// Search results towards the search window.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/protocol/codec/bytes.h"
#include "core/protocol/extrahandlers.h"
#include "core/protocol/protocolstate.h"
#include "platform/windowregistry.h"
#include "telvo/protocol.h"
#include "telvo/wm.h"

namespace telvo::protocol {

namespace {

constexpr uint32_t kSearchResult = 5398;
constexpr uint32_t kSearchEnded = 5397;
constexpr int kFoundEvent = 18;
constexpr int kEndEvent = 17;

}  // namespace

// Packs one result into a single text, one value per line: the UIN, four strings and the
// authorization digit, as in "12345\na\nb\nc\nd\n1". If a string cannot be read, the whole result
// is dropped with a warning.
void onUserFound(const Incoming& packet) {
    ICQSession* session = packet.session;
    v5::Reader reader(packet.parameters, packet.length);
    uint32_t uin = 0;
    reader.u32(uin);
    std::string text = std::to_string(uin) + "\n";
    for (int field = 0; field < 4; ++field) {
        std::string value;
        if (!reader.string(value)) {
            warning(session, 0, 7507, 157, "SEARCH");
            return;
        }
        text += value + "\n";
    }
    uint8_t authorize = 0;
    reader.u8(authorize);
    // Turns the value into a digit character: 0 gives '0' (0x30) and 1 gives '1' (0x31).
    text += static_cast<char>((authorize & 0x3F) | 0x30);
    TelvoWindow window = session->searchWindow.load();
    if (window == 0)
        return;
    // the window owns its copy; the registry frees it when the window is gone
    char* block = static_cast<char*>(std::malloc(text.size() + 1));
    if (block == nullptr)
        return;
    std::memcpy(block, text.c_str(), text.size() + 1);
    // Raised only once the window is known and the copy is made, so a result dropped earlier
    // causes no event.
    raiseEvent(session, kFoundEvent);
    if (!platform::postOwnedMessage(window, kSearchResult, 1, block, &std::free))
        warning(session, 0, 5, 183, "SEARCH");
}

void onSearchEnd(const Incoming& packet) {
    ICQSession* session = packet.session;
    TelvoWindow window = session->searchWindow.load();
    if (window == 0)
        return;
    raiseEvent(session, kEndEvent);
    platform::postMessage(window, kSearchEnded, 1, packet.length > 0 ? packet.parameters[0] : 0);
    ICQCloseSearch(session, 0);
}

}  // namespace telvo::protocol
