#include "server/passwordhash.h"

#include <crypt.h>
#include <cstdlib>
#include <cstring>
#include <random>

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

std::string decoyHash(const std::string& sample) {
    std::random_device random;
    std::string password;
    for (int i = 0; i < 4; ++i) password += std::to_string(random());
    char* fresh = crypt_gensalt_ra(kYescrypt, kStoredHashCost, nullptr, 0);
    if (fresh == nullptr)
        return {};
    std::string setting = fresh;
    std::free(fresh);
    // "$y$PARAMS$SALT": the sample's parameters with a salt of our own
    size_t prefix = std::strlen(kYescrypt);
    size_t sampleEnd = sample.find('$', prefix);
    size_t settingEnd = setting.find('$', prefix);
    if (sample.rfind(kYescrypt, 0) == 0 && sampleEnd != std::string::npos &&
        settingEnd != std::string::npos)
        setting = sample.substr(0, sampleEnd) + setting.substr(settingEnd);
    std::string hash = cryptWith(password, setting.c_str());
    password.assign(password.size(), '\0');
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
