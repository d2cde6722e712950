#include "tools-cli/telvo-ctl/ctlchannel.h"

#include <cstdio>
#include <thread>

#include "platform/commandchannel.h"

namespace telvo::ctl {

namespace {
constexpr int kAnswerTimeoutMs = 10000;
}

Fields& Fields::u8(uint8_t value) {
    m_bytes.push_back(value);
    return *this;
}

// Low byte first: 0x1234 is stored as 0x34, 0x12.
Fields& Fields::u16(uint16_t value) {
    m_bytes.push_back(static_cast<uint8_t>(value));
    m_bytes.push_back(static_cast<uint8_t>(value >> 8));
    return *this;
}

Fields& Fields::u32(uint32_t value) {
    for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
}

Fields& Fields::text(const std::string& value) {
    m_bytes.insert(m_bytes.end(), value.begin(), value.end());
    m_bytes.push_back(0);
    return *this;
}

std::string refusalReason(int result, uint32_t subject) {
    std::string uin = std::to_string(subject);
    switch (result) {
        case -2:
            return uin + " is not a contact";
        case -3:
            return "not possible now: offline, or no peer connection to " + uin;
        case -4:
            return "nothing pending from " + uin;
        case -5:
            return "the operation is over or unknown";
        case -6:
            return "busy: another search or information request is running";
        case -7:
            return "unknown code page";
        default:
            return "the session refused the request";
    }
}

// Only -4 has a status of its own, so a caller can tell nothing pending from other refusals.
int exitFor(int result) {
    return result == -4 ? kExitNothingPending : kExitRefused;
}

// Sets exit to kExitDone once an answer came, even if the session refused in it; the caller must
// still check the result in the first two bytes.
std::vector<uint8_t> Channel::classic(const std::vector<uint8_t>& block, int* exit) const {
    std::vector<uint8_t> answer;
    using platform::CommandResult;
    CommandResult sent = platform::exchangeCommand(m_uin, platform::kCommandWithReply, 0, block,
                                                   &answer, kAnswerTimeoutMs);
    if (sent == CommandResult::NoSession) {
        std::fprintf(stderr, "telvo-ctl: no session runs for UIN %u\n", m_uin);
        *exit = kExitNoSession;
        return {};
    }
    if (sent != CommandResult::Sent) {
        std::fprintf(stderr, "telvo-ctl: the session did not answer\n");
        *exit = kExitRefused;
        return {};
    }
    *exit = kExitDone;
    return answer;
}

Reply Channel::request(uint8_t type, uint32_t subject, const Fields& fields, bool quiet) const {
    std::vector<uint8_t> block;
    block.reserve(7 + fields.bytes().size());
    // The head: two bytes where the result comes back, the type, then the subject with its low
    // byte first.
    block.push_back(0);
    block.push_back(0);
    block.push_back(type);
    for (int i = 0; i < 4; ++i) block.push_back(static_cast<uint8_t>(subject >> (8 * i)));
    for (uint8_t byte : fields.bytes()) block.push_back(byte);
    Reply reply;
    if (block.size() > platform::kMaxCommandData) {
        std::fprintf(stderr, "telvo-ctl: request too long\n");
        reply.exit = kExitRefused;
        return reply;
    }
    std::vector<uint8_t> answer = classic(block, &reply.exit);
    if (reply.exit != kExitDone)
        return reply;
    // the head must come back whole, naming the same request
    if (answer.size() < 7 || answer[2] != type) {
        std::fprintf(stderr, "telvo-ctl: the session's answer is cut short\n");
        reply.exit = kExitRefused;
        return reply;
    }
    // The cast restores the sign: bytes 0xFC, 0xFF give 0xFFFC, which becomes -4.
    reply.result = static_cast<int16_t>(answer[0] | answer[1] << 8);
    if (reply.result != 0) {
        if (!quiet)
            std::fprintf(stderr, "telvo-ctl: %s\n", refusalReason(reply.result, subject).c_str());
        reply.exit = exitFor(reply.result);
    }
    // Kept after a refusal too, so a caller can still read the fields that came with it.
    reply.answer = Answer(std::move(answer));
    return reply;
}

void pause(std::chrono::milliseconds time) {
    std::this_thread::sleep_for(time);
}

}  // namespace telvo::ctl
