#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "telvo/types.h"

namespace telvo::platform {

// The two-level settings store (applications holding keys holding byte values)
// on an SQLite file shared by every running session.
class ProfileStore {
  public:
    virtual ~ProfileStore() = default;

    // nullopt when the application or key does not exist.
    virtual std::optional<std::string> read(const std::string& application,
                                            const std::string& key) = 0;
    virtual std::optional<size_t> size(const std::string& application, const std::string& key) = 0;
    // A null data pointer deletes the key. False on failure.
    virtual bool write(const std::string& application, const std::string& key, const void* data,
                       size_t length) = 0;
    virtual bool deleteKey(const std::string& application, const std::string& key) = 0;
    virtual bool deleteApplication(const std::string& application) = 0;
    virtual std::vector<std::string> applications() = 0;
    virtual std::vector<std::string> keys(const std::string& application) = 0;
    virtual const std::string& path() const = 0;
};

// Opens or creates the profile (mode 0600). On failure null and a readable
// reason; a file that is not a profile is never overwritten.
std::unique_ptr<ProfileStore> openProfileStore(const std::string& path, std::string* error);

// How long a call waits for another writer of the file before it fails.
constexpr int kProfileBusyTimeoutMs = 5000;
std::unique_ptr<ProfileStore> openProfileStore(const std::string& path, std::string* error,
                                               int busyTimeoutMs);

// Counts the changes made through every store of this process, so a reader
// may keep a value while the count stays the same. Inline with a static
// inside: one counter for the whole process even when this layer is linked
// into several shared libraries.
inline std::atomic<uint64_t>& profileChangeCount() {
    static std::atomic<uint64_t> count{0};
    return count;
}

// Handles for the C exports: the registry owns the store until closeProfile.
TelvoProfile openProfile(const std::string& path, std::string* error);
void closeProfile(TelvoProfile profile);
ProfileStore* profileStore(TelvoProfile profile);

}  // namespace telvo::platform
