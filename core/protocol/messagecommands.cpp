// Messages through the server and the contact-list commands around them.
#include <string>
#include <vector>

#include "core/protocol/codec/bytes.h"
#include "core/protocol/commands.h"
#include "core/protocol/protocolstate.h"
#include "core/protocol/transport.h"
#include "telvo/codepage.h"
#include "telvo/contacts.h"
#include "telvo/history.h"
#include "telvo/kit.h"
#include "telvo/protocol.h"

namespace telvo::protocol {

namespace {

constexpr uint16_t kCmdOnlineMessage = 270;
constexpr uint16_t kCmdOfflineMessage = 1110;
constexpr uint16_t kCmdAddedToList = 1340;
constexpr uint16_t kTypeAuthorized = 8;
constexpr uint16_t kTypeAdded = 12;
constexpr size_t kBlockTrailer = 16;
constexpr uint8_t kSeparator = 0xFE;
// "Message too long to send thru server" in the core's string table.
constexpr int kTooLongText = 14;
// "Some characters cannot be sent in this code page"
constexpr int kUnsendableText = 6235;

// Lays out UIN, type, length, text with its zero, then 16 zero bytes. The length includes the
// zero: "Hi" is stored as 3, and the block is 8 + 3 + 16 = 27 bytes. The length field has 16 bits,
// so callers check the text size first.
std::vector<uint8_t> messageBlock(uint32_t uin, uint16_t type, const std::string& text) {
    std::vector<uint8_t> block;
    v5::Writer out(block);
    out.u32(uin).u16(type).u16(static_cast<uint16_t>(text.size() + 1));
    out.bytes(text.data(), text.size()).u8(0);
    block.resize(block.size() + kBlockTrailer, 0);
    return block;
}

// A UIN that is not in the list is treated like an offline contact.
uint16_t messageCommand(ICQSession* session, uint32_t uin) {
    ICQUser* user = ICQQueryUser(session, uin);
    return user != nullptr && user->mode.load() != -1 ? kCmdOnlineMessage : kCmdOfflineMessage;
}

}  // namespace

size_t serverMessageLimit(ICQSession* session) {
    int32_t limit = loadLong(session, "SRVMsgMax", ICQ_SRV_MSG_MAX);
    // A stored limit of 0, below 0 or above ICQ_MSG_MAX counts as no limit of its own, and
    // ICQ_MSG_MAX applies.
    if (limit <= 0 || limit > ICQ_MSG_MAX)
        limit = ICQ_MSG_MAX;
    return static_cast<size_t>(limit);
}

// uin 0: the account's code page.
std::string networkBody(ICQSession* session, uint32_t uin, int codepage, const char* text,
                        const char* secondText) {
    std::string body = codepage::encodeIn(session, uin, text != nullptr ? text : "", codepage);
    if (secondText != nullptr) {
        body += static_cast<char>(kSeparator);
        body += codepage::encodeIn(session, uin, secondText, codepage);
    }
    return body;
}

int messageRoom(ICQSession* session, uint32_t uin, const char* text, const char* secondText,
                bool direct, int codepage) {
    size_t limit = direct ? ICQ_MSG_MAX : serverMessageLimit(session);
    // the text and its zero must fit
    size_t used = networkBody(session, uin, codepage, text, secondText).size() + 1;
    return static_cast<int>(limit) - static_cast<int>(used);
}

int msgServer(ICQSession* session, TelvoWindow window, uint32_t uin, uint16_t type,
              const char* text, const char* secondText, int codepage) {
    if (!connected(session)) {
        warning(session, window, 1, window != 0 ? 638 : 640, "SEND");
        return 0;
    }
    // never spaces for what the code page lacks: the sender chooses another
    std::string whole = std::string(text != nullptr ? text : "") +
                        (secondText != nullptr ? std::string("\n") + secondText : "");
    if (!codepage::unsendableFor(session, uin, whole, codepage).empty()) {
        warning(session, window, kUnsendableText, window != 0 ? 638 : 640, "SEND");
        return 0;
    }
    std::string body = networkBody(session, uin, codepage, text, secondText);
    if (body.size() + 1 > serverMessageLimit(session)) {
        warning(session, window, kTooLongText, window != 0 ? 638 : 640, "SEND");
        return 0;
    }
    uint16_t command = messageCommand(session, uin);
    ICQUser* user = ICQQueryUser(session, uin);
    std::string recorded = text != nullptr ? text : "";
    if (secondText != nullptr)
        recorded += static_cast<char>(kSeparator) + std::string(secondText);
    history::recordMessage(session, user, nullptr, type, recorded.c_str(), 1);
    std::vector<uint8_t> block = messageBlock(uin, type, body);
    if (!sendLong(session, command, block.data(), block.size()))
        return 0;
    describeMessage(session, lastQueuedMessage(), recorded);
    return 1;
}

// Types 6 and 12: the own details and a reason. 0 sent, -1 not connected.
int sendUserDetails(ICQSession* session, TelvoWindow window, uint32_t uin, uint16_t type,
                    const char* reason) {
    if (!connected(session)) {
        warning(session, window, 1, window != 0 ? 691 : 693, "SEND");
        return -1;
    }
    std::string text = loadString(session, "NICK", "J.Doe", 255) + "\t" +
                       loadString(session, "FIRST_NAME", "John", 255) + "\t" +
                       loadString(session, "LAST_NAME", "Doe", 255) + "\t" +
                       loadString(session, "E-MAIL", "", 255) + "\t" +
                       (loadLong(session, "AUTHORIZE", 0) != 0 ? "0" : "1") + "\t" +
                       (reason != nullptr ? reason : "");
    std::string body = codepage::encodeIn(session, uin, text, codepage::kCarryingCodepage,
                                          codepage::Separators::KeepAll);
    for (char& c : body)
        if (c == '\t')
            c = static_cast<char>(kSeparator);
    // never cut silently: the receiver would get someone else's details
    if (body.size() + 1 > ICQ_MSG_MAX) {
        warning(session, window, kTooLongText, window != 0 ? 691 : 693, "SEND");
        return -1;
    }
    std::vector<uint8_t> block = messageBlock(uin, type, body);
    sendLong(session, kCmdOfflineMessage, block.data(), block.size());
    return 0;
}

}  // namespace telvo::protocol

