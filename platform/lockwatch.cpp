/*
 * Turns raw lock reports from a LockSource into a single hook call per lock-up, and keeps one such
 * watch for the whole process. Reports arrive on the source's thread and touch only the Shared
 * block, which they reach through a weak pointer, so a late report never uses a destroyed watch.
 * The process-wide functions guard their slot with the Desktop mutex and move a watch out of it
 * before destroying it, since destruction stops the source.
 */
#include "platform/lockwatch.h"

namespace telvo::platform {

struct LockWatch::Shared {
    std::mutex mutex;
    LockHook hook = nullptr;
    bool live = false;
    bool active = false;
};

LockWatch::LockWatch(std::unique_ptr<LockSource> source, LockHook hook)
    : m_source(std::move(source)), m_shared(std::make_shared<Shared>()) {
    m_shared->hook = hook;
}

LockWatch::~LockWatch() {
    release();
}

bool LockWatch::install() {
    if (m_installed)
        return true;
    if (!m_source)
        return false;
    {
        std::lock_guard lock(m_shared->mutex);
        // Set before start, because the source may report from another thread before start has
        // returned, and a report that finds live false is dropped.
        m_shared->live = true;
        m_shared->active = false;
    }
    // the source may outlive a release briefly; it holds the state, not the watch
    std::weak_ptr<Shared> weak = m_shared;
    m_installed = m_source->start([weak](bool active) {
        std::shared_ptr<Shared> shared = weak.lock();
        if (!shared)
            return;
        LockHook hook = nullptr;
        {
            std::lock_guard lock(shared->mutex);
            if (!shared->live)
                return;
            // Reports of true, true, false, true call the hook twice: on the first and on the
            // last.
            if (active && !shared->active)
                hook = shared->hook;
            shared->active = active;
        }
        // The hook runs on the reporting thread with the mutex already released, so it does not
        // hold up release or further reports.
        if (hook)
            hook();
    });
    if (!m_installed) {
        std::lock_guard lock(m_shared->mutex);
        m_shared->live = false;
    }
    return m_installed;
}

void LockWatch::release() {
    if (!m_installed)
        return;
    {
        std::lock_guard lock(m_shared->mutex);
        // Cleared before stop, so a report arriving while the source shuts down is ignored.
        m_shared->live = false;
    }
    m_source->stop();
    m_installed = false;
}

bool LockWatch::installed() const {
    return m_installed;
}

namespace {

struct Desktop {
    std::mutex mutex;
    LockSourceFactory factory;
    LockHook hook = nullptr;
    std::unique_ptr<LockWatch> watch;
};

Desktop& desktop() {
    static Desktop* one = new Desktop;  // reached from exit paths of sessions
    return *one;
}

}  // namespace

void setDesktopLockWatch(LockSourceFactory factory, LockHook hook) {
    std::unique_ptr<LockWatch> old;
    {
        Desktop& d = desktop();
        std::lock_guard lock(d.mutex);
        d.factory = std::move(factory);
        d.hook = hook;
        // The old watch leaves the slot here but is destroyed after the lock is gone. The new
        // factory and hook take effect at the next install.
        old = std::move(d.watch);
    }
}

void installDesktopLockWatch() {
    Desktop& d = desktop();
    std::lock_guard lock(d.mutex);
    if (d.watch || !d.factory)
        return;
    auto watch = std::make_unique<LockWatch>(d.factory(), d.hook);
    // A watch that fails to start is thrown away and the slot stays empty, so a later call tries
    // again with a fresh source.
    if (watch->install())
        d.watch = std::move(watch);
}

void releaseDesktopLockWatch() {
    std::unique_ptr<LockWatch> watch;
    {
        Desktop& d = desktop();
        std::lock_guard lock(d.mutex);
        watch = std::move(d.watch);
    }
}

bool desktopLockWatchInstalled() {
    Desktop& d = desktop();
    std::lock_guard lock(d.mutex);
    return d.watch != nullptr;
}

}  // namespace telvo::platform
