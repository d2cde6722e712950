// Pieces of message recording shared by the files of this folder.
#pragma once

#include <string>

#include "telvo/history.h"
#include "telvo/session.h"

namespace telvo::history {

// Creates the "Logs/" folder (mode 0700) when it is missing.
void ensureLogFolder(ICQSession* session);

// Appends one record to the user's history file, opening it first; false when
// the file could not be opened or written. offset: where the record starts.
bool appendHistory(ICQSession* session, ICQUser* user, const HistoryRecord& record,
                   uint64_t* offset = nullptr);
void closeHistory(ICQUser* user);
// Hands an appended record to the search index; called under the history lock.
void indexAppended(ICQSession* session, uint32_t uin, uint64_t offset, const HistoryRecord& record);

// The log entry of one message. heading: with the "*** <direction> at " line
// (user logs); otherwise the " USER:" / "  UIN:" fields of the system log copy.
std::string logEntry(bool heading, int direction, const DateTime& date, const char* nick,
                     uint32_t uin, uint16_t type, const std::string& text);

void writeUserLog(ICQSession* session, ICQUser* user, const std::string& entry);
void closeUserLog(ICQUser* user);

// At most this many history files and user logs are open at once; the least
// recently written is closed first and opened again by its next write.
constexpr size_t kMaxOpenUserFiles = 64;
enum class UserFile { History, Log };
// After a write, with no lock of that file held.
void touchUserFile(ICQUser* user, UserFile kind);
// The record closes the file itself.
void forgetUserFile(ICQUser* user, UserFile kind);
// The closes the bound makes, under the file's own lock only.
void closeHistoryFile(ICQUser* user);
void closeUserLogStream(ICQUser* user);

}  // namespace telvo::history
