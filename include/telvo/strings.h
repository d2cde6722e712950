/* The core library's string table. */
#pragma once

#include "telvo/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Copies string id of the core's table into buffer (at most size - 1 bytes,
   terminated); the empty string when the id is missing. anchor is unused and
   may be null. The length copied. */
int ICQLoadMsg(void* anchor, int id, int size, char* buffer);
/* Same, after waiting (bounded) for the session's main window; empty when there is none. */
int ICQQueryString(ICQSession* session, int id, int size, char* buffer);

#ifdef __cplusplus
}

#include <span>
#include <string>

#include "telvo/tabletext.h"

namespace telvo {
inline constexpr char kCoreStringsContext[] = "CoreStrings";
// The English text of a string id of the core's table, or null.
const char* coreString(int id);
// The same text in the interface language; empty when the id is missing.
std::string translatedCoreString(int id);
// The whole table, for the translation checks.
std::span<const TableEntry> coreStringTable();
}  // namespace telvo

#endif /* __cplusplus */
