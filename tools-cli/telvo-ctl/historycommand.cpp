// telvo-ctl history: the session names the contact's history file; its
// records are read here, the way telvo-history reads them.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "telvo/history.h"
#include "tools-cli/telvo-ctl/ctlcommands.h"
#include "tools-cli/telvo-ctl/ctljson.h"
#include "tools-cli/telvo-ctl/messagetext.h"

namespace telvo::ctl {

namespace {

constexpr uint8_t kHistoryFile = 21;

const char* directionName(uint8_t direction) {
    switch (direction) {
        case HISTORY_RECEIVED:
            return "received";
        case HISTORY_SENT_SERVER:
            return "sent-server";
        case HISTORY_SENT_DIRECT:
            return "sent-direct";
        default:
            return "unknown";
    }
}

}  // namespace

int runHistory(const Invocation& invocation) {
    // A value of 0 lies outside the accepted range and stands for no limit: the code below then
    // prints every record.
    auto last = numberOption(invocation, "--last", 0, 1, 1000000);
    if (!last)
        return usageError("--last needs a number from 1 to 1000000");
    if (invocation.words.size() != 1)
        return usageError("history needs UIN2");
    auto uin = uinArgument(invocation.words[0]);
    if (!uin)
        return usageError("not a UIN: " + invocation.words[0]);
    // The answer holds just a path. This process opens the file itself, so it needs read access to
    // it.
    Reply reply = invocation.channel.request(kHistoryFile, *uin);
    if (reply.exit != kExitDone)
        return reply.exit;
    std::string path;
    if (!reply.answer.text(path))
        return usageError("the session's answer is cut short");
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes;
    if (in)
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // no file yet: nothing was recorded
    history::ReadResult result = history::readHistory(bytes);
    // Index of the first record to print. With 10 records, --last 3 starts at 7, and --last 20
    // stays at 0; comparing the sizes before subtracting keeps the unsigned difference from
    // wrapping.
    size_t from = 0;
    if (*last > 0 && result.records.size() > static_cast<size_t>(*last))
        from = result.records.size() - static_cast<size_t>(*last);
    std::vector<std::string> json;
    for (size_t i = from; i < result.records.size(); ++i) {
        const history::HistoryRecord& r = result.records[i];
        std::string when = timestamp(r.year, r.month, r.day, r.hour, r.minute, r.second);
        std::vector<std::string> fields = messageFields(r.text);
        if (invocation.json) {
            // Each field is encoded as a JSON string first, since jsonArray joins elements that
            // are already JSON and addRaw inserts the result without quoting it again.
            std::vector<std::string> quoted;
            for (const std::string& field : fields) quoted.push_back(jsonString(field));
            json.push_back(JsonObject()
                               .add("time", when)
                               .add("direction", directionName(r.direction))
                               .add("type", messageTypeName(r.type))
                               .addRaw("fields", jsonArray(quoted))
                               .str());
            // JSON records are only collected here and come out as one array after the loop, while
            // text records are printed as they are read.
            continue;
        }
        std::string text;
        for (const std::string& field : fields) {
            // The separator depends on the text gathered so far, so empty fields at the start add
            // none: an empty field followed by "a" prints as "a".
            if (!text.empty())
                text += " | ";
            // A newline inside a field becomes a space, which keeps a record with a multiline
            // message on one output line.
            for (char c : field) text += c == '\n' ? ' ' : c;
        }
        std::printf("%s %s %s: %s\n", when.c_str(), directionName(r.direction),
                    messageTypeName(r.type).c_str(), text.c_str());
    }
    if (invocation.json)
        std::printf("%s\n", jsonArray(json).c_str());
    return kExitDone;
}

}  // namespace telvo::ctl
