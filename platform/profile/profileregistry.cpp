/*
 * Maps numeric handles to open profile stores, so callers can hold a plain number instead of an
 * object. openProfile puts a store in the map, profileStore lends it out and closeProfile removes
 * it. The mutex covers the map and the handle counter, while opening and closing a database happen
 * outside it.
 */
#include <map>
#include <mutex>

#include "platform/profile/profilestore.h"
#include "platform/profile/sqlitestore.h"

namespace telvo::platform {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<TelvoProfile, std::unique_ptr<ProfileStore>> stores;
    TelvoProfile next = 1;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

std::unique_ptr<ProfileStore> openProfileStore(const std::string& path, std::string* error,
                                               int busyTimeoutMs) {
    return SqliteProfileStore::open(path, busyTimeoutMs, error);
}

std::unique_ptr<ProfileStore> openProfileStore(const std::string& path, std::string* error) {
    return openProfileStore(path, error, kProfileBusyTimeoutMs);
}

TelvoProfile openProfile(const std::string& path, std::string* error) {
    std::unique_ptr<ProfileStore> store = openProfileStore(path, error);
    if (!store)
        return 0;
    // The store is already open by now, so a slow open does not block users of other handles.
    Registry& all = registry();
    std::lock_guard lock(all.mutex);
    TelvoProfile handle = all.next++;
    if (all.next == 0)
        all.next = 1;  // 0 stays "no profile"
    all.stores.emplace(handle, std::move(store));
    return handle;
}

void closeProfile(TelvoProfile profile) {
    std::unique_ptr<ProfileStore> closing;
    Registry& all = registry();
    {
        std::lock_guard lock(all.mutex);
        auto found = all.stores.find(profile);
        if (found == all.stores.end())
            return;
        // Moved out so that the database closes after the lock is released. An unknown handle has
        // returned before this and changes nothing.
        closing = std::move(found->second);
        all.stores.erase(found);
    }
}

ProfileStore* profileStore(TelvoProfile profile) {
    if (profile == 0)
        return nullptr;
    Registry& all = registry();
    std::lock_guard lock(all.mutex);
    auto found = all.stores.find(profile);
    // The pointer is borrowed: the registry still owns the store, and closeProfile ends the
    // pointer's life.
    return found == all.stores.end() ? nullptr : found->second.get();
}

}  // namespace telvo::platform
