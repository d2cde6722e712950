/* Event scripts and helper programs: templates from the profile, filled with
   data about the event and the user, run through /bin/sh. */
#pragma once

#include <stdint.h>

#include "telvo/types.h"

/* Longest command line handed to the shell, its terminating zero included. */
#define ICQ_SCRIPT_MAX_COMMAND 512

#ifdef __cplusplus
extern "C" {
#endif

/* Runs a template. With an output buffer the command runs to its end and what
   it printed is returned in the buffer (at most outputSize - 1 bytes,
   terminated); without one it is started detached. user may be null. flags
   non-zero: the caller shows a wait pointer (the core has none to show).
   Returns 1 when the command was started or its output read, 0 when the
   template is empty or the command could not be started. */
int ICQExecuteScript(int flags, ICQSession* session, ICQUser* user, int event, const char* script,
                     int outputSize, char* output);

#ifdef __cplusplus
}

/* ---- core-internal operations ---- */

#include <string>

namespace telvo::scripts {

// The profile key of an event script: "Rexx:%c%04d".
std::string scriptKey(char letter, int number);

// What the substitution codes read. Filled from the session and the user by
// contextFor(); tests may fill one by hand.
struct ScriptContext {
    std::string ownEmail, ownFirstName, ownLastName, ownNick;
    uint32_t ownUin = 0;
    uint32_t ownAddress = 0;  // network byte order
    int32_t ownStatus = -1;
    int event = 0;
    std::string extra;  // %P
    bool hasUser = false;
    uint32_t userUin = 0;
    std::string userNick, userFirstName, userLastName, userEmail;
    uint32_t userAddress = 0;  // network byte order
    int32_t userStatus = -1;
    bool userDirect = false;  // online and reachable directly
    std::string programPath;  // ends with "/"
};
ScriptContext contextFor(ICQSession* session, ICQUser* user, int event, const char* extra);

// Replaces every character the shell gives a meaning by a space.
std::string neutralize(const std::string& value);

// Fills the template: codes replaced, inserted values neutralized; stops when
// room bytes are used up.
std::string substitute(const std::string& script, const ScriptContext& context, size_t room);

// The command line for /bin/sh -c, at most ICQ_SCRIPT_MAX_COMMAND - 1 bytes:
// "cd 'DIR' && 'PROGRAM' ARGS". A template without a folder runs from
// programPath + "Scripts/"; "START" / "DETACH" prefixes are dropped. Empty when
// the template is empty.
std::string buildCommandLine(const std::string& script, const ScriptContext& context);

// Loads "Rexx:<letter><number>" of the UIN's application and, when it is set,
// starts it detached. True when a command was started.
bool runEventScript(ICQSession* session, char letter, int number, ICQUser* user,
                    const char* extra = nullptr);

}  // namespace telvo::scripts

#endif /* __cplusplus */
