// telvo-ctl: drives a running session through its command channel.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/commandchannel.h"
#include "platform/commandsessions.h"
#include "telvo/commandblock.h"
#include "telvo/version.h"
#include "tools-cli/telvo-ctl/ctlchannel.h"
#include "tools-cli/telvo-ctl/ctlcommands.h"
#include "tools-cli/telvo-ctl/ctljson.h"
#include "tools-cli/telvo-ctl/ctlrequest.h"
#include "tools-cli/telvo-ctl/unreadcommand.h"

namespace {

constexpr int kAnswerTimeoutMs = 10000;
constexpr int kProbeTimeoutMs = 2000;
// A message is resent for about a minute before it counts as not delivered.
constexpr auto kDeliveryWait = std::chrono::seconds(90);
constexpr auto kDeliveryPoll = std::chrono::milliseconds(100);

// Splices the table-driven commands into the classic usage text, just before its --help line, and
// adds a new --help line and the exit statuses.
std::string fullUsage() {
    std::string text = telvo::ctl::usage();
    std::string more =
        "Commands that print take --json; UIN may be left out when exactly one "
        "session runs.\n";
    for (const telvo::ctl::Command& command : telvo::ctl::commands())
        more += std::string("       telvo-ctl [--json] [UIN] ") + command.name + " " +
                command.usage + "\n";
    more +=
        "       telvo-ctl --help | --version\n"
        "Exit status: 0 done, 1 wrong usage or refused, 2 no session runs for the UIN,\n"
        "             3 no result in time, 4 nothing pending, 5 the contact refused.\n";
    // the classic lines first, then the rest
    size_t cut = text.find("       telvo-ctl --help");
    // If the --help line is not found, cut is npos and substr keeps the whole classic text.
    return text.substr(0, cut) + more + "See telvo-ctl(1).\n";
}

// The printed lines of a classic answer as one JSON object.
std::string classicJson(const std::string& command, const std::vector<std::string>& arguments,
                        const std::string& output) {
    telvo::ctl::JsonObject json;
    // At most one final newline is removed, so that a numeric answer such as "1\n" can be read as
    // a number in full.
    std::string value =
        output.empty() || output.back() != '\n' ? output : output.substr(0, output.size() - 1);
    // Accepts a text only if all of it is a number: "12ab" stops after two of four characters and
    // fails. stoll throws on text without digits and on overflow; both give false, and the value
    // then stays a string in the JSON.
    auto number = [](const std::string& text, long long* out) {
        if (text.empty())
            return false;
        size_t used = 0;
        try {
            *out = std::stoll(text, &used);
        } catch (...) {
            return false;
        }
        return used == text.size();
    };
    long long n = 0;
    // This answer has several "key value" lines. Each is split at its first space, so a value may
    // hold spaces itself, and a line without a space is skipped.
    if (command == "session") {
        size_t at = 0;
        while (at < output.size()) {
            size_t end = output.find('\n', at);
            std::string line = output.substr(at, end == std::string::npos ? end : end - at);
            // A last line without a newline is still handled: substr took the rest, and at moves
            // to the end to stop the loop.
            at = end == std::string::npos ? output.size() : end + 1;
            size_t space = line.find(' ');
            if (space == std::string::npos)
                continue;
            std::string key = line.substr(0, space), text = line.substr(space + 1);
            if (number(text, &n))
                json.add(key, n);
            else
                json.add(key, text);
        }
        return json.str();
    }
    if (arguments.size() > 0)
        json.add("uin", std::stoll(arguments[0]));
    if (command == "query-status" && number(value, &n))
        return json.add("status", n).str();
    if (command == "query-connection" && number(value, &n))
        return json.add("connected", n).str();
    // The requested field's name becomes the JSON key, and its value stays a string even if it
    // looks like a number.
    if (command == "user-field" && arguments.size() > 1)
        return json.add(arguments[1], value).str();
    // Other commands end here, as does a status or connection answer that did not parse as a
    // number.
    return json.add("value", value).str();
}

// send --wait: until the server acknowledged the message (exit 0), or it was
// not delivered or nothing came in time (exit 3).
int waitForDelivery(uint32_t uin, const std::vector<uint8_t>& answer) {
    uint32_t token = 0;
    for (int i = 0; i < 4 && answer.size() >= ICQ_SEND_TOKEN_AT + 4; ++i)
        token |= static_cast<uint32_t>(answer[ICQ_SEND_TOKEN_AT + i]) << (8 * i);
    if (token == 0)
        return 0;  // sent directly: the peer connection took it
    telvo::ctl::Channel channel(uin);
    auto end = std::chrono::steady_clock::now() + kDeliveryWait;
    while (std::chrono::steady_clock::now() < end) {
        telvo::ctl::Reply reply = channel.request(ICQ_REQUEST_DELIVERY, token);
        uint8_t state = 3;
        if (reply.exit != telvo::ctl::kExitDone || !reply.answer.u8(state))
            return reply.exit != telvo::ctl::kExitDone ? reply.exit : 1;
        if (state == 1)
            return 0;
        if (state != 0) {
            std::fprintf(stderr, "telvo-ctl: not delivered: the server did not acknowledge it\n");
            return telvo::ctl::kExitTimedOut;
        }
        telvo::ctl::pause(kDeliveryPoll);
    }
    std::fprintf(stderr, "telvo-ctl: no acknowledgement from the server in time\n");
    return telvo::ctl::kExitTimedOut;
}

int runClassic(uint32_t uin, bool json, const std::string& command,
               const std::vector<std::string>& rest) {
    std::vector<std::string> arguments{std::to_string(uin), command};
    arguments.insert(arguments.end(), rest.begin(), rest.end());
    std::string error;
    auto request = telvo::ctl::parseCommand(arguments, &error);
    if (!request) {
        std::fprintf(stderr, "telvo-ctl: %s\n%s", error.c_str(), fullUsage().c_str());
        return 1;
    }
    std::vector<uint8_t> answer;
    bool replies = request->request == 5;
    using telvo::platform::CommandResult;
    CommandResult sent = telvo::platform::exchangeCommand(
        request->uin, request->request, request->value, request->block, replies ? &answer : nullptr,
        kAnswerTimeoutMs);
    if (sent == CommandResult::NoSession) {
        std::fprintf(stderr, "telvo-ctl: no session runs for UIN %u\n", request->uin);
        return 2;
    }
    if (sent != CommandResult::Sent) {
        std::fprintf(stderr, "telvo-ctl: the session did not answer\n");
        return 1;
    }
    if (!replies)
        return 0;
    std::string output;
    // unread prints its own JSON, one object a line
    const bool ownJson = telvo::ctl::printsJsonLines(*request);
    int16_t result = telvo::ctl::describeAnswer(answer, &output, json || request->json);
    if (json && !ownJson && result == 0 && !output.empty())
        output = classicJson(command, rest, output) + "\n";
    std::fputs(output.c_str(), stdout);
    if (result == 0)
        return request->waitDelivery ? waitForDelivery(request->uin, answer) : 0;
    std::fprintf(stderr, "telvo-ctl: %s\n", telvo::ctl::refusal(answer).c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && arguments[0] == "--version") {
        std::printf("telvo-ctl %s\n", TELVO_VERSION);
        return 0;
    }
    if (arguments.size() == 1 && arguments[0] == "--help") {
        std::fputs(fullUsage().c_str(), stdout);
        return 0;
    }
    // --json may stand before or after the UIN
    bool json = false;
    std::vector<std::string> words;
    for (size_t at = 0; at < arguments.size(); ++at) {
        // The flag is taken only while no word, or just a UIN, has been seen. In "UIN --json read
        // UIN2" it is consumed here; in "UIN read --json UIN2" it stays in words and is passed on
        // with the command's arguments.
        bool beforeCommand =
            words.empty() || (words.size() == 1 && telvo::ctl::uinArgument(words[0]));
        if (beforeCommand && arguments[at] == "--json")
            json = true;
        else
            words.push_back(arguments[at]);
    }
    if (words.empty()) {
        std::fprintf(stderr, "telvo-ctl: missing UIN or command\n%s", fullUsage().c_str());
        return 1;
    }
    uint32_t uin = 0;
    if (auto named = telvo::ctl::uinArgument(words[0])) {
        uin = *named;
        // With the UIN removed, the command is the first word whether or not a UIN was given.
        words.erase(words.begin());
    } else if (words[0].find_first_not_of("0123456789") == std::string::npos) {
        // A word of digits that uinArgument turned down is reported as a bad UIN instead of being
        // tried as a command. An empty first word also lands here, as it contains no other
        // character.
        std::fprintf(stderr, "telvo-ctl: not a UIN: %s\n", words[0].c_str());
        return 1;
    } else {
        // Sessions are probed only when no UIN was given. Exactly one must run, since choosing
        // among several would be a guess; none and several both exit with 2.
        std::vector<uint32_t> running = telvo::platform::runningSessions(kProbeTimeoutMs);
        if (running.size() != 1) {
            std::fprintf(stderr, "telvo-ctl: %s; name the UIN\n",
                         running.empty() ? "no session runs" : "several sessions run");
            return 2;
        }
        uin = running[0];
    }
    // A second check is needed because a UIN alone passed the first one and was then removed.
    if (words.empty()) {
        std::fprintf(stderr, "telvo-ctl: missing command\n%s", fullUsage().c_str());
        return 1;
    }
    const std::string command = words[0];
    std::vector<std::string> rest(words.begin() + 1, words.end());
    // The command table is searched first. A name it does not hold goes to the classic parser,
    // which also reports unknown commands.
    const telvo::ctl::Command* found = telvo::ctl::findCommand(command);
    if (found == nullptr)
        return runClassic(uin, json, command, rest);
    std::string error;
    auto invocation =
        telvo::ctl::invocationFor(*found, telvo::ctl::Channel(uin), json, rest, &error);
    if (!invocation)
        return telvo::ctl::usageError(error);
    return found->run(*invocation);
}
