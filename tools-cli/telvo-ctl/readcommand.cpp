// telvo-ctl read: prints the contact's oldest pending message and takes it
// from the queue.
#include <cstdio>

#include "tools-cli/telvo-ctl/ctlcommands.h"
#include "tools-cli/telvo-ctl/ctljson.h"
#include "tools-cli/telvo-ctl/messagetext.h"

namespace telvo::ctl {

namespace {
constexpr uint8_t kReadMessage = 20;
}

// Sends one request and decodes the reply into a type, a time and a text, which go out either as
// plain lines or as one JSON object.
int runRead(const Invocation& invocation) {
    if (invocation.words.size() != 1)
        return usageError("read needs UIN2");
    auto uin = uinArgument(invocation.words[0]);
    if (!uin)
        return usageError("not a UIN: " + invocation.words[0]);
    Reply reply = invocation.channel.request(kReadMessage, *uin);
    if (reply.exit != kExitDone)
        return reply.exit;
    uint16_t type = 0, year = 0;
    uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::string text;
    Answer& a = reply.answer;
    // The calls consume the answer in field order, so they must not be rearranged; the first
    // failure skips the rest.
    if (!a.u16(type) || !a.u16(year) || !a.u8(month) || !a.u8(day) || !a.u8(hour) ||
        !a.u8(minute) || !a.u8(second) || !a.text(text))
        return usageError("the session's answer is cut short");
    std::string when = timestamp(year, month, day, hour, minute, second);
    std::vector<std::string> fields = messageFields(text);
    // The plain form has the type and time on its first line and then one line for each field,
    // with empty fields kept as empty lines.
    std::string plain = messageTypeName(type) + " " + when;
    std::vector<std::string> jsonFields;
    for (const std::string& field : fields) {
        plain += "\n" + field;
        jsonFields.push_back(jsonString(field));
    }
    // "code" keeps the whole 16-bit type, including the top bit that the name ignores: 0x8004
    // gives the type "url" with code 32772.
    emit(invocation, plain,
         JsonObject()
             .add("uin", *uin)
             .add("type", messageTypeName(type))
             .add("code", type)
             .add("time", when)
             .addRaw("fields", jsonArray(jsonFields))
             .str());
    return kExitDone;
}

}  // namespace telvo::ctl
