/* Event sounds: wave files through the sound module (libtelvosnd.so, loaded by
   name), speaker tunes, and the multimedia notifications the main window hands
   back to the module. */
#pragma once

#include <stdint.h>

#include "telvo/types.h"

/* Notifications of the sound module to the session's main window. */
#define MM_MCINOTIFY 1280     /* first: notification code | user value << 16 */
#define MM_MCIPASSDEVICE 1281 /* second: 2 device gained, 1 lost */
#define MCI_NOTIFY_SUCCESSFUL 0
#define MCI_NOTIFY_ABORTED 2
#define MCI_NOTIFY_ERROR 4
#define MCI_GAINING_USE 2
#define MCI_LOSING_USE 1

/* TelvoSndSound results. */
#define SOUND_PLAYED 0
#define SOUND_EMPTY 2
#define SOUND_SILENCED 3

#ifdef __cplusplus
extern "C" {
#endif

/* ---- core exports ---- */

/* Plays a sound text: "" nothing (2); "%f,d,f,d..." a tune; else a wave file
   handed to the sound module. eventFlag set: silenced (3) when the current
   status has its "SoundModes" flag off. 0 when played or handed over (also
   without a sound module). Tunes play on a worker thread. */
int TelvoSndSound(ICQSession* session, const char* sound, int eventFlag);
/* Hands messages 1280/1281 of the main window to the sound module's ICQMMMsg;
   0 when no module is loaded. */
TelvoParam ICQProcessSound(ICQSession* session, TelvoWindow window, uint32_t message,
                           TelvoParam first, TelvoParam second);
/* One tone: through the sound module when it is loaded, else the terminal bell.
   Blocks for the duration. */
void ICQBeep(ICQSession* session, int frequency, int milliseconds);

/* ---- entry points of the sound module (looked up by name) ---- */

/* Starts playing a wave file when no sound is in progress; 0 always. */
int TelvoSndWav(ICQSession* session, const char* file);
/* Handles 1280/1281 for the session (0); any other message answers 0 too. */
TelvoParam ICQMMMsg(ICQSession* session, TelvoWindow window, uint32_t message, TelvoParam first,
                    TelvoParam second);
/* A sine tone on the session's device, synchronous; 0 when it played. */
int TelvoSndTone(ICQSession* session, int frequency, int milliseconds);
void TelvoSndInitialize(void);
void TelvoSndTerminate(void);
void ICQKeySound(void);

typedef int (*TelvoSndWavEntry)(ICQSession* session, const char* file);
typedef TelvoParam (*ICQMMMsgEntry)(ICQSession* session, TelvoWindow window, uint32_t message,
                                    TelvoParam first, TelvoParam second);
typedef int (*TelvoSndToneEntry)(ICQSession* session, int frequency, int milliseconds);

#ifdef __cplusplus
}

/* ---- core-internal ---- */

#include <functional>
#include <string>
#include <vector>

namespace telvo::sound {

// One step of a tune: a tone (frequency above 0) or a pause (frequency 0).
struct Note {
    int frequency = 0;
    int milliseconds = 0;
    bool operator==(const Note&) const = default;
};
// The notes of a tune text (without its leading "%").
std::vector<Note> parseTune(const std::string& tune);

// Where tune notes go; tests replace it. Unset: ICQBeep and sleeps.
using NotePlayer = std::function<void(ICQSession*, const Note&)>;
void setNotePlayer(NotePlayer player);
// Waits (bounded) until tunes started by TelvoSndSound have ended; for stop and tests.
bool waitForTunes(int milliseconds);

}  // namespace telvo::sound

#endif /* __cplusplus */
