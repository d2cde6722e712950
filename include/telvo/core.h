/* Session exports of the core library: start, attach, stop, memory, system log. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "telvo/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Starts a session for the UIN. password may be null (the stored one is used);
   profile may be 0. Null when another instance runs for the UIN (that one is
   told to show itself), when no password is known, or on any failure. */
ICQSession* ICQStart(uint32_t uin, const char* password, TelvoProfile profile);

/* A new password for the next logon (after the server refused the old one):
   kept in the record and stored or removed as "REMEMBERPW" says. 1 on success. */
int ICQSetPassword(ICQSession* session, const char* password);

/* 1 when registered (or when window is 0); 0 when a main window is registered already. */
int ICQRegister(ICQSession* session, TelvoWindow window, ICQWindowFactory factory);
/* 1 when window was the registered main window (it and the factory are cleared); else 0. */
int ICQDeRegister(ICQSession* session, TelvoWindow window);
/* Ends every thread and frees the record; 0. The record must not be used afterwards. */
int ICQStop(ICQSession* session);

TelvoProfile ICQQueryInifile(ICQSession* session);
/* Rereads the session's settings from its profile (after the options changed
   them) and tells the windows (UM_CONFIG). */
void ICQLoadConfiguration(ICQSession* session);
/* 1 when the sound module's wave entry point is loaded, else 0. */
int ICQMMLoaded(ICQSession* session);

/* A zero-filled block from the session's pool; null for a null session or no memory. */
void* ICQAllocMemory(ICQSession* session, uint16_t size);
/* Returns the block to the pool; ignored for a null session. */
void ICQFreeMemory(ICQSession* session, void* block);
/* The session's memory pool (a telvo::MemoryPool*), null for a null session. */
void* ICQQueryMemoryManager(ICQSession* session);

/* One line "DD/MM/YYYY hh:mm:ss: text" in the system log, when logging is on. */
void ICQWriteSysLog(ICQSession* session, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
/* Writes text as it is (no timestamp, no newline added), under the log lock;
   used for packet dumps that follow a line. */
void ICQWriteSysLogRaw(ICQSession* session, const char* text);

#ifdef __cplusplus
}
#endif
