// Automatic away when the desktop is locked. The lock watch (the desktop's
// screen saver service) calls ICQLockupHook on its own thread; each session's
// timer thread applies it with ICQVerifyEvent, so a lock-up switches every
// session at most once.
#include <atomic>

#include "telvo/kit.h"
#include "telvo/session.h"
#include "tools/autoidle.h"
#include "tools/coreentries.h"
#include "tools/kitinternal.h"

using namespace telvo::kit;

namespace {

// A non-null session marks the slot as taken. armed turns false when a lock-up waits to be
// applied.
struct Slot {
    std::atomic<ICQSession*> session{nullptr};
    std::atomic<bool> armed{false};
    std::atomic<TelvoWindow> mainWindow{0};
    // only the session's timer thread touches these
    IdleState idle;
    // The value of g_idleReports this slot last acted on.
    uint32_t idleSeen = 0;
};

Slot g_slots[ICQ_AUTOAWAY_SLOTS];
// True from the first added session until the last one is removed; swapping it with exchange lets
// one caller alone run install or release.
std::atomic<bool> g_watching{false};
std::atomic<ICQLockupWatch> g_install{nullptr};
std::atomic<ICQLockupWatch> g_release{nullptr};
std::atomic<uint32_t> g_idleSeconds{0};
// Counted apart from the seconds, so a report with an unchanged idle time still counts as new.
std::atomic<uint32_t> g_idleReports{0};

// A setting of 10 gives 600 seconds; zero or a negative value gives 0, which idleStep takes as
// never.
uint32_t minutes(ICQSession* session, const char* key, int32_t fallback) {
    int32_t value = ICQLoadLong(session, key, fallback);
    return value > 0 ? static_cast<uint32_t>(value) * 60 : 0;
}

// A new idle report since the slot last looked: the switch it calls for.
std::optional<int32_t> idleSwitch(Slot& slot, ICQSession* session) {
    // The count is read before the seconds, the reverse of the order in ICQIdleHook, so a new
    // count never comes with older seconds. Several reports between two calls merge into one with
    // the latest time.
    uint32_t reports = g_idleReports.load();
    if (reports == slot.idleSeen)
        return std::nullopt;
    slot.idleSeen = reports;
    IdleSettings settings;
    settings.awaySeconds = minutes(session, "AAwayIdle", kDefaultAwayIdleMinutes);
    settings.naSeconds = minutes(session, "ANAIdle", kDefaultNaIdleMinutes);
    settings.awayMode = ICQLoadLong(session, "AAwayMode", 1);
    int32_t mode = session->mode.load();
    bool enabled = mode != -1 && ICQQueryModeFlag(session, session->autoAwayModes.load());
    // Only the low 16 bits are compared with the modes idleStep sets. -1 is passed on unmasked,
    // because masking would make it 65535 and hide the offline case.
    return idleStep(slot.idle, g_idleSeconds.load(), mode == -1 ? -1 : (mode & 0xFFFF), enabled,
                    settings);
}

bool anySlotUsed() {
    for (const Slot& slot : g_slots) {
        if (slot.session.load())
            return true;
    }
    return false;
}

}  // namespace

extern "C" {

// Only stores the pair; install is called when the first session is added, so this has to run
// before that.
void ICQSetLockupWatch(ICQLockupWatch install, ICQLockupWatch release) {
    g_install.store(install);
    g_release.store(release);
}

void ICQIdleHook(uint32_t idleSeconds) {
    g_idleSeconds.store(idleSeconds);
    g_idleReports.fetch_add(1);
}

// Runs on the watch's thread and therefore only clears armed. Further lock-ups before the next
// ICQVerifyEvent change nothing more.
void ICQLockupHook(void) {
    for (Slot& slot : g_slots) {
        if (slot.mainWindow.load() && slot.armed.load())
            slot.armed.store(false);
    }
}

int ICQAddAutoAway(ICQSession* session) {
    return guarded<int>(0, [&] {
        if (!session)
            return 0;
        for (Slot& slot : g_slots) {
            // Set anew for each slot, because a failed exchange writes the slot's present owner
            // into it.
            ICQSession* expected = nullptr;
            if (!slot.session.compare_exchange_strong(expected, session))
                continue;
            // Copied once: a session added while its main window is still 0 is passed over by
            // ICQLockupHook.
            slot.mainWindow.store(session->mainWindow.load());
            slot.armed.store(true);
            slot.idle = {};
            // Idle reports from before the session was added are not applied to it.
            slot.idleSeen = g_idleReports.load();
            if (!g_watching.exchange(true)) {
                if (ICQLockupWatch install = g_install.load())
                    install();
            }
            return 1;
        }
        if (WriteSysLogEntry log = coreWriteSysLog())
            log(session, "%s", "Failure adding auto-away table");
        return 0;
    });
}

int ICQRemoveAutoAway(ICQSession* session) {
    return guarded<int>(0, [&] {
        if (!session)
            return 0;
        for (Slot& slot : g_slots) {
            if (slot.session.load() != session)
                continue;
            // The session pointer is cleared last, so no other session can claim the slot while
            // its fields are being reset.
            slot.armed.store(false);
            slot.mainWindow.store(0);
            slot.session.store(nullptr);
        }
        if (!anySlotUsed() && g_watching.exchange(false)) {
            if (ICQLockupWatch release = g_release.load())
                release();
        }
        return 1;
    });
}

int ICQVerifyEvent(ICQSession* session) {
    return guarded<int>(0, [&] {
        if (!session)
            return 0;
        for (Slot& slot : g_slots) {
            if (slot.session.load() != session)
                continue;
            SetModeEntry setMode = coreSetMode();
            // Re-arms and learns of a pending lock-up in one step. The lock-up is used up even
            // when the current mode is not enabled for switching, so it does not take effect
            // later.
            bool wasArmed = slot.armed.exchange(true);
            if (!wasArmed) {
                if (!ICQQueryModeFlag(session, session->autoAwayModes.load()) || !setMode)
                    return 0;
                setMode(session, ICQLoadLong(session, "AAwayMode", 1));
                // Returning here leaves a new idle report unread; the next call picks it up.
                return 1;
            }
            std::optional<int32_t> idle = idleSwitch(slot, session);
            if (!idle || !setMode)
                return 0;
            setMode(session, *idle);
            return 1;
        }
        return 0;
    });
}

}  // extern "C"
