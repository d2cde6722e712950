// Bytes arriving on the command channel, at either end. The session's end
// reads request frames and answers every request block it may answer without
// leaving the machine; telvo-ctl's end reads reply frames and prints them.
// No fault, and every frame and answer is within the channel's limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/lockedlist.h"
#include "core/session/sessionthreads.h"
#include "fuzz/support/streamfuzz.h"
#include "platform/commandchannel.h"
#include "platform/commandwire.h"
#include "tools-cli/telvo-ctl/ctlrequest.h"

namespace {

constexpr int kDeadlineMs = 50;
constexpr uint32_t kRequestReply = 5;
// Request types answered here. The rest open connections, start transfers or
// chats, offer local files, or add contacts without bound.
constexpr uint8_t kAnswered[] = {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 14, 16, 18, 20, 21, 22};

bool answered(uint8_t type) {
    for (uint8_t allowed : kAnswered)
        if (type == allowed)
            return true;
    return false;
}

void sessionSide(const uint8_t* data, size_t size) {
    int fd = telvo::fuzz::socketWith(data, size);
    if (fd < 0)
        return;
    using namespace telvo::platform;
    while (auto frame = wire::readRequest(fd, kDeadlineMs)) {
        if (frame->data.size() > kMaxCommandData)
            std::abort();
        if (frame->code != kRequestReply || frame->data.size() < 3 || !answered(frame->data[2]))
            continue;
        telvo::session::answerRequestBlock(telvo::fuzz::serverSession(), frame->data);
        if (frame->data.size() > kMaxCommandData)
            std::abort();  // every answer must fit one reply frame
        telvo::listClear(telvo::fuzz::serverSession()->pendingPackets);
    }
    ::close(fd);
}

void clientSide(const uint8_t* data, size_t size) {
    int fd = telvo::fuzz::socketWith(data, size);
    if (fd < 0)
        return;
    while (auto reply = telvo::platform::wire::readReply(fd, kDeadlineMs)) {
        if (reply->size() > telvo::platform::kMaxCommandData)
            std::abort();
        std::string output;
        telvo::ctl::describeAnswer(*reply, &output);
    }
    ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 256 * 1024)
        return 0;
    if (data[0] & 1)
        clientSide(data + 1, size - 1);
    else
        sessionSide(data + 1, size - 1);
    return 0;
}
