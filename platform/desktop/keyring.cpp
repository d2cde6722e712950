/*
 * Stores, finds and removes a password in the desktop's secret service, keyed by application, UIN
 * and profile path. Each operation first checks keyringReachable, then starts a Deadline, opens
 * the service and builds the Attributes for its call. All the blocking calls of one operation
 * share that Deadline, so a silent service costs a bounded wait. Built without libsecret, the same
 * functions just answer Unavailable.
 */
#include "platform/desktop/keyring.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#ifdef TELVO_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

#include "platform/desktop/sessionbus.h"

namespace telvo::platform {

namespace {

// The limit for a whole operation, opening the service included, not for each call.
constexpr int kTimeoutMs = 2000;

// Gives a profile one spelling, so that a relative path or one through a symbolic link finds the
// entry stored under the full path. Parts that do not exist yet are allowed; if resolving fails,
// the plain absolute path is used.
std::string fullPath(const std::string& path) {
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, ignored);
    return canonical.empty() ? absolute.string() : canonical.string();
}

}  // namespace

// Tells whether trying makes sense, without contacting the service: TELVO_KEYRING set to exactly
// "0" switches the keyring off, otherwise a named session bus is enough.
bool keyringReachable() {
#ifdef TELVO_HAVE_LIBSECRET
    const char* setting = std::getenv("TELVO_KEYRING");
    if (setting != nullptr && std::strcmp(setting, "0") == 0)
        return false;
    return sessionBusNamed();
#else
    return false;
#endif
}

#ifdef TELVO_HAVE_LIBSECRET

