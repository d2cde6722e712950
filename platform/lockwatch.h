#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace telvo::platform {

using LockHook = void (*)();

// Where desktop lock changes come from: the screen saver service on the
// session bus, or a test's fake.
class LockSource {
  public:
    virtual ~LockSource() = default;
    // Begins reporting changes (any thread may call changed). False when the
    // service cannot be reached; the watch is then simply absent.
    virtual bool start(std::function<void(bool active)> changed) = 0;
    // No call of changed begins after stop returns.
    virtual void stop() = 0;
};

// Calls the hook each time the desktop turns locked (inactive to active);
// repeated "active" reports of one lock-up call it once.
class LockWatch {
  public:
    LockWatch(std::unique_ptr<LockSource> source, LockHook hook);
    ~LockWatch();
    LockWatch(const LockWatch&) = delete;
    LockWatch& operator=(const LockWatch&) = delete;

    bool install();
    void release();
    bool installed() const;

  private:
    struct Shared;
    std::unique_ptr<LockSource> m_source;
    std::shared_ptr<Shared> m_shared;
    bool m_installed = false;
};

// The process's one watch, for the tools library's seam:
//   ICQSetLockupWatch(&installDesktopLockWatch, &releaseDesktopLockWatch)
// The source comes from the factory set here (the screen saver source in the
// Qt layer, see screensaverwatch.h); without one, installing does nothing.
using LockSourceFactory = std::function<std::unique_ptr<LockSource>()>;
void setDesktopLockWatch(LockSourceFactory factory, LockHook hook);
void installDesktopLockWatch();
void releaseDesktopLockWatch();
bool desktopLockWatchInstalled();

}  // namespace telvo::platform