using namespace telvo::protocol;

extern "C" int ICQMsgServer(ICQSession* session, TelvoWindow window, uint32_t uin, uint16_t type,
                            const char* text, const char* secondText) {
    if (session == nullptr)
        return 0;
    try {
        return msgServer(session, window, uin, type, text, secondText,
                         telvo::codepage::kContactsCodepage);
    } catch (...) {
        return 0;
    }
}

extern "C" int ICQMsgServerIn(ICQSession* session, TelvoWindow window, uint32_t uin, uint16_t type,
                              const char* text, const char* secondText, int codepage) {
    if (session == nullptr)
        return 0;
    try {
        return msgServer(session, window, uin, type, text, secondText, codepage);
    } catch (...) {
        return 0;
    }
}

extern "C" int ICQMessageRoom(ICQSession* session, const char* text, const char* secondText,
                              int direct) {
    if (session == nullptr)
        return 0;
    try {
        return messageRoom(session, 0, text, secondText, direct != 0,
                           telvo::codepage::kContactsCodepage);
    } catch (...) {
        return 0;
    }
}

extern "C" int ICQAuthorize(ICQSession* session, TelvoWindow window, uint32_t uin) {
    // The message type alone carries the meaning, so the text is empty. The null check and
    // exception handling come from ICQMsgServer.
    return ICQMsgServer(session, window, uin, kTypeAuthorized, "", nullptr);
}

extern "C" ICQSession* ICQConfirmUser(ICQSession* session, ICQUser* user) {
    if (session == nullptr || user == nullptr)
        return session;
    try {
        uint32_t before = user->flags.fetch_or(UF_CONFIRMED);
        user->flags.fetch_and(~(UF_WAITAUTH | UF_REFUSED));
        if ((before & UF_CONFIRMED) == 0 && connected(session)) {
            std::vector<uint8_t> parameters;
            telvo::v5::Writer(parameters).u32(user->uin.load());
            sendCommand(session, kCmdAddedToList, parameters.data(), parameters.size());
            if (ICQQueryReserved(session, "NoNotifyADD") == 0)
                sendUserDetails(session, 0, user->uin.load(), kTypeAdded, "");
        }
        session->flags.fetch_or(SF_LIST_CHANGED);
        ICQRedrawUsers(session);
    } catch (...) {
    }
    return session;
}

extern "C" ICQUser* ICQAddNewUser(ICQSession* session, uint32_t uin, const char* nick,
                                  const char* email, const char* firstName, const char* lastName) {
    if (session == nullptr)
        return nullptr;
    try {
        ICQUser* user = ICQAddUser(session, uin, nick, email, firstName, lastName, nullptr, 0);
        if (user == nullptr)
            return nullptr;
        // The flag must not be set before ICQConfirmUser, which would take the contact for already
        // confirmed and send nothing. Offline, the flag alone is enough: the next logon puts
        // contacts with UF_CONFIRMED into the contact list it sends.
        if (connected(session))
            ICQConfirmUser(session, user);
        else
            user->flags.fetch_or(UF_CONFIRMED);
        return user;
    } catch (...) {
        return nullptr;
    }
}

extern "C" int ICQMessageRoomIn(ICQSession* session, uint32_t uin, const char* text,
                                const char* secondText, int direct, int codepage) {
    if (session == nullptr)
        return 0;
    try {
        return messageRoom(session, uin, text, secondText, direct != 0, codepage);
    } catch (...) {
        return 0;
    }
}
