/*
 * Plays one wave file at a time through libsndfile and ALSA, doing the slow work on a worker
 * thread and reporting by messages posted to the session's main window. After begin() has claimed
 * the idle state, open() checks the file and its worker opens the device. The messages that worker
 * posts lead the module's message handler to play(), whose worker feeds the device, and then to
 * close(), which releases device and file and posts the last notification. The stop flag ends
 * playback early, and m_lock guards the open handles.
 */
#include "sound/waveplayer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/notify/profileaccess.h"
#include "platform/windowregistry.h"
#include "telvo/core.h"
#include "telvo/sound.h"

namespace telvo::snd {

namespace {

// Buffering asked of ALSA in microseconds, 200 ms.
constexpr unsigned kLatencyUs = 200000;
// Frames read per round. The stop flag is tested between rounds, and at 44100 Hz one round is
// about 23 ms of sound.
constexpr sf_count_t kChunkFrames = 1024;

// Packs the command's state into the high 16 bits and the result into the low 16, as ICQMMMsg
// unpacks them: state 2 with code 1 gives 0x00020001.
TelvoParam notifyParam(int code, int user) {
    return static_cast<TelvoParam>((static_cast<uint32_t>(user) << 16) |
                                   static_cast<uint32_t>(code));
}

// The bytes the "data" chunk declares beyond the end of the file (0 when whole
// or not a RIFF file); libsndfile quietly plays what is there.
uint64_t missingBytes(const std::string& file) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr)
        return 0;
    uint8_t head[12];
    uint64_t missing = 0;
    if (std::fread(head, 1, sizeof head, in) == sizeof head && std::memcmp(head, "RIFF", 4) == 0) {
        std::fseek(in, 0, SEEK_END);
        uint64_t size = static_cast<uint64_t>(std::ftell(in));
        uint64_t at = sizeof head;
        // A chunk is visited only if its 8-byte header fits in the file, and the count bounds the
        // walk through a file of many tiny chunks.
        for (int chunk = 0; chunk < 64 && at + 8 <= size; ++chunk) {
            uint8_t header[8];
            std::fseek(in, static_cast<long>(at), SEEK_SET);
            if (std::fread(header, 1, sizeof header, in) != sizeof header)
                break;
            // The length is little-endian. The top byte is widened first, because shifting a value
            // of 0x80 or more by 24 as an int would reach the sign bit.
            uint64_t length = header[4] | (header[5] << 8) | (header[6] << 16) |
                              (static_cast<uint64_t>(header[7]) << 24);
            if (std::memcmp(header, "data", 4) == 0) {
                uint64_t end = at + 8 + length;
                // With the chunk at 36, a length of 2000 and a file of 1000 bytes, end is 2044 and
                // 1044 bytes are missing.
                missing = end > size ? end - size : 0;
                break;
            }
            // RIFF pads odd chunks to an even size: a length of 5 advances 14 bytes.
            at += 8 + length + (length & 1);
        }
    }
    std::fclose(in);
    return missing;
}

}  // namespace

WavePlayer& player() {
    static WavePlayer instance;
    return instance;
}

std::string deviceName(ICQSession* session) {
    return notify::sessionText(session, "snd:Device", "default");
}

namespace {

constexpr size_t kMaxAlsaDetail = 400;

// What ALSA reports while this thread opens a device, instead of its lines
// on the terminal; the open's failure carries it into one system-log line.
thread_local std::string t_alsaDetail;

// Formats one ALSA report, cut at 255 characters, and joins it to earlier ones with "; ".
void collectAlsaError(const char*, int, const char* function, int error, const char* format, ...) {
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::string line = function != nullptr && *function != 0 ? std::string(function) + ": " : "";
    line += text;
    if (error != 0)
        line += std::string(" (") + snd_strerror(error) + ")";
    if (!t_alsaDetail.empty())
        line = "; " + line;
    // A report that would pass the cap is dropped whole, while a shorter one after it may still
    // fit.
    if (t_alsaDetail.size() + line.size() <= kMaxAlsaDetail)
        t_alsaDetail += line;
}

}  // namespace

