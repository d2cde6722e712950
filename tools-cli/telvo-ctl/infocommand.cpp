// telvo-ctl info: asks the server for a contact's details and prints them
// once the replies are in.
#include <chrono>
#include <cstdio>

#include "tools-cli/telvo-ctl/ctlcommands.h"
#include "tools-cli/telvo-ctl/ctljson.h"

namespace telvo::ctl {

namespace {
constexpr uint8_t kInfoStart = 10;
constexpr uint8_t kInfoRead = 11;
constexpr long kDefaultTimeout = 15;
}  // namespace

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
    while (true) {
        Reply read = invocation.channel.request(kInfoRead, *uin);
        if (read.exit != kExitDone)
            return read.exit;
        uint8_t pending = 0;
        if (!read.answer.u8(pending))
            return usageError("the session's answer is cut short");
        bool late = std::chrono::steady_clock::now() >= deadline;
        if (pending == 0 || late) {
            std::string text;
            JsonObject json;
            json.add("uin", *uin);
            std::string name, value;
            while (!read.answer.atEnd() && read.answer.text(name) && read.answer.text(value)) {
                text += name + ": " + value + "\n";
                json.add(name, value);
            }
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
