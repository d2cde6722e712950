#pragma once

#include <string>

#include "telvo/types.h"

namespace telvo::session {

// Opens (or with an empty path, closes) the session's system log; the file is
// created with mode 0600. Swapping happens under the log lock.
bool openSystemLog(ICQSession* session, const std::string& path);
void closeSystemLog(ICQSession* session, const char* lastLine);
void writeSysLogLine(ICQSession* session, const std::string& text);

}  // namespace telvo::session
