/* Alerts the core raises towards a window (5206 warning to 5209 fatal). */
#pragma once

#include "telvo/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Posts UM_WARNING / UM_ERROR / UM_FATAL with (location << 16 | stringId, tag).
   The tag must be a string literal (it is not copied). */
void ICQPostWarning(TelvoWindow window, int stringId, int location, const char* tag);
void ICQPostError(TelvoWindow window, int stringId, int location, const char* tag);
void ICQPostFatal(TelvoWindow window, int stringId, int location, const char* tag);
/* Posts UM_NETERROR with (location << 16 | stringId, socketError). */
void ICQPostNetError(TelvoWindow window, int stringId, int location, int socketError);

#ifdef __cplusplus
}
#endif
