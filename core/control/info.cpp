// info: the user information window's requests (basic and extended details)
// and, once the replies are in, what it shows.
#include <string>

#include "core/control/contactfields.h"
#include "core/control/controlrequests.h"
#include "core/control/requestblock.h"
#include "telvo/contacts.h"
#include "telvo/kit.h"
#include "telvo/protocol.h"
#include "telvo/session.h"
#include "telvo/user.h"

namespace telvo::control {

namespace {

constexpr int kValueSize = 512;

struct Detail {
    const char* name;  // as telvo-ctl prints it
    const char* key;   // in the user database
};

constexpr Detail kDetails[] = {
    {"city", "City"}, {"country", "Country"}, {"state", "State"},       {"age", "Age"},
    {"sex", "Sex"},   {"phone", "Phone"},     {"homepage", "HomePage"}, {"about", "About"},
};

}  // namespace

int startInfo(ICQSession* session, std::vector<uint8_t>& block) {
    uint32_t uin = subjectOf(block);
    if (ICQQueryUser(session, uin) == nullptr)
        return kNotContact;  // the replies are kept for contacts only
    if (session->infoRequestUser.load() == uin)
        return 0;
    if (ICQCanRequestUserInfo(session) == 0)
        return (session->flags.load() & SF_LOGGED_ON) == 0 ? kNotReady : kBusy;
    ICQRequestBasicInfo(session, 0, uin);
    return ICQRequestExtendedInfo(session, 0, uin) != 0 ? 0 : kNotReady;
}

// Answer: pending flag (1 while a reply is due), then name and value texts,
// the record's first, the user database's after them, cut at the frame.
int readInfo(ICQSession* session, std::vector<uint8_t>& block) {
    uint32_t uin = subjectOf(block);
    ICQUser* user = ICQQueryUser(session, uin);
    if (user == nullptr)
        return kNotContact;
    bool pending =
        (user->flags.load() & UF_INFOPENDING) != 0 || session->infoRequestUser.load() == uin;
    AnswerWriter answer(block);
    answer.u8(pending ? 1 : 0);
    auto pair = [&answer](const std::string& name, const std::string& value) {
        size_t mark = answer.size();
        if (!answer.text(name) || !answer.text(value))
            answer.truncate(mark);
    };
    pair("nick", userString(user, USER_NICK));
    pair("first", userString(user, USER_FIRSTNAME));
    pair("last", userString(user, USER_LASTNAME));
    pair("email", userString(user, USER_EMAIL));
    for (const Detail& detail : kDetails) {
        char value[kValueSize] = {};
        ICQLoadUserDB(session, user, detail.key, sizeof value, value);
        pair(detail.name, value);
    }
    return 0;
}

}  // namespace telvo::control
