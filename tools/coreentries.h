#pragma once

#include <cstdint>

#include "telvo/types.h"

namespace telvo::kit {

// The tools library sits below the core in the link order, so the core's
// string table and status-picture mapping are found at run time in the
// process (null when the core is not loaded).
using LoadMsgEntry = int (*)(void* anchor, int id, int size, char* buffer);
using ModeBitmapEntry = int (*)(int mode);
using SetModeEntry = int (*)(ICQSession* session, int32_t mode);
using WriteSysLogEntry = void (*)(ICQSession* session, const char* format, ...);

LoadMsgEntry coreLoadMsg();
ModeBitmapEntry coreModeBitmap();
SetModeEntry coreSetMode();
WriteSysLogEntry coreWriteSysLog();

// Core string id into buffer; the empty text without the core.
void loadCoreString(int id, int size, char* buffer);

}  // namespace telvo::kit
