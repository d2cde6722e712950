// Bytes arriving on the command channel, at either end. The session's end
// reads request frames and answers every request block it may answer without
// leaving the machine; telvo-ctl's end reads reply frames and prints them.
// No fault, and every frame read back is within the channel's limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/lockedlist.h"
#include "core/session/sessionthreads.h"
#include "platform/commandchannel.h"
#include "platform/commandwire.h"
#include "telvo/contacts.h"
#include "telvo/net.h"
#include "telvo/session.h"
#include "tools-cli/telvo-ctl/ctlrequest.h"

namespace {

constexpr uint32_t kUin = 1001;
constexpr uint32_t kContact = 4242;
constexpr int kDeadlineMs = 50;
constexpr uint32_t kRequestReply = 5;
// Request types answered here: the rest open connections or start transfers.
constexpr uint8_t kAnswered[] = {1, 2, 4, 5, 6, 7};

ICQSession* session() {
    static ICQSession* shared = [] {
        auto* s = new ICQSession;
        s->uin = kUin;
        s->running.store(0);  // no waits for a main window
        s->udpSocket.store(ICQOpenUDP());
        ICQBindSocket(s->udpSocket.load(), 0);
        s->serverAddress.store(htonl(INADDR_LOOPBACK));
        s->serverPort.store(9);
        s->mode.store(0);
        s->flags.store(SF_LOGGED_ON);
        telvo::createList(&s->memory, &s->pendingPackets);
        telvo::createList(&s->memory, &s->contacts);
        telvo::createList(&s->memory, &s->systemEvents);
        ICQAddUser(s, kContact, "friend", nullptr, nullptr, nullptr, nullptr, UF_CONFIRMED);
        return s;
    }();
    return shared;
}

bool answered(uint8_t type) {
    for (uint8_t allowed : kAnswered)
        if (type == allowed)
            return true;
    return false;
}

// The input waits in a socket whose other end is already shut, as a client
// that wrote its bytes and stopped would leave it.
int socketWith(const uint8_t* data, size_t size) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        return -1;
    telvo::platform::wire::writeFully(ends[1], data, size);
    ::close(ends[1]);
    return ends[0];
}

void sessionSide(const uint8_t* data, size_t size) {
    int fd = socketWith(data, size);
    if (fd < 0)
        return;
    using namespace telvo::platform;
    while (auto frame = wire::readRequest(fd, kDeadlineMs)) {
        if (frame->data.size() > kMaxCommandData)
            std::abort();
        if (frame->code != kRequestReply || frame->data.size() < 3 || !answered(frame->data[2]))
            continue;
        size_t before = frame->data.size();
        telvo::session::answerRequestBlock(session(), frame->data);
        if (frame->data.size() != before)
            std::abort();  // answers are written into the request's own block
        telvo::listClear(session()->pendingPackets);
    }
    ::close(fd);
}

void clientSide(const uint8_t* data, size_t size) {
    int fd = socketWith(data, size);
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
