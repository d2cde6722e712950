/* The block handed to every options page and every window the core opens for
   the dialog library. */
#pragma once

#include <stdint.h>

#include "telvo/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ICQ_DLG_NAME_SIZE 11
#define ICQ_DLG_BUFFER_SIZE 256

/* Zero-filled by whoever hands it over. */
typedef struct ICQDialogData {
    TelvoWindow window;                 /* the page or window */
    ICQSession* session;                /* session record */
    uint32_t uin;                       /* the own UIN */
    ICQUser* user;                      /* the user the window is about; null for the own user */
    TelvoProfile profile;               /* open profile handle */
    char windowName[ICQ_DLG_NAME_SIZE]; /* position key, at most 10 characters; empty for pages */
    uint32_t icon;                      /* window icon */
    uint8_t reserved[2];
    uint32_t windowFlags;             /* search window flags */
    uint32_t searchId;                /* search identifier */
    char buffer[ICQ_DLG_BUFFER_SIZE]; /* work buffer of the dialog helpers */
} ICQDialogData;

#ifdef __cplusplus
}
#endif