void installAlsaErrorHandler() {
    snd_lib_error_set_handler(&collectAlsaError);
}

void removeAlsaErrorHandler() {
    snd_lib_error_set_handler(nullptr);
}

// The caller owns the returned handle and must close it. reason has to point to a string, which is
// written on failure only.
snd_pcm_t* openDevice(const std::string& device, int channels, int rate, std::string* reason) {
    snd_pcm_t* pcm = nullptr;
    t_alsaDetail.clear();
    int error = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    // Parameters are set only on an opened device. If that fails, pcm is not null and is closed
    // below.
    if (error == 0)
        error = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                                   static_cast<unsigned>(channels), static_cast<unsigned>(rate), 1,
                                   kLatencyUs);
    if (error != 0) {
        *reason = snd_strerror(error);
        if (!t_alsaDetail.empty())
            *reason += " (" + t_alsaDetail + ")";
        t_alsaDetail.clear();
        if (pcm != nullptr)
            snd_pcm_close(pcm);
        return nullptr;
    }
    return pcm;
}

void notify(TelvoWindow window, uint32_t message, TelvoParam first, TelvoParam second) {
    platform::postMessage(window, message, first, second);
}

// The worker uses the members, and destroying a joinable std::thread ends the process, so it is
// stopped and joined before the handles go.
WavePlayer::~WavePlayer() {
    m_stop.store(true);
    if (m_worker.joinable())
        m_worker.join();
    release();
}

// The exchange succeeds for one caller only. The local variable is needed because a failed
// exchange overwrites it with the current state.
bool WavePlayer::begin() {
    uint16_t idle = kIdle;
    return m_state.compare_exchange_strong(idle, kOpening);
}

// Nulling the pointers makes a second call harmless. playLoop holds the same lock while it plays,
// so the call waits until the loop has ended.
void WavePlayer::release() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_pcm != nullptr)
        snd_pcm_close(m_pcm);
    if (m_file != nullptr)
        sf_close(m_file);
    m_pcm = nullptr;
    m_file = nullptr;
}

// Expects the state claimed by begin(). True means that the device is being opened; whether that
// worked arrives as a notification.
bool WavePlayer::open(ICQSession* session, const std::string& file) {
    TelvoWindow window = session->mainWindow.load();
    // Zeroed because libsndfile wants the format field to be 0 when opening for reading.
    SF_INFO info{};
    SNDFILE* wave = sf_open(file.c_str(), SFM_READ, &info);
    if (wave == nullptr) {
        ICQWriteSysLog(session, "Sound %s not played: %s", file.c_str(), sf_strerror(nullptr));
        m_state.store(kIdle);
        return false;
    }
    // libsndfile also opens other containers, such as FLAC, which are refused here.
    if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV || info.channels < 1 ||
        info.samplerate < 1) {
        ICQWriteSysLog(session, "Sound %s not played: not a wave file", file.c_str());
        sf_close(wave);
        m_state.store(kIdle);
        return false;
    }
    if (uint64_t missing = missingBytes(file))
        ICQWriteSysLog(session, "Sound %s is truncated: %llu bytes missing", file.c_str(),
                       static_cast<unsigned long long>(missing));
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_file = wave;
        m_info = info;
        m_name = file;
    }
    // Assigning to a std::thread that is still joinable would end the process, even if its
    // function has returned.
    if (m_worker.joinable())
        m_worker.join();
    // a sound server can take a while to hand out its device: not on the caller's thread
    std::string device = deviceName(session);
    // Everything is captured by value because open() returns before the worker is done. The
    // session is a bare pointer and must outlive it.
    m_worker = std::thread([this, session, window, device, info] {
        std::string reason;
        snd_pcm_t* pcm = openDevice(device, info.channels, info.samplerate, &reason);
        if (pcm == nullptr) {
            ICQWriteSysLog(session, "Sound device %s: %s", device.c_str(), reason.c_str());
            // The wave stays open here; the handler answers the error with close(), which releases
            // it.
            notify(window, MM_MCINOTIFY, notifyParam(MCI_NOTIFY_ERROR, kOpening), 0);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_pcm = pcm;
        }
        // opened, then handed over at once: nobody else shares it here
        notify(window, MM_MCINOTIFY, notifyParam(MCI_NOTIFY_SUCCESSFUL, kOpening), 0);
        notify(window, MM_MCIPASSDEVICE, 0, MCI_GAINING_USE);
    });
    return true;
}

