// Own information and security settings, basic-information requests.
#include <string>
#include <vector>

#include "common/lockedlist.h"
#include "core/protocol/codec/bytes.h"
#include "core/protocol/commands.h"
#include "core/protocol/protocolstate.h"
#include "core/protocol/transport.h"
#include "telvo/codepage.h"
#include "telvo/contacts.h"
#include "telvo/protocol.h"

namespace telvo::protocol {

namespace {

// The sub-command number is the first word of a kCmdInfoService block and tells the server how to
// read the rest.
constexpr uint16_t kSubBasicInfo = 1000;
constexpr uint16_t kSubSecurity = 1060;
constexpr int kFieldMax = 255;

std::string toNetwork(ICQSession* session, const std::string& text) {
    // seen by everyone: the account's code page, UTF-8 when it lacks a character
    return codepage::encodeIn(session, 0, text, codepage::kCarryingCodepage);
}

}  // namespace

// Packs the three settings into bits, AUTHORIZE as 4, WEBPRES as 2 and HIDEIP as 1. With AUTHORIZE
// and HIDEIP set and WEBPRES clear the result is 5; any non-zero setting counts as 1.
int32_t securityNumber(ICQSession* session) {
    int32_t number = 0;
    for (const char* key : {"AUTHORIZE", "WEBPRES", "HIDEIP"})
        number = (number << 1) | (loadLong(session, key, 0) != 0 ? 1 : 0);
    return number;
}

void requestNextBasicInfo(ICQSession* session) {
    if (uint32_t uin = contacts::nextIncompleteContact(session))
        ICQRequestBasicInfo(session, 0, uin);
}

}  // namespace telvo::protocol

using namespace telvo::protocol;

extern "C" int ICQRequestBasicInfo(ICQSession* session, TelvoWindow, uint32_t uin) {
    if (session == nullptr)
        return 0;
    try {
        if (!connected(session)) {
            warning(session, 0, 1, 276, "SEND");
            return 0;
        }
        // Marked before sending, so a quick reply that clears the flag cannot be overtaken by this
        // line. A UIN outside the contact list is still requested, just without a mark.
        if (ICQUser* user = ICQQueryUser(session, uin))
            user->flags.fetch_or(UF_INFOPENDING);
        std::vector<uint8_t> parameters;
        telvo::v5::Writer(parameters).u32(uin);
        return sendCommand(session, kCmdBasicInfoRequest, parameters.data(), parameters.size()) ? 1
                                                                                                : 0;
    } catch (...) {
        return 0;
    }
}

extern "C" int ICQSendBasicInfo(ICQSession* session) {
    if (session == nullptr || !connected(session))
        return 0;
    try {
        std::vector<uint8_t> parameters;
        telvo::v5::Writer out(parameters);
        out.u16(kSubBasicInfo);
        // Only the values are written, not the keys, so the order of this list is the packet
        // layout and must not change.
        for (const char* key : {"NICK", "FIRST_NAME", "LAST_NAME", "E-MAIL", "E-MAIL2", "CITY",
                                "STATE", "PHONE", "FAX", "STREET", "CELLULAR"})
            out.string(toNetwork(session, loadString(session, key, "", kFieldMax)));
        out.u32(static_cast<uint32_t>(loadLong(session, "ZIP", 0)));
        out.u16(0xFFFF).u8(0);
        // The byte is inverted: 1 means that no authorization is needed. onBasicInfo reads it the
        // same way, with 0 as required.
        out.u8((session->flags.load() & SF_AUTHORIZE) == 0 ? 1 : 0);
        out.u8(static_cast<uint8_t>(loadLong(session, "WEBPRES", 0) & 1));
        out.u8(0);
        return sendCommand(session, kCmdInfoService, parameters.data(), parameters.size()) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

extern "C" int ICQSendSecurity(ICQSession* session) {
    if (session == nullptr || !connected(session))
        return 0;
    try {
        int32_t number = securityNumber(session);
        // CFGMRK1 holds the settings last sent. When nothing has changed no packet goes out, and
        // the result is 0 just as for a failure.
        if (number == loadLong(session, "CFGMRK1", 0))
            return 0;
        std::vector<uint8_t> parameters;
        telvo::v5::Writer out(parameters);
        out.u16(kSubSecurity);
        out.u8(loadLong(session, "AUTHORIZE", 0) == 0 ? 1 : 0);
        out.u8(static_cast<uint8_t>(loadLong(session, "WEBPRES", 0) & 1));
        out.u8(static_cast<uint8_t>(loadLong(session, "HIDEIP", 0) & 1));
        if (!sendCommand(session, kCmdInfoService, parameters.data(), parameters.size()))
            return 0;
        // Saved only after the command was accepted for sending, so a failed attempt is repeated
        // at the next call.
        saveLong(session, "CFGMRK1", number);
        return 1;
    } catch (...) {
        return 0;
    }
}
