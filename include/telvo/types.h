/* Plain C types shared by every library and by plug-ins. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A window handle of the handle registry; 0 is no window. */
typedef uint32_t TelvoWindow;
/* An open profile handle; 0 is no profile. */
typedef uint32_t TelvoProfile;
/* Window-message parameters are pointer-sized. */
typedef intptr_t TelvoParam;

typedef struct ICQSession ICQSession;
typedef struct ICQUser ICQUser;
typedef struct ICQMessage ICQMessage;

/* Window factory given to ICQRegister: creates a message window of the given
   type for a user on the interface thread, returns its handle (0 on failure). */
typedef TelvoWindow (*ICQWindowFactory)(ICQSession* session, int type, void* data);

/* Status word values (low 9 bits) and flags. */
#define ICQ_OFFLINE (-1)
#define ICQ_STATUS_MASK 0x1FF
#define ICQ_FLAG_WEBPRESENCE 0x10000
#define ICQ_FLAG_HIDEIP 0x20000
#define ICQ_FLAG_BIRTHDAY 0x80000
#define ICQ_FLAG_NAT 0x100000

#ifdef __cplusplus
}
#endif
