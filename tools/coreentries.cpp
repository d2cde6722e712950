/*
 * Looks up functions of the core by name in the running process and hands them out as typed
 * pointers. Each accessor has its own static cache, which findEntry fills on the first hit, so
 * callers must test for null on every use.
 */
#include "tools/coreentries.h"

#include <atomic>

#include <dlfcn.h>

namespace telvo::kit {
namespace {

void* findEntry(std::atomic<void*>& cache, const char* name) {
    void* entry = cache.load(std::memory_order_acquire);
    if (!entry) {
        // Two threads may both get here on a first call; they find and store the same address.
        entry = dlsym(RTLD_DEFAULT, name);
        // only a hit is kept: the core may be loaded after a first call
        if (entry)
            cache.store(entry, std::memory_order_release);
    }
    return entry;
}

}  // namespace

LoadMsgEntry coreLoadMsg() {
    static std::atomic<void*> cache{nullptr};
    // dlsym knows no types, so LoadMsgEntry has to match the core's real signature; the same goes
    // for the accessors below.
    return reinterpret_cast<LoadMsgEntry>(findEntry(cache, "ICQLoadMsg"));
}

ModeBitmapEntry coreModeBitmap() {
    static std::atomic<void*> cache{nullptr};
    return reinterpret_cast<ModeBitmapEntry>(findEntry(cache, "ICQQueryModeBitmap"));
}

SetModeEntry coreSetMode() {
    static std::atomic<void*> cache{nullptr};
    return reinterpret_cast<SetModeEntry>(findEntry(cache, "ICQSetMode"));
}

WriteSysLogEntry coreWriteSysLog() {
    static std::atomic<void*> cache{nullptr};
    return reinterpret_cast<WriteSysLogEntry>(findEntry(cache, "ICQWriteSysLog"));
}

void loadCoreString(int id, int size, char* buffer) {
    if (!buffer || size <= 0)
        return;
    // Emptied first, so the caller has a terminated text even when no entry is found.
    buffer[0] = 0;
    if (LoadMsgEntry load = coreLoadMsg())
        load(nullptr, id, size, buffer);
}

}  // namespace telvo::kit
