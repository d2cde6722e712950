/*
 * Plays event sounds: a string starting with '%' is parsed as a tune and played on its own
 * detached thread, anything else goes to the wave entry held by the session. The threads share one
 * process-wide state with the note player and a count of running tunes, both guarded by its lock.
 * The C entry points at the end catch exceptions, so none reaches their callers.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <dlfcn.h>

#include "platform/beep.h"
#include "telvo/session.h"
#include "telvo/sound.h"

namespace telvo::sound {

namespace {

using ModeFlagEntry = int (*)(ICQSession*, int32_t);

// done is signalled when a tune ends; running counts the tunes of all sessions together.
struct TuneState {
    std::mutex lock;
    std::condition_variable done;
    int running = 0;
    NotePlayer player;
};

TuneState& tunes() {
    static TuneState state;
    return state;
}

// The modes table lives in the tools library, which links against this one;
// it is looked up in the process instead of linked.
bool soundAllowed(ICQSession* session) {
    // -1 allows sound without asking the modes table.
    int32_t modes = session->soundModes.load();
    if (modes == -1)
        return true;
    // Looked up once, on the first call that gets here; the result is kept even when null, and
    // null allows the sound.
    static ModeFlagEntry entry =
        reinterpret_cast<ModeFlagEntry>(::dlsym(RTLD_DEFAULT, "ICQQueryModeFlag"));
    return entry == nullptr || entry(session, modes) != 0;
}

void playNote(ICQSession* session, const Note& note) {
    NotePlayer player;
    {
        // The player is copied under the lock and called outside it, so a long note does not block
        // setNotePlayer, waitForTunes or another tune.
        std::lock_guard<std::mutex> lock(tunes().lock);
        player = tunes().player;
    }
    if (player) {
        player(session, note);
        return;
    }
    // Frequency 0 is a rest: the thread sleeps for the note's length.
    if (note.frequency > 0)
        ICQBeep(session, note.frequency, note.milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(note.milliseconds));
}

// Tunes take seconds; the caller may be the interface thread, so they play apart.
void startTune(ICQSession* session, std::vector<Note> notes) {
    {
        // Counted before the thread starts, so a waitForTunes right after this call already sees
        // the tune.
        std::lock_guard<std::mutex> lock(tunes().lock);
        ++tunes().running;
    }
    // The thread keeps the bare session pointer, so the session must outlive the tune.
    std::thread([session, notes = std::move(notes)] {
        for (const Note& note : notes) playNote(session, note);
        std::lock_guard<std::mutex> lock(tunes().lock);
        --tunes().running;
        tunes().done.notify_all();
    }).detach();
}

// Gives 0 when the range does not start with a digit. The cap is applied after each digit, so
// value cannot overflow however long the number is.
int leadingNumber(const std::string& text, size_t from, size_t to) {
    long value = 0;
    for (size_t at = from; at < to && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > 100000)
            value = 100000;  // an hour-long "note" is a typo, not a tune
    }
    return static_cast<int>(value);
}

}  // namespace

// Numbers pair up as frequency, duration: "440,200,880,300" gives {440,200} and {880,300}, while
// "440,200,880" drops the lone 880. A rest at the end needs its closing comma: "0,100," is kept,
// "0,100" is not.
std::vector<Note> parseTune(const std::string& tune) {
    std::vector<Note> notes;
    bool pending = false;
    int frequency = 0;
    size_t start = 0;
    for (size_t at = 0; at <= tune.size(); ++at) {
        bool end = at == tune.size();
        if (!end && tune[at] != ',')
            continue;
        int number = leadingNumber(tune, start, at);
        // Tells a written 0 from an empty or non-numeric field, which leadingNumber also returns
        // as 0.
        bool hasNumber = start < at && tune[start] >= '0' && tune[start] <= '9';
        start = at + 1;
        if (end) {
            // only a tone followed by its duration survives the missing comma
            if (pending && frequency != 0 && hasNumber)
                notes.push_back({frequency, number});
            break;
        }
        if (!pending) {
            frequency = number;
            pending = true;
        } else {
            notes.push_back({frequency, number});
            pending = false;
        }
    }
    return notes;
}

// Takes effect from the next note, even in a tune already playing; an empty player brings back the
// beep.
void setNotePlayer(NotePlayer player) {
    std::lock_guard<std::mutex> lock(tunes().lock);
    tunes().player = std::move(player);
}

// False when tunes are still running after the given time.
bool waitForTunes(int milliseconds) {
    std::unique_lock<std::mutex> lock(tunes().lock);
    return tunes().done.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                 [] { return tunes().running == 0; });
}

}  // namespace telvo::sound

extern "C" {

// The mode check comes first, so a silenced event reports SOUND_SILENCED even when its sound is
// empty. A tune only starts here; SOUND_PLAYED does not mean it has finished.
int TelvoSndSound(ICQSession* session, const char* sound, int eventFlag) {
    if (session == nullptr)
        return SOUND_EMPTY;
    try {
        if (eventFlag != 0 && !telvo::sound::soundAllowed(session))
            return SOUND_SILENCED;
        if (sound == nullptr || *sound == 0)
            return SOUND_EMPTY;
        if (*sound == '%') {
            std::vector<telvo::sound::Note> notes = telvo::sound::parseTune(sound + 1);
            if (!notes.empty())
                telvo::sound::startTune(session, std::move(notes));
            return SOUND_PLAYED;
        }
        auto wave = reinterpret_cast<TelvoSndWavEntry>(session->playWaveEntry.load());
        if (wave != nullptr)
            wave(session, sound);
    } catch (...) {
    }
    return SOUND_PLAYED;
}

TelvoParam ICQProcessSound(ICQSession* session, TelvoWindow window, uint32_t message,
                           TelvoParam first, TelvoParam second) {
    if (session == nullptr)
        return 0;
    auto entry = reinterpret_cast<ICQMMMsgEntry>(session->soundMessageEntry.load());
    if (entry == nullptr)
        return 0;
    try {
        return entry(session, window, message, first, second);
    } catch (...) {
        return 0;
    }
}

// The sound module, while loaded, puts its tone behind the platform's beep.
void ICQBeep(ICQSession*, int frequency, int milliseconds) {
    if (milliseconds <= 0)
        return;
    try {
        telvo::platform::beep(frequency, milliseconds);
    } catch (...) {
    }
}

}  // extern "C"
