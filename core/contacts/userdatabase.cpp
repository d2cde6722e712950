// Fields of a user-information reply stored in the user's "db." application,
// and the own details (ICQSaveUserInfo).
#include <cstring>
#include <string>

#include "core/contacts/contactstate.h"
#include "core/contacts/deliveryhooks.h"
#include "core/session/sessionhooks.h"
#include "telvo/codepage.h"
#include "telvo/contacts.h"
#include "telvo/kit.h"
#include "telvo/wm.h"

namespace telvo::contacts {

namespace {

// Takes n bytes when they are all there; otherwise ends the reading.
const uint8_t* take(ReplyCursor& reply, size_t n) {
    if (!reply.data || reply.remaining < n) {
        reply.remaining = 0;
        return nullptr;
    }
    const uint8_t* at = reply.data;
    reply.data += n;
    reply.remaining -= n;
    return at;
}

void store(ICQSession* session, ICQUser* user, const char* key, const std::string& value) {
    if (user)
        ICQSaveUserDB(session, user, key, value.c_str());
}

bool storeNumber(ICQSession* session, ICQUser* user, const char* key, ReplyCursor& reply,
                 size_t width) {
    const uint8_t* at = take(reply, width);
    if (!at)
        return false;
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
    // Bytes and words are unsigned, 32-bit numbers signed.
    store(session, user, key,
          width == 4 ? std::to_string(static_cast<int32_t>(value)) : std::to_string(value));
    return true;
}

bool differs(ICQSession* session, const char* key, const char* value) {
    return loadString(session, key, "") != (value ? value : "");
}

}  // namespace

bool storeUserText(ICQSession* session, ICQUser* user, const char* key, ReplyCursor& reply) {
    if (!reply.data || reply.remaining < 2) {
        reply.remaining = 0;
        return false;
    }
    size_t length = reply.data[0] | (static_cast<size_t>(reply.data[1]) << 8);
    if (reply.remaining - 2 < length) {
        reply.remaining = 0;
        return false;
    }
    const uint8_t* at = take(reply, 2 + length) + 2;
    // The length counts a terminating NUL that may be missing.
    std::string text(reinterpret_cast<const char*>(at), length ? length - 1 : 0);
    text.resize(std::strlen(text.c_str()));
    if (user)
        store(session, user, key,
              codepage::decodeFrom(session, user->uin.load(), text,
                                   codepage::Separators::TranslateAll, false)
                  .text);
    return true;
}

bool storeUserByte(ICQSession* session, ICQUser* user, const char* key, ReplyCursor& reply) {
    return storeNumber(session, user, key, reply, 1);
}

bool storeUserWord(ICQSession* session, ICQUser* user, const char* key, ReplyCursor& reply) {
    return storeNumber(session, user, key, reply, 2);
}

bool storeUserLong(ICQSession* session, ICQUser* user, const char* key, ReplyCursor& reply) {
    return storeNumber(session, user, key, reply, 4);
}

int saveUserInfo(ICQSession* session, const char* nick, const char* firstName, const char* lastName,
                 const char* email, int authorize) {
    const auto& hooks = contactHooks();
    bool nickChanged = differs(session, "NICK", nick);
    if (nickChanged && hooks.createObject)
        hooks.createObject(session);
    bool detailsChanged = nickChanged || differs(session, "E-MAIL", email) ||
                          differs(session, "FIRST_NAME", firstName) ||
                          differs(session, "LAST_NAME", lastName);

    bool wanted = authorize != 0;
    bool current = (session->flags.load() & SF_AUTHORIZE) != 0;
    // either one out of step with the box is a change to keep
    bool stored = loadLong(session, "AUTHORIZE", current ? 1 : 0) != 0;
    if (wanted != current || wanted != stored) {
        if (wanted)
            session->flags.fetch_or(SF_AUTHORIZE);
        else
            session->flags.fetch_and(~SF_AUTHORIZE);
        saveLong(session, "AUTHORIZE", wanted ? 1 : 0);
        if (auto send = telvo::sessionHooks().sendSecurity)
            send(session);
    }
    if (detailsChanged) {
        ICQSaveString(session, "NICK", nick ? nick : "");
        ICQSaveString(session, "E-MAIL", email ? email : "");
        ICQSaveString(session, "FIRST_NAME", firstName ? firstName : "");
        ICQSaveString(session, "LAST_NAME", lastName ? lastName : "");
        if (hooks.sendBasicInfo)
            hooks.sendBasicInfo(session);
    }
    if (auto broadcast = telvo::sessionHooks().broadcast)
        broadcast(session, UM_INFOSAVED, 0, 0);
    if (auto send = telvo::sessionHooks().sendSecurity)
        send(session);
    if (hooks.forceBirthdayCheck)
        hooks.forceBirthdayCheck(session);
    return 0;
}

}  // namespace telvo::contacts

extern "C" int ICQSaveUserInfo(ICQSession* session, const char* nick, const char* firstName,
                               const char* lastName, const char* email, int authorize) {
    if (!session)
        return 0;
    try {
        return telvo::contacts::saveUserInfo(session, nick, firstName, lastName, email, authorize);
    } catch (...) {
        return 0;
    }
}
