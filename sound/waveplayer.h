// The sound module's player: one wave at a time, opened, played and closed in
// the order of the multimedia notifications that drive it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include <alsa/asoundlib.h>
#include <sndfile.h>

#include "telvo/session.h"

namespace telvo::snd {

// Play states; one word for the whole module, all sessions share it.
enum : uint16_t {
    kIdle = 0,
    kOpening = 1,
    kPlaying = 2,
    kClosing = 8,
    kNotified = 0x8000,
};

class WavePlayer {
  public:
    ~WavePlayer();

    // The busy test and the start of the open are one step: at most one sound starts.
    bool begin();
    uint16_t state() const { return m_state.load(); }
    void setState(uint16_t state) { m_state.store(state); }

    // Each command answers at once; its notification arrives later as a
    // message to the session's main window. False when refused (state idle).
    bool open(ICQSession* session, const std::string& file);
    bool play(ICQSession* session);
    bool close(ICQSession* session);

  private:
    void playLoop(ICQSession* session, TelvoWindow window);
    void release();

    std::atomic<uint16_t> m_state{kIdle};
    std::mutex m_lock;  // the open device and file
    SNDFILE* m_file = nullptr;
    SF_INFO m_info{};
    snd_pcm_t* m_pcm = nullptr;
    std::string m_name;
    std::thread m_worker;
    std::atomic<bool> m_stop{false};
};

WavePlayer& player();

// The ALSA device of the session: "snd:Device", default "default".
std::string deviceName(ICQSession* session);
// ALSA's own error lines go to the reason of a failed open, never to stderr;
// the module installs the handler while it is loaded.
void installAlsaErrorHandler();
void removeAlsaErrorHandler();
// Opens the device for interleaved 16-bit samples; null and a reason on failure.
snd_pcm_t* openDevice(const std::string& device, int channels, int rate, std::string* reason);
void notify(TelvoWindow window, uint32_t message, TelvoParam first, TelvoParam second);

}  // namespace telvo::snd
