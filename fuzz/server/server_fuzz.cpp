// The server's packet handlers against any sequence of datagrams. An input is
// a list of chunks: a kind byte, a 16-bit length and that many bytes. Kind 0
// is a raw datagram; kinds 1 and 2 are a command (16 bits), a sequence number
// (16 bits) and parameters, sent with a valid check code as Alice or Bob, so
// the fuzzer gets past the header checks to logons, lists and messages.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <arpa/inet.h>

#include "core/protocol/codec/bytes.h"
#include "core/protocol/codec/v5codec.h"
#include "server/server.h"

namespace {

struct Sender {
    uint32_t uin;
    uint32_t sessionId;
    uint16_t port;
};
constexpr Sender kSenders[] = {{1001, 0x11, 4001}, {1002, 0x22, 4002}};

telvo::server::Server& server() {
    static telvo::server::Accounts accounts;
    static telvo::server::Server* shared = [] {
        accounts.addDemo();
        telvo::server::ServerOptions options;
        options.port = 0;
        auto* created = new telvo::server::Server(options, accounts);
        std::string error;
        created->start(error);
        return created;
    }();
    return *shared;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    telvo::server::Server& target = server();
    telvo::v5::LinearRandom random(7);
    uint32_t from = htonl(0x7F000002);
    for (size_t at = 0; at + 3 <= size;) {
        uint8_t kind = data[at];
        size_t length = telvo::v5::get16(data + at + 1);
        at += 3;
        if (length > size - at || length > telvo::v5::kMaxDatagram)
            return 0;
        const uint8_t* chunk = data + at;
        at += length;
        if (kind == 0 || kind > 2) {
            target.feed(chunk, length, from, 4000);
            continue;
        }
        if (length < 4)
            continue;
        const Sender& sender = kSenders[kind - 1];
        uint16_t sequence = telvo::v5::get16(chunk + 2);
        telvo::v5::ClientHeader header{sender.uin, sender.sessionId, telvo::v5::get16(chunk),
                                       sequence, sequence};
        // like the client, a packet without parameters carries 4 filler bytes
        std::vector<uint8_t> parameters(chunk + 4, chunk + length);
        if (parameters.empty())
            parameters.assign(4, 0);
        std::vector<uint8_t> wire =
            telvo::v5::encode(header, parameters.data(), parameters.size(), random);
        target.feed(wire.data(), wire.size(), from, sender.port);
    }
    return 0;
}
