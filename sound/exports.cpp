// Entry points of libtelvosnd.so, looked up by name by the core.
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/beep.h"
#include "sound/waveplayer.h"
#include "telvo/core.h"
#include "telvo/sound.h"

using telvo::snd::player;

namespace {

// Samples per second of the mono tone. The device is opened at this rate and both the length and
// the pitch of the tone are computed from it, so these uses must stay in step.
constexpr int kToneRate = 22050;
// Peak of the sine wave, about 9830, so the cast to short in playTone cannot overflow.
constexpr double kToneLevel = 0.3 * 32767;

void sendClose(ICQSession* session) {
    player().close(session);
}

// The platform's beep plays through this module while it is loaded, on the
// device the last session asked for.
std::mutex g_deviceLock;
std::string g_device = "default";

// The setting is read before the lock is taken, so the lock covers just the assignment that
// beepHook may race with.
void rememberDevice(ICQSession* session) {
    std::string device = telvo::snd::deviceName(session);
    std::lock_guard<std::mutex> lock(g_deviceLock);
    g_device = device;
}

// Blocks the calling thread until the tone has sounded. It opens a device handle of its own and
// leaves the wave player's state alone.
bool playTone(const std::string& device, int frequency, int milliseconds) {
    std::string reason;
    snd_pcm_t* pcm = telvo::snd::openDevice(device, 1, kToneRate, &reason);
    if (pcm == nullptr)
        return false;
    // The cast makes the product size_t before the division: 100 ms gives 2205 samples. A negative
    // duration would wrap to a huge size, so both callers reject it first.
    std::vector<short> samples(static_cast<size_t>(kToneRate) * milliseconds / 1000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<short>(
            kToneLevel * std::sin(2 * M_PI * frequency * static_cast<double>(i) / kToneRate));
    snd_pcm_sframes_t written = snd_pcm_writei(pcm, samples.data(), samples.size());
    if (written < 0)
        written = snd_pcm_recover(pcm, static_cast<int>(written), 1);
    // Waits for the queued samples to play, since closing at once would cut the tone off.
    if (written >= 0)
        snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
    return written >= 0;
}

// Works on a copy of the device name, so the lock is free again before the tone blocks the thread.
void beepHook(int frequency, int milliseconds) {
    std::string device;
    {
        std::lock_guard<std::mutex> lock(g_deviceLock);
        device = g_device;
    }
    if (frequency <= 0 || milliseconds <= 0)
        return;
    // When the tone cannot be played, the caller still waits about as long as the tone would have
    // lasted.
    if (!playTone(device, frequency, milliseconds))
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Runs when the library is loaded; removeBeep undoes both steps when it is unloaded.
__attribute__((constructor)) void installBeep() {
    telvo::snd::installAlsaErrorHandler();
    telvo::platform::setBeepHook(&beepHook);
}

__attribute__((destructor)) void removeBeep() {
    // A hook that someone else has set in the meantime stays in place.
    if (telvo::platform::beepHook() == &beepHook)
        telvo::platform::setBeepHook(nullptr);
    telvo::snd::removeAlsaErrorHandler();
}

}  // namespace

extern "C" {

// Returns 0 on every path, so the caller cannot tell a started sound from a refused one.
__attribute__((visibility("default"))) int TelvoSndWav(ICQSession* session, const char* file) {
    try {
        if (session == nullptr || file == nullptr || *file == 0)
            return 0;
        if (session->mainWindow.load() == 0)
            return 0;
        // the path limit of the system, not of a fixed command buffer
        if (std::strlen(file) >= PATH_MAX)
            return 0;
        // Done before the busy test, so even a dropped sound changes the device used for beeps.
        rememberDevice(session);
        if (!player().begin())
            return 0;  // a sound is in progress: dropped, not queued
        player().open(session, file);
    } catch (...) {
        // Without this an exception during the open would leave the state at kOpening, and begin()
        // would refuse every later sound.
        player().setState(telvo::snd::kIdle);
    }
    return 0;
}

// Moves the player from one step to the next. A sound that plays through passes kOpening, 0x8001,
// kPlaying, 0x8002, kClosing, 0x8008 and then kIdle.
__attribute__((visibility("default"))) TelvoParam ICQMMMsg(ICQSession* session, TelvoWindow,
                                                           uint32_t message, TelvoParam first,
                                                           TelvoParam second) {
    if (session == nullptr)
        return 0;
    try {
        if (message == MM_MCINOTIFY) {
            int code = static_cast<int>(first & 0xFFFF);
            uint16_t user = static_cast<uint16_t>((first >> 16) & 0xFFFF);
            // A failed or aborted step also goes through close(), whose own success notification
            // brings the state back to idle.
            if (code != MCI_NOTIFY_SUCCESSFUL) {
                sendClose(session);
                return 0;
            }
            player().setState(static_cast<uint16_t>(user | telvo::snd::kNotified));
            if (user == telvo::snd::kPlaying)
                sendClose(session);
            else if (user == telvo::snd::kClosing)
                player().setState(telvo::snd::kIdle);
            return 0;
        }
        if (message == MM_MCIPASSDEVICE) {
            // Playback starts here and not at the open notification, which merely marks the state.
            if (second == MCI_GAINING_USE)
                player().play(session);
            else
                sendClose(session);
            return 0;
        }
    } catch (...) {
    }
    return 0;
}

// Returns 0 once the tone has been played and -1 for bad arguments or a device failure.
__attribute__((visibility("default"))) int TelvoSndTone(ICQSession* session, int frequency,
                                                        int milliseconds) {
    if (session == nullptr || frequency <= 0 || milliseconds <= 0)
        return -1;
    try {
        rememberDevice(session);
        return playTone(telvo::snd::deviceName(session), frequency, milliseconds) ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

__attribute__((visibility("default"))) void TelvoSndInitialize(void) {}
__attribute__((visibility("default"))) void TelvoSndTerminate(void) {}
__attribute__((visibility("default"))) void ICQKeySound(void) {}

}  // extern "C"
