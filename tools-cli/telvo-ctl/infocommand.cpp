// telvo-ctl info: asks the server for a contact's details and prints them
// once the replies are in.
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

#include "tools-cli/telvo-ctl/ctlcommands.h"
#include "tools-cli/telvo-ctl/ctljson.h"

namespace telvo::ctl {

namespace {
constexpr uint8_t kInfoStart = 10;
constexpr uint8_t kInfoRead = 11;
constexpr long kDefaultTimeout = 15;
}  // namespace

// Starts the query once, then rereads the details until the session reports nothing pending or the
// deadline passes. Nothing is printed before that point, so the user sees one complete answer, not
// partial repeats.
int runInfo(const Invocation& invocation) {
    auto timeout = numberOption(invocation, "--timeout", kDefaultTimeout, 1, 3600);
    if (!timeout)
        return usageError("--timeout needs seconds from 1 to 3600");
    if (invocation.words.size() != 1)
        return usageError("info needs UIN2");
    auto uin = uinArgument(invocation.words[0]);
    if (!uin)
        return usageError("not a UIN: " + invocation.words[0]);
    Reply started = invocation.channel.request(kInfoStart, *uin);
    if (started.exit != kExitDone)
        return started.exit;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(*timeout);
    // Each round starts again at detail 0 with an empty list, so details that arrived since the
    // last round are picked up and none is listed twice.
    while (true) {
        uint8_t pending = 0;
        std::vector<std::pair<std::string, std::string>> details;
        // the details come a page at a time
        for (uint16_t next = 0;;) {
            // The request names the index of the first detail wanted. The pending value of the
            // last page read is the one that decides below.
            Reply read = invocation.channel.request(kInfoRead, *uin, Fields().u16(next));
            if (read.exit != kExitDone)
                return read.exit;
            uint16_t total = 0, count = 0;
            Answer& answer = read.answer;
            if (!answer.u8(pending) || !answer.u16(total) || !answer.u16(count))
                return usageError("the session's answer is cut short");
            for (uint16_t i = 0; i < count; ++i) {
                std::string name, value;
                if (!answer.text(name) || !answer.text(value))
                    return usageError("the session's answer is cut short");
                details.emplace_back(name, value);
            }
            // With 25 details in pages of 10, next goes 10, 20, 25 and the loop ends.
            next = static_cast<uint16_t>(next + count);
            // An empty page also ends the loop; otherwise a total that is never reached would
            // repeat the same request forever.
            if (count == 0 || next >= total)
                break;
        }
        // The clock is read once, so the decision to print and the exit status agree. When time
        // runs out, the details received so far are still printed before the timeout is reported.
        bool late = std::chrono::steady_clock::now() >= deadline;
        if (pending == 0 || late) {
            std::string text;
            JsonObject json;
            json.add("uin", *uin);
            for (const auto& [name, value] : details) {
                text += name + ": " + value + "\n";
                json.add(name, value);
            }
            // Each detail ended with a newline, so the last one is dropped. The check matters
            // because pop_back on an empty string is undefined.
            if (!text.empty())
                text.pop_back();
            emit(invocation, text, json.str());
            if (late && pending != 0) {
                std::fprintf(stderr, "telvo-ctl: the details did not all come in time\n");
                return kExitTimedOut;
            }
            return kExitDone;
        }
        pause(std::chrono::milliseconds(100));
    }
}

}  // namespace telvo::ctl
