// telvo-ctl search: starts the directory search and prints each user found
// as the session collects it, until the server ends the search or time runs out.
#include <chrono>
#include <cstdio>

#include "tools-cli/telvo-ctl/ctlcommands.h"
#include "tools-cli/telvo-ctl/ctljson.h"

namespace telvo::ctl {

namespace {

constexpr uint8_t kSearchStart = 8;
constexpr uint8_t kSearchResults = 9;
constexpr long kDefaultTimeout = 30;

}  // namespace

int runSearch(const Invocation& invocation) {
    auto timeout = numberOption(invocation, "--timeout", kDefaultTimeout, 1, 3600);
    if (!timeout)
        return usageError("--timeout needs seconds from 1 to 3600");
    Fields fields;
    uint32_t subject = 0;
    const char* names[] = {"--nick", "--first", "--last", "--email"};
    bool byFields = false;
    for (const char* name : names) byFields = byFields || invocation.named.count(name) != 0;
    if (invocation.words.size() == 1 && !byFields) {
        auto uin = uinArgument(invocation.words[0]);
        if (!uin)
            return usageError("not a UIN: " + invocation.words[0]);
        subject = *uin;
        fields.u8(0);
    } else if (invocation.words.empty() && byFields) {
        fields.u8(1);
        for (const char* name : names) {
            auto found = invocation.named.find(name);
            std::string value = found == invocation.named.end() ? "" : found->second;
            if (value.size() > 255)
                return usageError(std::string(name) + " is longer than 255 bytes");
            fields.text(value);
        }
    } else {
        return usageError("search needs UIN2, or --nick/--first/--last/--email");
    }
    Reply started = invocation.channel.request(kSearchStart, subject, fields);
    if (started.exit != kExitDone)
        return started.exit;
    uint32_t id = 0;
    if (!started.answer.u32(id))
        return usageError("the session's answer is cut short");

    std::vector<std::string> found;
    uint16_t next = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(*timeout);
    while (true) {
        Reply page = invocation.channel.request(kSearchResults, id, Fields().u16(next));
        if (page.exit != kExitDone)
            return page.exit;
        uint8_t ended = 0;
        uint16_t total = 0, count = 0;
        Answer& answer = page.answer;
        if (!answer.u8(ended) || !answer.u16(total) || !answer.u16(count))
            return usageError("the session's answer is cut short");
        for (uint16_t i = 0; i < count; ++i) {
            uint32_t uin = 0;
            std::string nick, first, last, email;
            uint8_t authorize = 0;
            if (!answer.u32(uin) || !answer.text(nick) || !answer.text(first) ||
                !answer.text(last) || !answer.text(email) || !answer.u8(authorize))
                return usageError("the session's answer is cut short");
            ++next;
            if (invocation.json) {
                found.push_back(JsonObject()
                                    .add("uin", uin)
                                    .add("nick", nick)
                                    .add("first", first)
                                    .add("last", last)
                                    .add("email", email)
                                    .add("authorize", authorize)
                                    .str());
            } else {
                std::printf("%u\t%s\t%s\t%s\t%s\n", uin, nick.c_str(), first.c_str(), last.c_str(),
                            email.c_str());
                std::fflush(stdout);
            }
        }
        if (ended != 0 && next >= total)
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            if (invocation.json)
                std::printf("%s\n", jsonArray(found).c_str());
            std::fprintf(stderr, "telvo-ctl: the search did not end in time\n");
            return kExitTimedOut;
        }
        // a full page is followed at once, else the session is given time
        if (count == 0)
            pause(std::chrono::milliseconds(100));
    }
    if (invocation.json)
        std::printf("%s\n", jsonArray(found).c_str());
    return kExitDone;
}

}  // namespace telvo::ctl