namespace {

// The attribute names must match the keys that Attributes inserts. DONT_MATCH_NAME makes searches
// go by the attributes alone and not by the schema name; the null entry ends the list.
const SecretSchema* schema() {
    static const SecretSchema one = {"org.telvo.Password",
                                     SECRET_SCHEMA_DONT_MATCH_NAME,
                                     {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      {"uin", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      {"profile", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                     0,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr};
    return &one;
}

// Cancels the calls of one operation when they take longer than the limit.
class Deadline {
  public:
    Deadline() : m_cancellable(g_cancellable_new()) {
        // Started in the body, when the mutex, the condition and the flag already exist for the
        // thread to use.
        m_watch = std::thread([this] {
            std::unique_lock lock(m_mutex);
            // The predicate ignores spurious wake-ups and also covers an operation that ends
            // before this thread begins to wait. Only a real time-out returns false and cancels.
            if (!m_done.wait_for(lock, std::chrono::milliseconds(kTimeoutMs),
                                 [this] { return m_finished; }))
                g_cancellable_cancel(m_cancellable);
        });
    }
    ~Deadline() {
        {
            // Setting the flag under the mutex keeps the notification from slipping in between the
            // thread's check and its wait, which would delay the join by the full limit.
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        // The join comes before the unref, because the thread may still be cancelling the object.
        m_watch.join();
        g_object_unref(m_cancellable);
    }
    GCancellable* cancellable() const { return m_cancellable; }

  private:
    GCancellable* m_cancellable;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_watch;
};

// The search keys for one entry. The table holds bare pointers into uinText and path and frees
// none of them, so both strings must stay unchanged for as long as the table is used.
struct Attributes {
    Attributes(uint32_t uin, const std::string& profilePath)
        : table(g_hash_table_new(g_str_hash, g_str_equal)),
          uinText(std::to_string(uin)),
          path(fullPath(profilePath)) {
        g_hash_table_insert(table, const_cast<char*>("application"), const_cast<char*>("telvo"));
        g_hash_table_insert(table, const_cast<char*>("uin"), uinText.data());
        g_hash_table_insert(table, const_cast<char*>("profile"), path.data());
    }
    // Runs before the members are destroyed, so the strings outlive this reference to the table.
    ~Attributes() { g_hash_table_unref(table); }
    GHashTable* table;
    std::string uinText;
    std::string path;
};

// The service with an open session, when its default collection is there
// and unlocked: anything else would need a prompt.
SecretService* openService(const Deadline& deadline) {
    // On success the caller owns the returned reference and must unref it; null covers an error, a
    // time-out, a missing default collection and a locked one.
    GError* error = nullptr;
    SecretService* service =
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, deadline.cancellable(), &error);
    if (service == nullptr) {
        g_clear_error(&error);
        return nullptr;
    }
    SecretCollection* collection = secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, deadline.cancellable(), &error);
    // A failed lookup also leaves collection null, so the error itself adds nothing and is
    // dropped; clearing is harmless when none was set.
    g_clear_error(&error);
    bool usable = collection != nullptr && !secret_collection_get_locked(collection);
    if (collection != nullptr)
        g_object_unref(collection);
    if (!usable) {
        g_object_unref(service);
        return nullptr;
    }
    return service;
}

}  // namespace

KeyringResult keyringStore(uint32_t uin, const std::string& profilePath,
                           const std::string& password) {
    if (!keyringReachable())
        return KeyringResult::Unavailable;
    // Declared before the service is opened, so the time limit already runs during openService.
    Deadline deadline;
    SecretService* service = openService(deadline);
    if (service == nullptr)
        return KeyringResult::Unavailable;
    Attributes attributes(uin, profilePath);
    // A length of -1 means up to the terminator, so a password counts only up to its first zero
    // byte.
    SecretValue* value = secret_value_new(password.c_str(), -1, "text/plain");
    std::string label = "Telvo password for " + attributes.uinText;
    GError* error = nullptr;
    // An item with the same attributes in the collection is updated, so storing again replaces the
    // old password.
    gboolean stored =
        secret_service_store_sync(service, schema(), attributes.table, SECRET_COLLECTION_DEFAULT,
                                  label.c_str(), value, deadline.cancellable(), &error);
    secret_value_unref(value);
    g_clear_error(&error);
    g_object_unref(service);
    // Any failure here, a cancelled call included, comes out as Unavailable.
    return stored ? KeyringResult::Done : KeyringResult::Unavailable;
}

KeyringResult keyringLookup(uint32_t uin, const std::string& profilePath, std::string* password) {
    // Cleared first, so on every result but Done the caller finds an empty string and not an old
    // password.
    password->clear();
    if (!keyringReachable())
        return KeyringResult::Unavailable;
    Deadline deadline;
    SecretService* service = openService(deadline);
    if (service == nullptr)
        return KeyringResult::Unavailable;
    Attributes attributes(uin, profilePath);
    GError* error = nullptr;
    // Without the flag for all matches, the search returns at most one item; without the unlock
    // flag, it does not ask the user to unlock anything.
    GList* items =
        secret_service_search_sync(service, schema(), attributes.table, SECRET_SEARCH_LOAD_SECRETS,
                                   deadline.cancellable(), &error);
    // NotFound is the starting value that lets the loop run; after an error the loop is skipped.
    KeyringResult result = error != nullptr ? KeyringResult::Unavailable : KeyringResult::NotFound;
    g_clear_error(&error);
    for (GList* at = items; at != nullptr && result == KeyringResult::NotFound; at = at->next) {
        SecretValue* value = secret_item_get_secret(static_cast<SecretItem*>(at->data));
        // An item may come back without its secret loaded, for example when it is locked; it then
        // counts as not found.
        if (value == nullptr)
            continue;
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        // Copied by length while the reference is still held, since bytes belongs to value.
        password->assign(bytes, length);
        secret_value_unref(value);
        result = KeyringResult::Done;
    }
    // Drops the list together with the reference it holds on each item; an empty list is fine.
    g_list_free_full(items, g_object_unref);
    g_object_unref(service);
    return result;
}

KeyringResult keyringForget(uint32_t uin, const std::string& profilePath) {
    if (!keyringReachable())
        return KeyringResult::Unavailable;
    Deadline deadline;
    SecretService* service = openService(deadline);
    if (service == nullptr)
        return KeyringResult::Unavailable;
    Attributes attributes(uin, profilePath);
    GError* error = nullptr;
    gboolean removed = secret_service_clear_sync(service, schema(), attributes.table,
                                                 deadline.cancellable(), &error);
    // The error must be looked at first: a false return without an error only means that nothing
    // matched, and that is NotFound.
    KeyringResult result = error != nullptr ? KeyringResult::Unavailable
                           : removed        ? KeyringResult::Done
                                            : KeyringResult::NotFound;
    g_clear_error(&error);
    g_object_unref(service);
    return result;
}

#else

// Builds without libsecret keep the same interface, so callers need no conditional code.
KeyringResult keyringStore(uint32_t, const std::string&, const std::string&) {
    return KeyringResult::Unavailable;
}
KeyringResult keyringLookup(uint32_t, const std::string&, std::string* password) {
    // The output is cleared here too, so callers can rely on it in either build.
    password->clear();
    return KeyringResult::Unavailable;
}
KeyringResult keyringForget(uint32_t, const std::string&) {
    return KeyringResult::Unavailable;
}

#endif

}  // namespace telvo::platform
