// telvo-ctl system: the session's system queue, one item a line, oldest first.
#include <cstdio>

#include "tools-cli/telvo-ctl/ctlcommands.h"
#include "tools-cli/telvo-ctl/ctljson.h"
#include "tools-cli/telvo-ctl/messagetext.h"

namespace telvo::ctl {

namespace {

constexpr uint8_t kSystemQueue = 23;

// Texts come from the network: control characters never reach the terminal.
std::string printable(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return out;
}

}  // namespace

int runSystem(const Invocation& invocation) {
    if (!invocation.words.empty())
        return usageError("system takes only --json");
    std::string out;
    // the queue comes a page at a time
    for (uint16_t next = 0;;) {
        Reply reply = invocation.channel.request(kSystemQueue, 0, Fields().u16(next));
        if (reply.exit != kExitDone)
            return reply.exit;
        Answer& a = reply.answer;
        uint16_t total = 0, count = 0;
        if (!a.u16(total) || !a.u16(count))
            return usageError("the session's answer is cut short");
        for (uint16_t i = 0; i < count; ++i) {
            uint16_t type = 0, year = 0;
            uint32_t uin = 0;
            uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
            std::string text;
            if (!a.u16(type) || !a.u32(uin) || !a.u16(year) || !a.u8(month) || !a.u8(day) ||
                !a.u8(hour) || !a.u8(minute) || !a.u8(second) || !a.text(text))
                return usageError("the session's answer is cut short");
            std::string when = timestamp(year, month, day, hour, minute, second);
            std::vector<std::string> fields = messageFields(text);
            if (invocation.json) {
                std::vector<std::string> quoted;
                for (const std::string& field : fields) quoted.push_back(jsonString(field));
                out += JsonObject()
                           .add("uin", uin)
                           .add("type", messageTypeName(type))
                           .add("code", type)
                           .add("time", when)
                           .addRaw("fields", jsonArray(quoted))
                           .str() +
                       "\n";
            } else {
                std::string line = messageTypeName(type) + " " + std::to_string(uin) + " " + when;
                for (size_t f = 0; f < fields.size(); ++f)
                    line += (f == 0 ? " " : " | ") + printable(fields[f]);
                out += line + "\n";
            }
        }
        next = static_cast<uint16_t>(next + count);
        if (count == 0 || next >= total)
            break;
    }
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    return kExitDone;
}

}  // namespace telvo::ctl
