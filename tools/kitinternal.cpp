/*
 * Puts the profile store behind small helpers that answer false instead of failing when a handle
 * leads to no store. Each read, write or delete looks the store up again from the handle, so no
 * store pointer is held between calls. The session getters turn a null session into 0.
 */
#include "tools/kitinternal.h"

#include "platform/profile/profilestore.h"
#include "telvo/session.h"

namespace telvo::kit {

bool readText(TelvoProfile profile, std::string_view application, std::string_view key,
              char* buffer, int size) {
    platform::ProfileStore* store = platform::profileStore(profile);
    if (!store)
        return false;
    std::optional<std::string> value = store->read(std::string(application), std::string(key));
    if (!value)
        return false;
    std::string_view text(*value);
    // The view may hold zero bytes, but callers treat the buffer as a C string, so the text ends
    // at the first one.
    size_t zero = text.find('\0');
    if (zero != std::string_view::npos)
        text = text.substr(0, zero);
    copyText(text, buffer, size);
    return true;
}

bool writeText(TelvoProfile profile, std::string_view application, std::string_view key,
               std::string_view text) {
    platform::ProfileStore* store = platform::profileStore(profile);
    if (!store)
        return false;
    // A default string_view has a null data pointer, so the store gets "" with size 0 instead.
    return store->write(std::string(application), std::string(key), text.data() ? text.data() : "",
                        text.size());
}

bool removeKey(TelvoProfile profile, std::string_view application, std::string_view key) {
    platform::ProfileStore* store = platform::profileStore(profile);
    return store && store->deleteKey(std::string(application), std::string(key));
}

TelvoProfile sessionProfile(const ICQSession* session) {
    return session ? session->profile : 0;
}

uint32_t sessionUin(const ICQSession* session) {
    return session ? session->uin : 0;
}

}  // namespace telvo::kit
