// telvo-ctl send-file: offers each PATH in turn, waits for the contact's
// answer and prints the progress until the transfer ends.
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "tools-cli/telvo-ctl/ctlcommands.h"
#include "tools-cli/telvo-ctl/ctljson.h"

namespace telvo::ctl {

namespace {

constexpr uint8_t kFileOffer = 15;
constexpr uint8_t kFileProgress = 16;
constexpr long kDefaultTimeout = 300;
constexpr size_t kMaxDescription = 450;

// Transfer states (telvo/transfer.h).
constexpr uint8_t kRequested = 128;
constexpr uint8_t kSent = 137;
constexpr uint8_t kEnded = 5;
constexpr uint8_t kRunningBit = 0x80;

// A state with no case prints as the bare word "state"; the number behind it reaches the user
// through the "code" member of the JSON form.
const char* stateName(uint8_t state) {
    switch (state) {
        case kRequested:
            return "waiting";
        case 129:
        case 130:
            return "connecting";
        case 131:
            return "sending";
        case kSent:
        case kEnded:
            return "sent";
        case 134:
        case 133:
            return "cancelled";
        case 135:
            return "timed-out";
        case 138:
            return "failed";
        case 139:
            return "skipped";
        default:
            return "state";
    }
}

// The step an offer was at when its time ran out.
const char* stepMissed(uint8_t state) {
    switch (state) {
        case kRequested:
            return "no answer from the contact in time (waiting for the answer)";
        case 129:
            return "no connection to the contact's file listener in time (connecting)";
        case 130:
            return "the contact did not start the transfer in time (handshake)";
        default:
            return "the transfer did not end in time (sending)";
    }
}

// One poll's view of an operation. State 0, the default, is what offerOne sets once the session no
// longer knows the operation, and it is reported as sent.
struct Progress {
    bool refused = false;
    uint8_t state = 0;
    uint32_t fileNumber = 0, fileCount = 0;
    uint64_t done = 0, total = 0;
};

// The reads follow the field order of the answer, and the first one that fails stops the rest. The
// caller must check the return value before it uses the numbers, since a cut-short answer leaves
// the structure only partly filled.
bool readProgress(Answer& answer, Progress& progress) {
    uint32_t low = 0, high = 0, totalLow = 0, totalHigh = 0;
    bool ok = answer.u8(progress.state) && answer.u32(progress.fileNumber) &&
              answer.u32(progress.fileCount) && answer.u32(low) && answer.u32(high) &&
              answer.u32(totalLow) && answer.u32(totalHigh);
    uint8_t refused = 0;
    ok = ok && answer.u8(refused);
    progress.refused = refused != 0;
    // Each size arrives as two 32-bit halves. The cast has to come before the shift, because
    // shifting a 32-bit value by 32 is undefined; high 1 and low 5 give 4294967301.
    progress.done = static_cast<uint64_t>(high) << 32 | low;
    progress.total = static_cast<uint64_t>(totalHigh) << 32 | totalLow;
    return ok;
}

void show(const Invocation& invocation, const std::string& path, const Progress& p) {
    // State 0 is shown as 137, so both the printed name and the JSON code read as a sent file.
    uint8_t state = p.state == 0 ? kSent : p.state;
    // A refusal overrides the name of the state, while the JSON code still carries the state that
    // came with it.
    const char* name = p.refused ? "refused" : stateName(state);
    std::string text = std::string(name) + " " + std::to_string(p.done) + "/" +
                       std::to_string(p.total) + " " + path;
    emit(invocation, text,
         JsonObject()
             .add("file", path)
             .add("state", name)
             .add("code", state)
             .add("bytes", static_cast<int64_t>(p.done))
             .add("total", static_cast<int64_t>(p.total))
             .str());
}

int offerOne(const Invocation& invocation, uint32_t uin, const std::string& path,
             const std::string& description, std::chrono::seconds timeout) {
    Reply offered =
        invocation.channel.request(kFileOffer, uin, Fields().text(description).text(path));
    if (offered.exit != kExitDone)
        return offered.exit;
    uint32_t id = 0;
    if (!offered.answer.u32(id))
        return usageError("the session's answer is cut short");
    auto deadline = std::chrono::steady_clock::now() + timeout;
    Progress last;
    auto lastShown = std::chrono::steady_clock::time_point{};
    while (true) {
        Reply polled = invocation.channel.request(kFileProgress, id, {}, true);
        Progress now;
        // the session forgets the operation once it reported the end
        if (polled.exit != kExitDone || !readProgress(polled.answer, now)) {
            if (polled.result == -5)
                now.state = 0;
            else
                return polled.exit != kExitDone ? polled.exit : kExitRefused;
        }
        bool over = now.refused || now.state == 0 || (now.state & kRunningBit) == 0 ||
                    now.state == kSent || now.state > kSent;
        auto clock = std::chrono::steady_clock::now();
        if (now.state != last.state || over || clock - lastShown >= std::chrono::seconds(1)) {
            if (now.state == 0)
                now.done = now.total = last.total;
            show(invocation, path, now);
            lastShown = clock;
        }
        if (over) {
            if (now.refused) {
                std::fprintf(stderr, "telvo-ctl: %u refused %s\n", uin, path.c_str());
                return kExitPeerRefused;
            }
            bool sent = now.state == 0 || now.state == kSent || now.state == kEnded;
            return sent ? kExitDone : kExitRefused;
        }
        if (clock >= deadline) {
            std::fprintf(stderr, "telvo-ctl: %s: %s\n", path.c_str(), stepMissed(now.state));
            return kExitTimedOut;
        }
        last = now;
        pause(std::chrono::milliseconds(100));
    }
}

}  // namespace

int runSendFile(const Invocation& invocation) {
    auto timeout = numberOption(invocation, "--timeout", kDefaultTimeout, 1, 86400);
    if (!timeout)
        return usageError("--timeout needs seconds from 1 to 86400");
    if (invocation.words.size() < 2)
        return usageError("send-file needs UIN2 and at least one PATH");
    auto uin = uinArgument(invocation.words[0]);
    if (!uin)
        return usageError("not a UIN: " + invocation.words[0]);
    auto found = invocation.named.find("--description");
    std::string description = found == invocation.named.end() ? "" : found->second;
    // The limit counts bytes, so a text in a multibyte encoding reaches it with fewer characters.
    if (description.size() > kMaxDescription)
        return usageError("the description is longer than 450 bytes");
    // the session runs elsewhere: it gets whole paths of files that exist
    std::vector<std::string> paths;
    // Every path is checked before the connection is made, so one wrong name among several means
    // nothing is offered at all. Relative names are resolved against this process's working
    // directory.
    for (size_t i = 1; i < invocation.words.size(); ++i) {
        std::error_code error;
        auto path = std::filesystem::absolute(invocation.words[i], error).lexically_normal();
        // The error of absolute() must be tested first, because is_regular_file() reuses the same
        // variable and clears it on success.
        if (error || !std::filesystem::is_regular_file(path, error))
            return usageError("not a file: " + invocation.words[i]);
        paths.push_back(path.string());
    }
    // The full timeout is handed to the connection and again to each file, so with 300 seconds and
    // two files the command may run for around 900.
    int connected = ensurePeerConnection(invocation.channel, *uin, std::chrono::seconds(*timeout));
    if (connected != kExitDone)
        return connected;
    // Files go strictly one after another. The first that does not end as sent stops the command
    // with its status, and the later ones are not offered.
    for (const std::string& path : paths) {
        int exit = offerOne(invocation, *uin, path, description, std::chrono::seconds(*timeout));
        if (exit != kExitDone)
            return exit;
    }
    return kExitDone;
}

}  // namespace telvo::ctl
