/*
 * Runs the user's scripts for events and for callers of the C interface. Both ways in gather the
 * session's and the contact's values with contextFor, have buildCommandLine merge them into the
 * script text, and pass the result to runCommand. That either starts the command detached or waits
 * for it and copies what it printed, depending on whether an output buffer is given. Failures to
 * start go to the system log and come back as false or 0.
 */
#include <cstring>

#include "core/extensions/processrunner.h"
#include "core/notify/profileaccess.h"
#include "telvo/core.h"
#include "telvo/scripts.h"
#include "telvo/user.h"

// The peer connection code may be missing from a build of the core parts alone.
extern "C" uint32_t ICQQueryUserIP(ICQUser* user) __attribute__((weak));
// A weak function that nothing defines has a null address, so contextFor compares both with
// nullptr before it calls them.
extern "C" int ICQCanConnect(ICQSession* session, ICQUser* user) __attribute__((weak));

namespace telvo::scripts {

namespace {

constexpr size_t kMaxProgramPath = 256;

// The user's strings block: nick, e-mail, first name, last name, sound.
const char* userString(const ICQUser* user, int index) {
    const char* at = user->strings;
    const char* end = user->strings + user->stringsLength;
    // The strings lie one after another, each with its own zero byte. For index 1 and a first
    // string "joe" this skips 3 + 1 bytes. A block with too few strings ends the loop at its end
    // and gives empty text.
    for (int i = 0; i < index && at < end; ++i) at += std::strlen(at) + 1;
    return at < end ? at : "";
}

void logStartFailure(ICQSession* session, const std::string& command, const std::string& reason,
                     int code) {
    // Command and reason are passed as arguments to "%s", since a percent sign inside them would
    // otherwise be read as a format. Code 2 is logged as SYS0002.
    ICQWriteSysLog(session, "%s", command.c_str());
    ICQWriteSysLog(session, "%s", reason.c_str());
    ICQWriteSysLog(session, "Error SYS%04d starting session", code);
}

}  // namespace

// The session must not be null, which both callers check first. The user may be null: hasUser then
// keeps its default and the contact fields stay unfilled.
ScriptContext contextFor(ICQSession* session, ICQUser* user, int event, const char* extra) {
    ScriptContext c;
    c.ownEmail = notify::sessionText(session, "E-MAIL");
    c.ownFirstName = notify::sessionText(session, "FIRST_NAME");
    c.ownLastName = notify::sessionText(session, "LAST_NAME");
    c.ownNick = notify::sessionText(session, "NICK", session->nick);
    c.ownUin = session->uin;
    c.ownAddress = session->publicAddress.load();
    c.ownStatus = session->mode.load();
    c.event = event;
    if (extra != nullptr)
        c.extra = extra;
    c.programPath = notify::mainFolder(session, "ProgramPath", kMaxProgramPath);
    if (user != nullptr) {
        c.hasUser = true;
        c.userUin = user->uin.load();
        c.userNick = userString(user, USER_NICK);
        c.userEmail = userString(user, USER_EMAIL);
        c.userFirstName = userString(user, USER_FIRSTNAME);
        c.userLastName = userString(user, USER_LASTNAME);
        // the address and reachability the peer connection code would choose
        uint32_t ip = user->ip.load();
        c.userAddress = ICQQueryUserIP != nullptr ? ICQQueryUserIP(user) : ip;
        c.userStatus = user->mode.load();
        // Without the peer connection code a contact counts as reachable when it is not offline
        // and has both an address and a port. Status and address are the values loaded above, so
        // they cannot change between the two uses.
        c.userDirect = ICQCanConnect != nullptr
                           ? ICQCanConnect(session, user) != 0
                           : c.userStatus != ICQ_OFFLINE && ip != 0 && user->port.load() != 0;
    }
    return c;
}

bool runCommand(ICQSession* session, const std::string& command, size_t outputSize, char* output) {
    std::string reason;
    std::string shell = notify::sessionText(session, "TELVO_SHELL");
    extensions::ProcessRunner& runner = extensions::processRunner();
    // No buffer means nobody waits for the result: the command is started detached and true says
    // only that it started.
    if (output == nullptr) {
        int code = runner.startDetached(command, shell, &reason);
        if (code != 0)
            logStartFailure(session, command, reason, code);
        return code == 0;
    }
    std::string captured;
    // One byte of the buffer is kept for the closing zero: a size of 256 captures at most 255
    // bytes, and a size of 1 yields an empty string.
    int code =
        runner.runCaptured(command, shell, &captured, outputSize > 0 ? outputSize - 1 : 0, &reason);
    // The buffer is filled before the code is looked at, so after a failed start the caller still
    // finds terminated text in it.
    if (outputSize > 0) {
        size_t take = std::min(captured.size(), outputSize - 1);
        std::memcpy(output, captured.data(), take);
        output[take] = 0;
    }
    if (code != 0)
        logStartFailure(session, command, reason, code);
    return code == 0;
}

bool runEventScript(ICQSession* session, char letter, int number, ICQUser* user,
                    const char* extra) {
    if (session == nullptr)
        return false;
    std::string script = notify::sessionText(session, scriptKey(letter, number), std::string(),
                                             ICQ_SCRIPT_MAX_COMMAND * 32);
    // No script stored under this key is the ordinary case, so it returns false without a log
    // line.
    if (script.empty())
        return false;
    std::string command = buildCommandLine(script, contextFor(session, user, number, extra));
    if (command.empty())
        return false;
    return runCommand(session, command, 0, nullptr);
}

}  // namespace telvo::scripts

extern "C" int ICQExecuteScript(int flags, ICQSession* session, ICQUser* user, int event,
                                const char* script, int outputSize, char* output) {
    (void)flags;  // the interface shows its own wait pointer
    if (session == nullptr || script == nullptr)
        return 0;
    // Callers come through a C interface, which exceptions must not cross; whatever is thrown
    // becomes 0.
    try {
        std::string command = telvo::scripts::buildCommandLine(
            script, telvo::scripts::contextFor(session, user, event, nullptr));
        if (command.empty())
            return 0;
        // A zero or negative size drops the buffer as well, which turns the call into a detached
        // start.
        size_t size = outputSize > 0 ? static_cast<size_t>(outputSize) : 0;
        return telvo::scripts::runCommand(session, command, size, size > 0 ? output : nullptr) ? 1
                                                                                               : 0;
    } catch (...) {
        return 0;
    }
}
