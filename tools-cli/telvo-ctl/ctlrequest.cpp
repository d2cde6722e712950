#include "tools-cli/telvo-ctl/ctlrequest.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/commandchannel.h"
#include "telvo/commandblock.h"
#include "telvo/protocol.h"

#include "tools-cli/telvo-ctl/unreadcommand.h"

namespace telvo::ctl {

namespace {

// The block leaves this much room for a user field's text.
constexpr size_t kFieldRoom = 256;
// The session decides the real limit; this only keeps the block within the channel.
constexpr size_t kMaxText = platform::kMaxCommandData - 10;
constexpr size_t kMaxCodepageName = 31;

struct NamedValue {
    const char* name;
    int64_t value;
};

constexpr NamedValue kModes[] = {
    {"online", 0x000}, {"away", 0x001}, {"na", 0x005},        {"busy", 0x011},
    {"dnd", 0x013},    {"ffc", 0x020},  {"invisible", 0x100}, {"offline", 0x1FF},
};

constexpr const char* kConnectionNames[] = {"offline",  "connecting", "online", "lost",
                                            "rejected", "waiting",    "stalled"};

// The numbers go into byte 7 of a type 6 block.
constexpr NamedValue kFields[] = {
    {"nick", 1}, {"first", 2}, {"last", 3}, {"email", 4}, {"ip", 5},
};

// Accepts 1 to 4294967295 in plain digits. The length limit keeps strtoull from overflowing, and
// the digit check keeps out the signs and blanks it would accept.
std::optional<uint32_t> parseUin(const std::string& text) {
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (value == 0 || value > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

// Low byte first, the reverse of get32. Neither checks the size, so the caller must make sure that
// four bytes exist from at on.
void put32(std::vector<uint8_t>& block, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) block[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t get32(const std::vector<uint8_t>& block, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(block[at + i]) << (8 * i);
    return value;
}

// Needs a size of at least 3 for the type byte; below 7 the UIN is left out. The rest stays zero,
// which parseCommand relies on for the end of a text.
std::vector<uint8_t> blockFor(uint8_t type, uint32_t uin, size_t size) {
    std::vector<uint8_t> block(size, 0);
    block[2] = type;
    if (size >= 7)
        put32(block, 3, uin);
    return block;
}

}  // namespace

std::string usage() {
    return "usage: telvo-ctl UIN show|raise|close\n"
           "       telvo-ctl UIN status online|away|na|busy|dnd|ffc|invisible|offline|NUMBER\n"
           "       telvo-ctl UIN send UIN2 TEXT [--codepage NUMBER|NAME] [--wait]\n"
           "       telvo-ctl UIN query-status UIN2\n"
           "       telvo-ctl UIN connect UIN2\n"
           "       telvo-ctl UIN query-connection UIN2\n"
           "       telvo-ctl UIN session\n"
           "       telvo-ctl UIN unread [--json]\n"
           "       telvo-ctl UIN user-field UIN2 nick|first|last|email|ip\n"
           "       telvo-ctl --help | --version\n"
           "Exit status: 0 done, 1 wrong usage or refused, 2 no session runs for the UIN.\n"
           "See telvo-ctl(1).\n";
}

// Names are tried first, then a number up to 0xFFFF. Base 0 lets strtoll read decimal, hexadecimal
// and octal, so busy, 17, 0x11 and 021 all give the same mode.
std::optional<int64_t> parseMode(const std::string& text) {
    for (const NamedValue& mode : kModes)
        if (text == mode.name)
            return mode.value;
    if (text.empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || *end != 0 || value < -1 || value > 0xFFFF)
        return std::nullopt;
    // -1 is another way to write offline: both give 0x1FF.
    return value == -1 ? 0x1FF : value;
}

std::optional<CtlRequest> parseCommand(const std::vector<std::string>& arguments,
                                       std::string* error) {
    auto fail = [error](const std::string& reason) -> std::optional<CtlRequest> {
        *error = reason;
        return std::nullopt;
    };
    if (arguments.size() < 2)
        return fail("missing UIN or command");
    CtlRequest request;
    auto uin = parseUin(arguments[0]);
    if (!uin)
        return fail("not a UIN: " + arguments[0]);
    request.uin = *uin;
    const std::string& command = arguments[1];
    size_t extra = arguments.size() - 2;

    if (command == "show" || command == "raise" || command == "close") {
        if (extra != 0)
            return fail("too many arguments");
        request.request = command == "show" ? 1 : command == "raise" ? 2 : 3;
        return request;
    }
    if (command == "status") {
        if (extra != 1)
            return fail("status needs one MODE");
        auto mode = parseMode(arguments[2]);
        if (!mode)
            return fail("unknown mode: " + arguments[2]);
        request.request = 4;
        request.value = *mode;
        return request;
    }
    if (command == "unread") {
        if (!parseUnread({arguments.begin() + 2, arguments.end()}, request, error))
            return std::nullopt;
        return request;
    }
    if (command == "session") {
        if (extra != 0)
            return fail("too many arguments");
        request.request = 5;
        request.block = blockFor(5, 0, ICQ_SESSION_BLOCK_SIZE);
        return request;
    }
    if (extra < 1)
        return fail(command + " needs UIN2");
    auto other = parseUin(arguments[2]);
    if (!other)
        return fail("not a UIN: " + arguments[2]);
    request.request = 5;
    if (command == "send") {
        // options follow the text, in any order
        std::string codepage;
        bool usage = extra < 2;
        for (size_t at = 4; !usage && at < arguments.size(); ++at) {
            if (arguments[at] == "--wait" && !request.waitDelivery)
                request.waitDelivery = true;
            else if (arguments[at] == "--codepage" && codepage.empty() &&
                     at + 1 < arguments.size() && !arguments[at + 1].empty())
                codepage = arguments[++at];
            else
                usage = true;
        }
        if (usage)
            return fail(
                "send needs UIN2 and one TEXT argument, then --codepage NUMBER|NAME and --wait");
        const std::string& text = arguments[3];
        if (text.size() > kMaxText)
            return fail("text too long: " + std::to_string(text.size() - kMaxText) +
                        " bytes too many");
        if (codepage.size() > kMaxCodepageName)
            return fail("unknown code page: " + codepage);
        if (!codepage.empty() && text.size() + codepage.size() + 1 > kMaxText)
            return fail("text too long: " +
                        std::to_string(text.size() + codepage.size() + 1 - kMaxText) +
                        " bytes too many");
        // the session reads the code page's name after the text's zero
        request.block = blockFor(1, *other, 9 + text.size() + 1 + codepage.size() + 1);
        request.block[7] = 1;  // a normal message
        std::memcpy(request.block.data() + 9, text.data(), text.size());
        std::memcpy(request.block.data() + 9 + text.size() + 1, codepage.data(), codepage.size());
        return request;
    }
    if (command == "query-status" || command == "query-connection" || command == "connect") {
        if (extra != 1)
            return fail("too many arguments");
        uint8_t type = command == "query-status" ? 2 : command == "connect" ? 3 : 4;
        request.block = blockFor(type, *other, type == 3 ? 7 : 11);
        return request;
    }
    if (command == "user-field") {
        if (extra != 2)
            return fail("user-field needs UIN2 and a field");
        for (const NamedValue& field : kFields) {
            if (arguments[3] == field.name) {
                request.block = blockFor(6, *other, 8 + kFieldRoom);
                request.block[7] = static_cast<uint8_t>(field.value);
                return request;
            }
        }
        return fail("unknown field: " + arguments[3]);
    }
    return fail("unknown command: " + command);
}

// Returns the session's result and fills output only when that is 0. A block too short to hold a
// result counts as -1; one that is too short for its type's fields still returns 0, with output
// left empty or partial.
int16_t describeAnswer(const std::vector<uint8_t>& block, std::string* output, bool json) {
    output->clear();
    if (block.size() < 2)
        return -1;
    // The cast brings back negative results: 0xFF, 0xFF is -1, not 65535.
    auto result = static_cast<int16_t>(block[0] | block[1] << 8);
    if (result != 0 || block.size() < 3)
        return result;
    switch (block[2]) {
        case 2:
            // Printed as signed, so four bytes of 0xFF show as -1.
            if (block.size() >= 11)
                *output = std::to_string(static_cast<int32_t>(get32(block, 7))) + "\n";
            break;
        case 4:
            // Any value other than zero is printed as 1.
            if (block.size() >= 11)
                *output = std::to_string(get32(block, 7) != 0 ? 1 : 0) + "\n";
            break;
        case 5:
            if (block.size() >= 8)
                *output = "connecting " + std::to_string(block[3] != 0 ? 1 : 0) + "\nmode " +
                          std::to_string(static_cast<int32_t>(get32(block, 4))) + "\n";
            // Each further group of lines has its own size check, so a shorter answer prints just
            // the lines it has bytes for.
            if (block.size() >= ICQ_SESSION_RETRY_AT + 4) {
                // Comes from the session, so it is compared with the table's size before use; 2
                // prints online, 6 or more prints unknown.
                uint8_t state = block[ICQ_SESSION_STATE_AT];
                *output +=
                    std::string("connection ") +
                    (state < std::size(kConnectionNames) ? kConnectionNames[state] : "unknown") +
                    "\nretry-in " + std::to_string(get32(block, ICQ_SESSION_RETRY_AT)) + "\n";
            }
            if (block.size() >= ICQ_SESSION_RESENDS_AT + 4)
                *output += "resends " + std::to_string(get32(block, ICQ_SESSION_RESENDS_AT)) + "\n";
            break;
        case 7:
            *output = describeUnread(block, json);
            break;
        case 6:
            if (block.size() > 8) {
                // strnlen stops at the first zero or at the end of the block, so a text that fills
                // the block without a zero isn't read past it.
                const char* text = reinterpret_cast<const char*>(block.data() + 8);
                *output = std::string(text, strnlen(text, block.size() - 8)) + "\n";
            }
            break;
        default:
            break;
    }
    return result;
}

std::string refusal(const std::vector<uint8_t>& block) {
    if (block.size() < 3)
        return "the session refused the request";
    auto result = static_cast<int16_t>(block[0] | block[1] << 8);
    if (block[2] == 1) {
        switch (result) {
            case ICQ_SEND_NOT_CONNECTED:
                return "not sent: not connected to the server";
            case ICQ_SEND_UNKNOWN_CONTACT:
                return "not sent: the UIN is not in the contact list";
            case ICQ_SEND_UNSENDABLE:
                if (block.size() > ICQ_SEND_TEXT_AT) {
                    const char* why = reinterpret_cast<const char*>(block.data() + ICQ_SEND_TEXT_AT);
                    return std::string(why, strnlen(why, block.size() - ICQ_SEND_TEXT_AT));
                }
                return "not sent: the code page lacks characters of the text";
            case ICQ_SEND_TOO_LONG:
                if (block.size() >= ICQ_SEND_EXCESS_AT + 4) {
                    uint32_t excess = get32(block, ICQ_SEND_EXCESS_AT);
                    return "not sent: the message is " + std::to_string(excess) +
                           (excess == 1 ? " byte" : " bytes") + " too long";
                }
                return "not sent: the message is too long";
            default:
                return "not sent";
        }
    }
    if (block[2] == 2 || block[2] == 4 || block[2] == 6)
        return "the UIN is not in the contact list";
    return "the session refused the request";
}

}  // namespace telvo::ctl
