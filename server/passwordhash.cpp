/*
 * Makes and checks yescrypt hashes through the system's crypt library; both directions go through
 * cryptWith, which reports failure as an empty string.
 */
#include "server/passwordhash.h"

#include <crypt.h>
#include <cstdlib>
#include <cstring>

namespace telvo::server {

namespace {

constexpr const char* kYescrypt = "$y$";

// crypt_ra allocates its own work area, so threads can hash at once.
std::string cryptWith(const std::string& password, const char* setting) {
    void* area = nullptr;
    int size = 0;
    const char* result = crypt_ra(password.c_str(), setting, &area, &size);
    // The library signals failure by null or by a string starting with '*', which must not pass as
    // a hash.
    std::string hash = result != nullptr && result[0] != '*' ? result : "";
    if (area != nullptr) {
        std::memset(area, 0, static_cast<size_t>(size));
        std::free(area);
    }
    return hash;
}

}  // namespace

std::string hashPassword(const std::string& password, int cost) {
    // Without random bytes from the caller, the library draws the salt from the system.
    char* setting = crypt_gensalt_ra(kYescrypt, static_cast<unsigned long>(cost), nullptr, 0);
    if (setting == nullptr)
        return {};
    std::string hash = cryptWith(password, setting);
    std::free(setting);
    return hash;
}

bool verifyPassword(const std::string& password, const std::string& hash) {
    if (hash.rfind(kYescrypt, 0) != 0)
        return false;
    // A stored hash begins with its own method, cost and salt, so it serves as the setting.
    std::string again = cryptWith(password, hash.c_str());
    if (again.size() != hash.size())
        return false;
    // Gathers differences over the full length, so the time does not show where the first one
    // lies.
    unsigned char difference = 0;
    for (size_t i = 0; i < hash.size(); ++i)
        difference |= static_cast<unsigned char>(again[i] ^ hash[i]);
    return difference == 0;
}

}  // namespace telvo::server
