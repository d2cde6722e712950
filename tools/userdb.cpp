// Details of contacts kept in the profile, one application "db.<UIN>" each,
// and the texts the user record carries.
#include <cstring>

#include "platform/controls.h"
#include "telvo/kit.h"
#include "telvo/session.h"
#include "telvo/user.h"
#include "tools/kitinternal.h"
#include "tools/userdbapp.h"

using namespace telvo::kit;
namespace controls = telvo::platform;

namespace telvo::kit {

std::string userApplication(const ICQSession* session, const ICQUser* user) {
    // The user takes precedence over the session here. The UIN is written as a signed number, so
    // 3000000000 gives "db.-1294967296"; changing that form would lose touch with details already
    // stored.
    uint32_t uin = user ? user->uin.load(std::memory_order_relaxed) : sessionUin(session);
    return "db." + decimal(static_cast<int32_t>(uin));
}

TelvoProfile userProfile(const ICQSession* session, const ICQUser* user) {
    // The session comes first here, the reverse of userApplication, so a contact's details go into
    // the profile of the session passed in.
    if (session)
        return session->profile;
    return user ? sessionProfile(user->session) : 0;
}

}  // namespace telvo::kit

namespace {

// Text n of the record's block; the walk never leaves the block.
const char* blockText(const ICQUser* user, int n) {
    if (!user)
        return "";
    const size_t length = user->stringsLength;
    const char* block = user->strings;
    size_t position = 0;
    // The block holds zero-terminated texts back to back, and each pass skips one with its
    // terminator. In "ab", "c", "d" text 2 starts at position 5, after the 3 bytes of the first
    // and the 2 of the second.
    for (int passed = 0; passed < n; ++passed) {
        while (position < length && block[position] != 0) ++position;
        // The block ended before n texts were passed, so text n does not exist and reads as empty.
        if (position >= length)
            return "";
        ++position;
    }
    // The text must also end inside the block, because callers read the returned pointer as a C
    // string.
    if (position >= length || std::memchr(block + position, 0, length - position) == nullptr) {
        return "";
    }
    return block + position;
}

}  // namespace

extern "C" {

char* ICQLoadUserDB(ICQSession* session, ICQUser* user, const char* key, int size, char* buffer) {
    return guarded<char*>(buffer, [&] {
        if (!buffer || size <= 0)
            return buffer;
        // Cleared first because readText leaves the buffer untouched when nothing is stored; the
        // caller would otherwise see its old content.
        buffer[0] = 0;
        if (key)
            readText(userProfile(session, user), userApplication(session, user), key, buffer, size);
        return buffer;
    });
}

const char* ICQSaveUserDB(ICQSession* session, ICQUser* user, const char* key, const char* text) {
    return guarded<const char*>(nullptr, [&]() -> const char* {
        if (!key)
            return nullptr;
        TelvoProfile profile = userProfile(session, user);
        std::string application = userApplication(session, user);
        // An empty text removes the key instead of storing an empty value. Loading gives an empty
        // text in either case.
        if (!text || !text[0]) {
            removeKey(profile, application, key);
            return nullptr;
        }
        writeText(profile, application, key, text);
        // This is the caller's own pointer, not a stored copy, and it does not tell whether the
        // write succeeded.
        return text;
    });
}

void ICQDlgLoadUserDB(ICQDialogData* data, TelvoWindow dialog, int id, const char* key, int size,
                      char* buffer) {
    guardedVoid([&] {
        if (!data || !buffer || size <= 0)
            return;
        // A null key still empties the buffer, so the control is then cleared as well.
        ICQLoadUserDB(data->session, data->user, key, size, buffer);
        controls::setControlText(dialog, id, buffer);
    });
}

const char* ICQDlgSaveUserDB(ICQDialogData* data, TelvoWindow dialog, int id, const char* key,
                             int size, char* buffer) {
    return guarded<const char*>(nullptr, [&]() -> const char* {
        if (!data || !buffer || size <= 0)
            return nullptr;
        std::string text = controls::controlText(dialog, id);
        // Size is at least 1 here, so size - 1 cannot wrap. The UTF-8 cut comes first and leaves
        // copyText nothing to shorten, since its own cut could split a character.
        copyText(cutUtf8(text, static_cast<size_t>(size - 1)), buffer, size);
        // On success the result points to the caller's buffer; an empty control removes the key
        // and gives null.
        return ICQSaveUserDB(data->session, data->user, key, buffer);
    });
}

const char* ICQQueryUserNick(const ICQUser* user) {
    // The result points into the user's own block, so it must not be used after that block is
    // replaced or freed.
    return blockText(user, USER_NICK);
}
const char* ICQQueryUserEmail(const ICQUser* user) {
    return blockText(user, USER_EMAIL);
}
const char* ICQQueryUserFirstName(const ICQUser* user) {
    return blockText(user, USER_FIRSTNAME);
}
const char* ICQQueryUserLastName(const ICQUser* user) {
    return blockText(user, USER_LASTNAME);
}
const char* ICQQueryUserSound(const ICQUser* user) {
    return blockText(user, USER_SOUND);
}

const char* ICQQueryNick(ICQSession* session, const ICQUser* user) {
    // A given user decides alone: an empty nick is returned as it is, without falling back to the
    // session's.
    if (user)
        return ICQQueryUserNick(user);
    if (!session)
        return "";
    // the record's nick is a fixed field; never read past it
    return std::memchr(session->nick, 0, sizeof session->nick) ? session->nick : "";
}

}  // extern "C"