bool WavePlayer::play(ICQSession* session) {
    if (m_worker.joinable())
        m_worker.join();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_pcm == nullptr || m_file == nullptr) {
            m_state.store(kIdle);
            return false;
        }
    }
    m_state.store(kPlaying);
    // close() leaves the flag raised, so without this reset the next sound would be aborted at
    // once.
    m_stop.store(false);
    m_worker = std::thread(&WavePlayer::playLoop, this, session, session->mainWindow.load());
    return true;
}

// Holds m_lock until playback is over, so the handles cannot be closed under it.
void WavePlayer::playLoop(ICQSession* session, TelvoWindow window) {
    std::vector<short> samples;
    sf_count_t played = 0;
    int code = MCI_NOTIFY_SUCCESSFUL;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        samples.resize(static_cast<size_t>(kChunkFrames * m_info.channels));
        while (!m_stop.load()) {
            sf_count_t frames = sf_readf_short(m_file, samples.data(), kChunkFrames);
            if (frames <= 0)
                break;
            const short* at = samples.data();
            sf_count_t left = frames;
            // ALSA may take fewer frames than offered. In stereo, 600 of 1024 leaves 424 frames
            // and moves the pointer on by 1200 samples.
            while (left > 0 && !m_stop.load()) {
                snd_pcm_sframes_t written =
                    snd_pcm_writei(m_pcm, at, static_cast<snd_pcm_uframes_t>(left));
                // A successful recovery gives 0, which leaves the position unchanged, so the same
                // frames are offered again.
                if (written < 0)
                    written = snd_pcm_recover(m_pcm, static_cast<int>(written), 1);
                if (written < 0) {
                    code = MCI_NOTIFY_ERROR;
                    break;
                }
                left -= written;
                at += written * m_info.channels;
            }
            if (code != MCI_NOTIFY_SUCCESSFUL)
                break;
            played += frames;
        }
        // A stop outranks an error and discards what is queued; a normal end waits for it to
        // sound.
        if (m_stop.load()) {
            code = MCI_NOTIFY_ABORTED;
            snd_pcm_drop(m_pcm);
        } else if (code == MCI_NOTIFY_SUCCESSFUL) {
            snd_pcm_drain(m_pcm);
            if (played < m_info.frames) {
                ICQWriteSysLog(session, "Sound %s is truncated (%lld of %lld frames)",
                               m_name.c_str(), static_cast<long long>(played),
                               static_cast<long long>(m_info.frames));
                code = MCI_NOTIFY_ERROR;
            }
        }
    }
    notify(window, MM_MCINOTIFY, notifyParam(code, kPlaying), 0);
}

// The flag must be raised before the join, or the join would last until the sound ended. It must
// not run on the worker, which would then join itself. The state stays kClosing until the
// notification is handled.
bool WavePlayer::close(ICQSession* session) {
    m_stop.store(true);
    if (m_worker.joinable())
        m_worker.join();
    release();
    m_state.store(kClosing);
    notify(session->mainWindow.load(), MM_MCINOTIFY, notifyParam(MCI_NOTIFY_SUCCESSFUL, kClosing),
           0);
    return true;
}

}  // namespace telvo::snd
