// The telvo-ctl commands beyond the classic requests, each in its own file,
// found by name (ctlcommands.cpp lists them).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools-cli/telvo-ctl/ctlchannel.h"

namespace telvo::ctl {

struct Invocation {
    Channel channel;
    bool json = false;
    std::vector<std::string> words;            // positional arguments after the command
    std::map<std::string, std::string> named;  // --option VALUE
};

struct Command {
    const char* name;
    const char* usage;                 // arguments, for the usage text
    std::vector<std::string> options;  // the --options it takes, each with a value
    int (*run)(const Invocation& invocation);
};

const Command* findCommand(const std::string& name);
const std::vector<Command>& commands();

// Splits arguments into words and the command's --options; nullopt and a
// reason for an unknown option or one without its value.
std::optional<Invocation> invocationFor(const Command& command, Channel channel, bool json,
                                        const std::vector<std::string>& arguments,
                                        std::string* error);

// Shared by the commands.
std::optional<uint32_t> uinArgument(const std::string& text);
// A whole number in [low, high] from an option, or fallback when absent;
// nullopt when malformed.
std::optional<long> numberOption(const Invocation& invocation, const std::string& name,
                                 long fallback, long low, long high);
// Prints a usage complaint and returns kExitRefused.
int usageError(const std::string& reason);
// Waits until the session has a peer connection to uin (starting one), up to timeout.
int ensurePeerConnection(const Channel& channel, uint32_t uin, std::chrono::seconds timeout);
// Prints text (with a newline) or, with --json, the object.
void emit(const Invocation& invocation, const std::string& text, const std::string& json);

int runSearch(const Invocation& invocation);
int runInfo(const Invocation& invocation);
int runAdd(const Invocation& invocation);
int runRemove(const Invocation& invocation);
int runSendUrl(const Invocation& invocation);
int runSendFile(const Invocation& invocation);
int runAccept(const Invocation& invocation);
int runReject(const Invocation& invocation);
int runChat(const Invocation& invocation);
int runRead(const Invocation& invocation);
int runHistory(const Invocation& invocation);
int runAwayText(const Invocation& invocation);
int runSystem(const Invocation& invocation);
int runAuthRequest(const Invocation& invocation);
int runAuthGrant(const Invocation& invocation);
int runAuthDeny(const Invocation& invocation);
int runCodepage(const Invocation& invocation);

}  // namespace telvo::ctl
