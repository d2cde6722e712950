// A file sender's stream after a valid handshake: start, file information,
// data, skips and speeds in any order and shape. No fault, no hang, nothing
// written outside the received-files folder, and the transfer ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <arpa/inet.h>

#include "core/peer/acceptor.h"
#include "core/peer/transferstate.h"
#include "fuzz/support/streamfuzz.h"

using namespace telvo::peer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 64 * 1024)
        return 0;
    telvo::fuzz::enterScratchFolder("filereceive");
    ICQSession* session = telvo::fuzz::peerSession();

    auto transfer = addTransfer(session);
    transfer->direction = FILE_RECEIVING;
    transfer->state = FILE_WAITING;
    transfer->uin = telvo::fuzz::kContactUin;
    // the first byte answers "the file exists" the way a user might
    static const uint8_t kDecisions[] = {FILE_DECIDE_NONE, FILE_DECIDE_ALL | FILE_DECIDE_RESUME,
                                         FILE_DECIDE_ALL | FILE_DECIDE_REPLACE,
                                         FILE_DECIDE_ALL | FILE_DECIDE_SKIP};
    transfer->decision = kDecisions[data[0] % 4];

    Handshake handshake;
    handshake.uin = telvo::fuzz::kContactUin;
    Bytes hello = encodeHandshake(handshake);
    Bytes stream = {static_cast<uint8_t>(hello.size()), static_cast<uint8_t>(hello.size() >> 8)};
    stream.insert(stream.end(), hello.begin(), hello.end());
    stream.insert(stream.end(), data + 1, data + size);

    int fd = telvo::fuzz::socketWith(stream.data(), stream.size());
    if (fd >= 0) {
        uint32_t loopback = htonl(INADDR_LOOPBACK);
        HandshakeGate& gate = state(session)->handshakes;
        auto slot = std::make_shared<HandshakeSlot>(
            gate, gate.admit(fd, loopback, true, HandshakeGate::Clock::now()));
        receiveThread(session, fd, loopback, 5000, slot);
    }
    if (transfer->state != FILE_ENDED && transfer->state != FILE_WAITING)
        std::abort();
    {
        std::lock_guard lock(state(session)->mutex);
        state(session)->transfers.remove(transfer);
    }
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename() != "Received")
            std::abort();  // a name that escaped the folder
    std::filesystem::remove_all("Received");
    return 0;
}
