// User information replies and the information service.
#include <string>
#include <vector>

#include "core/protocol/codec/bytes.h"
#include "core/protocol/dump.h"
#include "core/protocol/extrahandlers.h"
#include "core/protocol/protocolstate.h"
#include "telvo/codepage.h"
#include "telvo/contacts.h"
#include "telvo/events.h"
#include "telvo/kit.h"
#include "telvo/wm.h"

namespace telvo::protocol {

namespace {

constexpr size_t kNameMax = 39;
constexpr size_t kEmailMax = 255;
constexpr int kInfoEvent = 15;
constexpr int kNoticeEvent = 14;
constexpr uint8_t kSuccess = 10;

// Nick, first, last name and e-mail of one reply, decoded together for the
// contact's code page and cut to their sizes at whole characters.
void localDetails(ICQSession* session, uint32_t uin, std::string* nick, std::string* first,
                  std::string* last, std::string* email) {
    std::vector<std::string> fields =
        codepage::decodeFieldsFrom(session, uin, {*nick, *first, *last, *email});
    std::string* targets[] = {nick, first, last, email};
    for (size_t i = 0; i < 4; ++i) {
        size_t max = i == 3 ? kEmailMax : kNameMax;
        std::string& text = fields[i];
        if (text.size() > max) {
            size_t cut = max;
            while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
            text.resize(cut);
        }
        *targets[i] = std::move(text);
    }
}

void tellWindows(ICQUser* user) {
    ICQUserBroadcast(user, UM_USERINFO, reinterpret_cast<TelvoParam>(user), 0);
    static const int kFields[] = {250, 260, 261, 252};
    // kFields and kIndex run in parallel: entry 1, for example, sends the first name to field 260.
    // An entry added to one needs its partner in the other and a higher loop bound.
    for (int i = 0; i < 4; ++i) {
        static const int kIndex[] = {USER_NICK, USER_FIRSTNAME, USER_LASTNAME, USER_EMAIL};
        const char* text = kIndex[i] == USER_NICK        ? ICQQueryUserNick(user)
                           : kIndex[i] == USER_FIRSTNAME ? ICQQueryUserFirstName(user)
                           : kIndex[i] == USER_LASTNAME  ? ICQQueryUserLastName(user)
                                                         : ICQQueryUserEmail(user);
        ICQUserBroadcast(user, UM_SETTEXT, kFields[i], reinterpret_cast<TelvoParam>(text));
    }
    ICQUserBroadcast(user, UM_AUTHREQUIRED, (user->flags.load() & UF_NEEDAUTH) != 0 ? 1 : 0, 0);
}

// Clears the key for either answer; the string number from the caller tells saved from not saved.
void savedAlert(const Incoming& packet, const char* key, int stringId, int location,
                const char* tag) {
    saveLong(packet.session, key, 0);
    warning(packet.session, 0, stringId, location, tag);
}

void readDetails(ICQSession* session, ICQUser* user, uint16_t sub, contacts::ReplyCursor& cursor) {
    using namespace contacts;
    auto text = [&](const char* key) { return storeUserText(session, user, key, cursor); };
    auto byte = [&](const char* key) { return storeUserByte(session, user, key, cursor); };
    auto word = [&](const char* key) { return storeUserWord(session, user, key, cursor); };
    auto dword = [&](const char* key) { return storeUserLong(session, user, key, cursor); };
    switch (sub) {
        case 200: {
            std::string nick, first, last, email;
            v5::Reader reader(cursor.data, cursor.remaining);
            if (!reader.string(nick) || !reader.string(first) || !reader.string(last) ||
                !reader.string(email)) {
                cursor.remaining = 0;
                return;
            }
            cursor.data = reader.here();
            cursor.remaining = reader.remaining();
            localDetails(session, user->uin.load(), &nick, &first, &last, &email);
            ICQUser* fresh = ICQRefreshUser(user, nick.c_str(), email.c_str(), first.c_str(),
                                            last.c_str(), ICQQueryUserSound(user));
            if (fresh != nullptr)
                user = fresh;
            for (const char* key :
                 {"email2", "email3", "City", "State", "Phone", "Fax", "Street", "Cellular"})
                if (!text(key))
                    return;
            if (dword("Zip") && word("Country"))
                byte("TZ");
            return;
        }
        case 210:
            for (const char* key : {"CCity", "CState", "CPhone", "CFax", "CAddr"})
                if (!text(key))
                    return;
            if (dword("c.X1") && word("c.X2") && text("CName") && text("CDepto") && text("CPos") &&
                word("c.X3"))
                text("CHomepage");
            return;
        case 220:
            if (word("Age") && byte("Sex"))
                text("Homepage");
            return;
        case 230:
            text("About");
            return;
        default:
            return;
    }
}

}  // namespace

void onBasicInfo(const Incoming& packet) {
    ICQSession* session = packet.session;
    v5::Reader reader(packet.parameters, packet.length);
    uint32_t uin = 0;
    std::string nick, first, last, email;
    uint8_t authorize = 1;
    if (!reader.u32(uin) || !reader.string(nick) || !reader.string(first) || !reader.string(last) ||
        !reader.string(email) || !reader.u8(authorize)) {
        dumpPacket(session, nullptr, "Invalid packet size", packet.length, packet.parameters,
                   packet.address, packet.port);
        return;
    }
    localDetails(session, uin, &nick, &first, &last, &email);
    if (uin == session->uin) {
        saveLong(session, "SEARCH", 0);
        ICQSaveString(session, "NICK", nick.c_str());
        ICQSaveString(session, "FIRST_NAME", first.c_str());
        ICQSaveString(session, "LAST_NAME", last.c_str());
        ICQSaveString(session, "E-MAIL", email.c_str());
        // the session flag follows the profile value, or the next Save
        // compares against a stale flag and keeps the server's answer
        const bool required = authorize == 0;
        if (required)
            session->flags.fetch_or(SF_AUTHORIZE);
        else
            session->flags.fetch_and(~SF_AUTHORIZE);
        saveLong(session, "AUTHORIZE", required ? 1 : 0);
        return;
    }
    ICQUser* user = ICQQueryUser(session, uin);
    if (user == nullptr) {
        raiseEvent(session, kInfoEvent);
        return;
    }
    notify::userEvent(session, kInfoEvent, user);
    uint32_t flags = user->flags.load();
    flags = authorize == 0 ? (flags | UF_NEEDAUTH) : (flags & ~UF_NEEDAUTH);
    flags &= ~(UF_INCOMPLETE | UF_INFOPENDING);
    user->flags.store(flags | UF_RECENT);
    ICQSaveContactList(session);
    ICQUser* fresh = ICQRefreshUser(user, nick.c_str(), email.c_str(), first.c_str(), last.c_str(),
                                    ICQQueryUserSound(user));
    tellWindows(fresh != nullptr ? fresh : user);
}

void onExtendedInfo(const Incoming& packet) {
    ICQSession* session = packet.session;
    uint32_t uin = v5::get32(packet.parameters);
    ICQUser* user = ICQQueryUser(session, uin);
    if (user == nullptr)
        return;
    // The table minimum of 4 covers the UIN and keeps this subtraction from wrapping below zero.
    contacts::ReplyCursor cursor{packet.parameters + 4, packet.length - 4};
    using namespace contacts;
    // The order is that of the packet. When a field fails, those before it stay stored and the
    // rest are skipped.
    if (storeUserText(session, user, "City", cursor) &&
        storeUserWord(session, user, "Country", cursor) &&
        storeUserByte(session, user, "CtyStatus", cursor) &&
        storeUserText(session, user, "State", cursor) &&
        storeUserWord(session, user, "Age", cursor) &&
        storeUserByte(session, user, "Sex", cursor) &&
        storeUserText(session, user, "Phone", cursor) &&
        storeUserText(session, user, "HomePage", cursor))
        storeUserText(session, user, "About", cursor);
    // Cleared even when the reply ended early, so the contact does not stay pending.
    user->flags.fetch_and(~UF_INFOPENDING);
    ICQUserBroadcast(user, UM_USERINFOREPLY, static_cast<TelvoParam>(uin), 1);
}

void onUserNotice(const Incoming& packet) {
    // The UIN starts at offset 2 and takes 4 bytes, which is why the table demands at least 6.
    uint32_t uin = v5::get32(packet.parameters + 2);
    ICQUser* user = ICQQueryUser(packet.session, uin);
    if (user == nullptr) {
        raiseEvent(packet.session, kNoticeEvent);
        return;
    }
    // With UF_INCOMPLETE gone, requestNextBasicInfo no longer picks this contact.
    user->flags.store((user->flags.load() & ~UF_INCOMPLETE) | UF_NOTICE);
    ICQSaveContactList(packet.session);
    notify::userEvent(packet.session, kNoticeEvent, user);
}

void onInfoSaved(const Incoming& packet) {
    savedAlert(packet, "updt:BasicInfo", 7, 658, "PROCPCK");
}
void onInfoNotSaved(const Incoming& packet) {
    savedAlert(packet, "updt:BasicInfo", 8, 669, "PROCPCK");
}
void onAuthorizeSaved(const Incoming& packet) {
    savedAlert(packet, "updt:Authorize", 9, 675, "PROCPCK");
}
void onAuthorizeNotSaved(const Incoming& packet) {
    savedAlert(packet, "updt:Authorize", 10, 681, "PROCPCK");
}

// Bytes 0 and 1 hold the sub-type, byte 2 the result, and the data starts at 3, matching the table
// minimum. The user is not read from the packet: infoRequestUser, set when the request was made,
// says whom the reply is about.
void onInfoService(const Incoming& packet) {
    ICQSession* session = packet.session;
    uint16_t sub = v5::get16(packet.parameters);
    bool success = packet.parameters[2] == kSuccess;
    uint32_t uin = session->infoRequestUser.load();
    ICQUser* user = ICQQueryUser(session, uin);
    // Sub-types 100 and 160 answer changes to the session's own settings, so they go on without a
    // contact.
    if (user == nullptr && sub != 100 && sub != 160)
        return;
    if (user != nullptr)
        user->flags.fetch_and(~UF_INFOPENDING);
    contacts::ReplyCursor cursor{packet.parameters + 3, packet.length - 3};
    switch (sub) {
        // Clears both keys whatever the result and always shows a notice, whereas 160 clears its
        // key on success only and shows a notice on failure only.
        case 100:
            saveLong(session, "updt:BasicInfo", 0);
            saveLong(session, "updt:Authorize", 0);
            warning(session, 0, success ? 7 : 8, success ? 153 : 155, "METAUSER");
            return;
        case 160:
            if (!success)
                warning(session, 0, 8, 144, "METAUSER");
            else
                saveLong(session, "updt:Authorize", 0);
            return;
        case 200:
        case 210:
        case 220:
        case 230:
            // A failed reply stores nothing but still reaches the broadcast below, so a window
            // waiting for this part learns that the answer has come.
            if (success)
                readDetails(session, user, sub, cursor);
            // Looked up again because readDetails may have replaced the object through
            // ICQRefreshUser. The sub-type goes above the low 16 bits: 200 gives 200 * 65536 + 2 =
            // 13107202, while onExtendedInfo sends a plain 1.
            if (ICQUser* live = ICQQueryUser(session, uin))
                ICQUserBroadcast(live, UM_USERINFOREPLY, static_cast<TelvoParam>(uin),
                                 static_cast<TelvoParam>(sub) * 65536 + 2);
            return;
        case 250:
            // The request is over: the UIN is reset before the windows are told, so later replies
            // are no longer matched to that user.
            session->infoRequestUser.store(0);
            broadcast(session, UM_USERINFOREPLY2, 0, 1);
            return;
        case 270:
            if (!success)
                return;
            // A non-zero byte 3 means a description follows at offset 5. The length test gives an
            // empty cursor for 4 or 5 bytes, where a plain subtraction from 4 would wrap to a huge
            // size.
            if (packet.length > 3 && packet.parameters[3] != 0) {
                contacts::ReplyCursor text{packet.parameters + 5,
                                           packet.length > 5 ? packet.length - 5 : 0};
                contacts::storeUserText(session, user, "hpDescr", text);
            } else {
                ICQSaveUserDB(session, user, "hpDescr", nullptr);
            }
            return;
        default:
            // The contact goes along when it is known, so the dump also names the user.
            dumpPacket(session, user, "Invalid Meta-response received", packet.length,
                       packet.parameters, packet.address, packet.port);
            return;
    }
}

}  // namespace telvo::protocol
