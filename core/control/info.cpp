// info: the user information window's requests (basic and extended details)
// and, once the replies are in, what it shows.
#include <string>
#include <utility>
#include <vector>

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

// What the list shows of the contact's authorization.
std::string authorizationState(uint32_t flags) {
    if (flags & UF_REFUSED)
        return "refused";
    if (flags & UF_WAITAUTH)
        return "waiting";
    return "";
}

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

// Field: index of the first detail wanted. Answer: pending flag (1 while a
// reply is due), the number of details, how many follow in this page, then
// each as name and value texts: the record's first, the user database's after.
int readInfo(ICQSession* session, std::vector<uint8_t>& block) {
    uint16_t first = 0;
    if (!BlockReader(block).u16(first))
        return -1;
    uint32_t uin = subjectOf(block);
    ICQUser* user = ICQQueryUser(session, uin);
    if (user == nullptr)
        return kNotContact;
    bool pending =
        (user->flags.load() & UF_INFOPENDING) != 0 || session->infoRequestUser.load() == uin;
    std::vector<std::pair<std::string, std::string>> details = {
        {"nick", userString(user, USER_NICK)},
        {"first", userString(user, USER_FIRSTNAME)},
        {"last", userString(user, USER_LASTNAME)},
        {"email", userString(user, USER_EMAIL)},
        {"authorization", authorizationState(user->flags.load())},
    };
    for (const Detail& detail : kDetails) {
        char value[kValueSize] = {};
        ICQLoadUserDB(session, user, detail.key, sizeof value, value);
        details.emplace_back(detail.name, value);
    }
    AnswerWriter answer(block);
    answer.u8(pending ? 1 : 0);
    answer.u16(static_cast<uint16_t>(details.size()));
    size_t countAt = answer.size();
    answer.u16(0);
    uint16_t count = 0;
    for (size_t i = first; i < details.size(); ++i) {
        size_t mark = answer.size();
        if (!answer.text(details[i].first) || !answer.text(details[i].second)) {
            answer.truncate(mark);
            break;
        }
        ++count;
    }
    answer.patch16(countAt, count);
    return 0;
}

}  // namespace telvo::control
