/* History and log files: per-user text logs, binary history files, the
   message copies in the system log. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "telvo/types.h"

/* Record directions. */
#define HISTORY_RECEIVED 0
#define HISTORY_SENT_SERVER 1
#define HISTORY_SENT_DIRECT 2
/* The type of the record that follows a message sent through the server
   which the server never took: direction HISTORY_SENT_SERVER, the message's
   text again (its own type is not kept). Readers that do not know the type
   show it as one more record; the file format is unchanged. */
#define HISTORY_NOT_DELIVERED 0xFE10

/* First field of every history record. */
#define HISTORY_MARKER 0x07FF

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when "USELOG" is set (every user gets a text log), else 0. */
int ICQQueryLogMode(ICQSession* session);

/* Checksum of a history record's text: the remainder of the text polynomial
   modulo x^16 + x^12 + x^5 + 1 (no appended zero bits). "abc" gives 0x1EE4. */
uint16_t ICQHistoryChecksum(const void* text, size_t length);

#ifdef __cplusplus
}

/* ---- core-internal operations and the file format ---- */

#include <optional>
#include <string>
#include <vector>

#include "telvo/clock.h"

namespace telvo::history {

// One history record as it is stored.
struct HistoryRecord {
    uint8_t direction = HISTORY_RECEIVED;
    uint16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint16_t type = 0;
    std::string text;  // without a terminating zero; 0xFE separators kept
    // Not in the file (its format stays): a received text's bytes as they
    // arrived and the code page they were read as, for the index.
    std::string original;
    uint32_t codepage = 0;
};

constexpr size_t kHeaderSize = 4;                          // the 32-bit zero at the start of a file
constexpr size_t kRecordOverhead = 2 + 1 + 7 + 2 + 2 + 2;  // fields around the text
constexpr size_t kMaxText = 0xFFFF;

// The whole record as one buffer (one write call); text longer than kMaxText is cut.
std::vector<uint8_t> encodeRecord(const HistoryRecord& record);

// Reads a history file's records in order. Bytes that do not form a whole
// record with the marker are a damaged region; reading goes on at the next
// record whose checksum verifies, so records appended after damage are found.
struct DamagedRegion {
    size_t offset = 0;
    size_t length = 0;
};
struct ReadResult {
    std::vector<HistoryRecord> records;
    std::vector<size_t> recordOffsets;
    std::vector<size_t> badChecksumOffsets;  // records whose stored checksum does not match
    std::vector<DamagedRegion> damaged;
    bool headerOk = false;     // the file starts with four zero bytes
    bool damagedTail = false;  // the last damaged region runs to the end of the file
};
ReadResult readHistory(const std::vector<uint8_t>& bytes);

// File names below the data path's "Logs/": the nick with \ / | * ? : removed
// plus ".log", and the UIN as "%08u.ICQ".
std::string userLogName(const std::string& nick);
std::string historyFileName(uint32_t uin);
// The folder: profile "DataPath" of "MAIN" (default the program folder) + "Logs/".
std::string logFolder(ICQSession* session);

// Records a message: the user log, the history file and the system-log copy,
// as the user's flags and the session's "USELOG", "HISTORY" and "LOGMSG" say.
// user may be null (only the system-log copy then). date null: the current time.
// The mark that a sent message was not delivered (a HISTORY_NOT_DELIVERED
// record after it, the current time), as the flags that record messages say.
void recordNotDelivered(ICQSession* session, ICQUser* user, const char* text);
void recordMessage(ICQSession* session, ICQUser* user, const DateTime* date, uint16_t type,
                   const char* text, int direction);
// The same for a received message, whose bytes as they arrived go to the index.
void recordReceived(ICQSession* session, ICQUser* user, const DateTime* date,
                    const ICQMessage* message);

// Told of every message recorded for a contact, kept in its history or not:
// offset is where the record starts in the history file, kNotKept when the
// contact's history is off. Called on the recording thread, no lock held.
constexpr uint64_t kNotKept = UINT64_MAX;
using RecordedListener = void (*)(ICQSession* session, uint32_t uin, uint64_t offset,
                                  const HistoryRecord& record);
void setRecordedListener(RecordedListener listener);

// Closes the user's log stream and history file (user offline, idle peer, stop).
void closeUserFiles(ICQUser* user);
// Closes every user's files of the session (ICQStop).
void closeAllUserFiles(ICQSession* session);

// The process-wide history lock; held while a record is written or a file closed.
void lockHistory();
void unlockHistory();

// ---- the search index over the history files (data path + "Index/history.db")

struct HistoryIndexState {
    enum class Kind { Off, Starting, Building, Ready, Unwritable };
    Kind kind = Kind::Off;
    uint64_t doneBytes = 0;  // of a build or catch-up
    uint64_t totalBytes = 0;
    std::string error;  // why it cannot be written
};

std::string historyIndexPath(ICQSession* session);
// Started once the contacts are loaded; stopped at ICQStop.
void startHistoryIndex(ICQSession* session);
void stopHistoryIndex(ICQSession* session);
HistoryIndexState historyIndexState(ICQSession* session);
// Drops the index and builds it again from the files.
void rebuildHistoryIndex(ICQSession* session);
// True once every record handed to the index is in it (bounded wait).
bool waitForHistoryIndex(ICQSession* session, int timeoutMs);

// Removes a contact's history file and its entries in the index.
bool deleteHistory(ICQSession* session, uint32_t uin);
// Removes one record (at its file offset) from a contact's history file; the
// file is written anew without it and indexed again.
bool deleteHistoryRecord(ICQSession* session, uint32_t uin, uint64_t offset);

}  // namespace telvo::history

#endif /* __cplusplus */
