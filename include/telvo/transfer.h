/* File transfers: the transfer record, the request export and the messages the
   transfer windows receive. */
#pragma once

#include <stdint.h>

#include "telvo/types.h"

/* Directions. */
#define FILE_SENDING 1
#define FILE_RECEIVING 2

/* States; running states have bit 7 set. A change raises file event
   (state & 0x7F) + 1 and posts UM_FILESTATE. */
#define FILE_RUNNING_BIT 0x80
#define FILE_ENDED 5
#define FILE_ASK_SKIP 11
#define FILE_ASK_ABORT 13
#define FILE_REQUESTED 128
#define FILE_CONNECTING 129
#define FILE_HANDSHAKE 130
#define FILE_SENDING_DATA 131
#define FILE_RECEIVING_DATA 132
#define FILE_CANCEL 133
#define FILE_CANCELLED 134
#define FILE_TIMEDOUT 135
#define FILE_RECEIVED 136
#define FILE_SENT 137
#define FILE_FAILED 138
#define FILE_SKIPPED 139
#define FILE_WAITING 140
#define FILE_TERMINATED 141
#define FILE_NOFILES 142
#define FILE_ASKING 143

/* Decisions for an existing file; bit 7 keeps it for the rest of the transfer. */
#define FILE_DECIDE_NONE 0
#define FILE_DECIDE_RESUME 1
#define FILE_DECIDE_SKIP 2
#define FILE_DECIDE_REPLACE 3
#define FILE_DECIDE_ALL 0x80

/* Messages to the transfer window (mp1, mp2). */
#define UM_FILEENDED 4106  /* 0, 0: the transfer ended, detach */
#define UM_FILESTATE 4107  /* session, state */
#define UM_FILENAME 4108   /* name (owned copy), ICQTransfer*: clear nameTaken */
#define UM_FILESPEED 4109  /* 0, 0: show the speed */
#define UM_FILEEXISTS 4110 /* ICQTransfer*, 0: ask resume / replace / skip */
/* UM_FILETICK (5361): idle seconds, record. UM_FILEREQUEST (5363): error, 1. */

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ICQTransfer ICQTransfer;

/* Offers the files matching fileSpec (wildcards in the last component) to
   the contact. 1 when the request was sent; 0 without a peer connection or on a
   failed send; 0 after posting 5363 (error, 1) to window when nothing matches. */
int ICQRequestFile(ICQSession* session, TelvoWindow window, uint32_t uin, const char* description,
                   const char* fileSpec);

/* The transfer windows' library names the function that opens the window of a
   new transfer (on its interface thread; it returns the window or 0). */
typedef TelvoWindow (*ICQTransferWindowOpener)(ICQSession* session, ICQTransfer* transfer);
void ICQSetTransferWindowOpener(ICQTransferWindowOpener opener);

/* Changes the speed (0 pause to 100 full) from the transfer window and tells the
   peer (packet 5); 1 when sent. */
int ICQSetFileSpeed(ICQTransfer* transfer, int speed);

#ifdef __cplusplus
}

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// One transfer, in the session's transfer list. The window writes only window,
// state (11, 13, 141), decision and speed; the rest belongs to the transfer
// thread and the per-second tick.
struct ICQTransfer {
    ICQSession* session = nullptr;
    uint8_t direction = FILE_SENDING;
    std::atomic<uint8_t> state{FILE_REQUESTED};
    uint32_t sequence = 0;
    std::atomic<uint32_t> fileNumber{0};
    std::atomic<uint32_t> idleSeconds{0};
    std::atomic<int32_t> socket{-1};
    std::atomic<uint8_t> decision{FILE_DECIDE_NONE};
    uint32_t uin = 0;
    std::atomic<uint32_t> filesAnswered{0};
    std::atomic<uint64_t> filePosition{0};
    std::atomic<uint64_t> fileSize{0};
    std::atomic<uint32_t> speed{100};
    std::atomic<uint64_t> bytesCounted{0};
    std::atomic<uint32_t> activeSeconds{0};
    std::atomic<uint32_t> fileCount{0};
    std::atomic<uint64_t> bytesDone{0};
    std::atomic<uint64_t> bytesTotal{0};
    std::atomic<void*> windowData{nullptr};
    std::atomic<int32_t> thread{-1};  // token: -1 none, above 0 running
    std::atomic<TelvoWindow> window{0};
    std::atomic<TelvoWindow> askWindow{0};
    std::string text;  // sending: the file spec; receiving: the file name

    // Beyond the classic record.
    std::atomic<bool> nameTaken{true};  // set by the window once it took UM_FILENAME
    std::string currentName;            // name of the current file (no folder)
    std::mutex sendMutex;               // one whole frame at a time
};

namespace telvo::transfer {

// Per-second tick of every transfer (timer thread).
void secondTick(ICQSession* session);
// Cancels every transfer (session stop) and, once their threads ended, removes them.
void cancelAll(ICQSession* session);
void removeAll(ICQSession* session);
// Number of file threads still running.
int threadsAlive(ICQSession* session);

}  // namespace telvo::transfer

#endif /* __cplusplus */
