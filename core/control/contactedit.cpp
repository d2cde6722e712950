// add and remove: what the search window's "Add" and the list's delete do.
#include <string>

#include "core/control/controlrequests.h"
#include "core/control/requestblock.h"
#include "telvo/contacts.h"
#include "telvo/protocol.h"
#include "telvo/session.h"
#include "telvo/user.h"

namespace telvo::control {

namespace {
constexpr size_t kMaxNick = 20;
}

// Field: the nick, may be empty (the server's details fill it in).
int addContact(ICQSession* session, std::vector<uint8_t>& block) {
    std::string nick;
    BlockReader reader(block);
    uint32_t uin = subjectOf(block);
    if (!reader.text(nick, kMaxNick) || uin == 0 || uin == session->uin)
        return -1;
    if (ICQUser* user = ICQQueryUser(session, uin);
        user != nullptr && (user->flags.load() & UF_DELETED) == 0)
        return 0;
    if (nick.empty())
        nick = std::to_string(uin);
    if (ICQAddNewUser(session, uin, nick.c_str(), "", "", "") == nullptr)
        return -1;
    ICQRequestBasicInfo(session, 0, uin);
    return 0;
}

int removeContact(ICQSession* session, std::vector<uint8_t>& block) {
    ICQUser* user = ICQQueryUser(session, subjectOf(block));
    if (user == nullptr || (user->flags.load() & UF_DELETED) != 0)
        return kNotContact;
    ICQDeleteUser(user);
    return 0;
}

}  // namespace telvo::control
