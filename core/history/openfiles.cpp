// Per-user files kept open at once. Descriptors are a resource of the whole
// process, so the bound is too: a flood of senders cannot use them up.
#include <list>
#include <mutex>
#include <unordered_map>

#include <unistd.h>

#include "core/history/historyinternal.h"
#include "telvo/user.h"

namespace telvo::history {

namespace {

struct Key {
    ICQUser* user;
    UserFile kind;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    size_t operator()(const Key& key) const {
        return std::hash<const void*>()(key.user) * 2 + static_cast<size_t>(key.kind);
    }
};

class OpenFiles {
  public:
    void touch(ICQUser* user, UserFile kind) {
        std::lock_guard lock(m_mutex);
        if (!isOpen(user, kind))
            return;  // closed meanwhile
        Key key{user, kind};
        auto found = m_where.find(key);
        if (found != m_where.end()) {
            m_order.splice(m_order.begin(), m_order, found->second);
            return;
        }
        m_order.push_front(key);
        m_where[key] = m_order.begin();
        while (m_order.size() > kMaxOpenUserFiles) {
            // closed under the list's lock, so the record cannot go away meanwhile
            Key oldest = m_order.back();
            m_order.pop_back();
            m_where.erase(oldest);
            closeFile(oldest.user, oldest.kind);
        }
    }

    void forget(ICQUser* user, UserFile kind) {
        std::lock_guard lock(m_mutex);
        auto found = m_where.find(Key{user, kind});
        if (found == m_where.end())
            return;
        m_order.erase(found->second);
        m_where.erase(found);
    }

    size_t count() {
        std::lock_guard lock(m_mutex);
        return m_order.size();
    }

  private:
    static bool isOpen(ICQUser* user, UserFile kind) {
        return kind == UserFile::History ? user->historyFile.load() >= 0
                                         : user->logStream.load() != nullptr;
    }
    static void closeFile(ICQUser* user, UserFile kind) {
        if (kind == UserFile::History)
            closeHistoryFile(user);
        else
            closeUserLogStream(user);
    }

    std::mutex m_mutex;      // taken before a file's own lock, never after
    std::list<Key> m_order;  // most recently written first
    std::unordered_map<Key, std::list<Key>::iterator, KeyHash> m_where;
};

OpenFiles& openFiles() {
    static OpenFiles files;
    return files;
}

}  // namespace

void touchUserFile(ICQUser* user, UserFile kind) {
    openFiles().touch(user, kind);
}

void forgetUserFile(ICQUser* user, UserFile kind) {
    openFiles().forget(user, kind);
}

size_t openUserFiles() {
    return openFiles().count();
}

}  // namespace telvo::history
