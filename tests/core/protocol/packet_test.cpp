// The packet layer against crafted datagrams: a socket of the test stands in
// for the login server and sees every packet the session sends.
#include "core/protocol/receiver.h"
#include "protocolfixture.h"
#include "telvo/kit.h"
#include "telvo/message.h"

namespace telvo::test {
namespace {

constexpr uint32_t kUin = 1001;
constexpr uint32_t kFriend = 4242;
constexpr uint32_t kSessionId = 0x01020304;

// Its socket is bound to port 0, so the system picks a free port that port() reads back. Nothing
// is answered from here: the tests inject server packets through deliver() and use drain() only to
// look at what the session sent.
class FakeServer {
  public:
    FakeServer() {
        m_socket = ICQOpenUDP();
        ICQBindSocket(m_socket, 0);
        ICQSetSockTimeout(m_socket, nullptr, nullptr, 1);
    }
    ~FakeServer() { ICQCloseSocket(m_socket); }
    uint16_t port() const { return static_cast<uint16_t>(ICQGetPort(m_socket)); }

    // The plain client packets that arrived, waiting up to a second for each.
    std::vector<std::vector<uint8_t>> drain(size_t atLeast = 0) {
        std::vector<std::vector<uint8_t>> packets;
        for (;;) {
            uint8_t buffer[2048];
            int got = ICQRecvFrom(m_socket, nullptr, nullptr, buffer, sizeof buffer);
            if (got <= 0) {
                if (packets.size() >= atLeast)
                    return packets;
                return packets;
            }
            std::vector<uint8_t> plain;
            // A datagram that v5::decode refuses is not counted, so the sizes the tests compare
            // are numbers of well-formed client packets.
            if (v5::decode(buffer, static_cast<size_t>(got), plain, nullptr))
                packets.push_back(plain);
            // With a count given, the loop stops as soon as that many have arrived and would not
            // notice a later extra packet. With 0 it ends only when the socket falls silent, which
            // is what a test needs to show that nothing more was sent.
            if (atLeast > 0 && packets.size() >= atLeast)
                return packets;
        }
    }

  private:
    int32_t m_socket = -1;
};

uint16_t commandOf(const std::vector<uint8_t>& plain) {
    // Offsets these tests use in a decoded client packet: session number at 10, command at 14,
    // first sequence number at 16, second at 18. The packet must hold at least 16 bytes here, as
    // the length is not checked.
    return v5::get16(plain.data() + 14);
}

class PacketLayer : public ProtocolTest {
  protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        // The port is passed in because no telvo-server is started here, so m_serverPort is still
        // 0.
        m_client = &open(kUin, "pw", {kFriend}, m_fake.port());
        ICQSession* s = m_client->session;
        // The session is put into the logged-on state by hand, without any logon exchange. Packets
        // from serverPacket() pass its checks because they carry the same session number and UIN.
        s->serverAddress.store(htonl(INADDR_LOOPBACK));
        s->serverPort.store(m_fake.port());
        s->sessionId.store(kSessionId);
        s->hostAddress.store(htonl(INADDR_LOOPBACK));
        s->mode.store(0);
        // fetch_or keeps the bits already set, among them SF_LIST_LOADED, which open() waited for.
        s->flags.fetch_or(SF_LOGGED_ON);
    }

    std::vector<uint8_t> serverPacket(uint16_t command, const std::vector<uint8_t>& parameters,
                                      uint16_t sequence, uint32_t uin = kUin,
                                      uint32_t sessionId = kSessionId) {
        // Both sequence fields get the same number. A test that needs them to differ builds its
        // own header.
        v5::ServerHeader header{5, sessionId, command, sequence, sequence, uin};
        return v5::buildServerPacket(header, parameters.data(), parameters.size());
    }
    void deliver(const std::vector<uint8_t>& datagram, uint16_t port = 0) {
        // The packet is handled on the test's own thread, so changes to a contact can be checked
        // as soon as this returns. Messages posted to a window still have to be pumped, hence the
        // waitUntil calls. Port 0 stands for the fake server's own port.
        protocol::processDatagram(m_client->session, datagram.data(), datagram.size(),
                                  htonl(INADDR_LOOPBACK), port != 0 ? port : m_fake.port());
    }
    std::vector<uint8_t> statusChange(int32_t word) {
        std::vector<uint8_t> p;
        v5::Writer(p).u32(kFriend).u32(static_cast<uint32_t>(word));
        return p;
    }
    int userEvents() { return m_client->received(UM_USEREVENT); }

    FakeServer m_fake;
    Client* m_client = nullptr;
};

TEST_F(PacketLayer, RepeatIsAcknowledgedTwiceAndProcessedOnce) {
    // The same bytes go in twice, so both carry sequence number 7 and the second counts as a
    // repeat. It must be acknowledged again, since a sender repeats itself when the first
    // acknowledgement was lost, but the contact must not change twice.
    std::vector<uint8_t> packet = serverPacket(420, statusChange(0x11), 7);
    deliver(packet);
    deliver(packet);
    std::vector<std::vector<uint8_t>> sent = m_fake.drain(2);
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& plain : sent) {
        EXPECT_EQ(commandOf(plain), protocol::kCmdAck);
        EXPECT_EQ(plain.size(), 28u);
        // The acknowledgement returns the number of the packet it answers in the first sequence
        // field.
        EXPECT_EQ(v5::get16(plain.data() + 16), 7);
        EXPECT_EQ(v5::get32(plain.data() + 10), kSessionId);
    }
    EXPECT_EQ(contact(*m_client, kFriend)->mode.load(), 0x11);
    EXPECT_TRUE(waitUntil([&] { return userEvents() == 1; }, m_client->window.get()));
}

TEST_F(PacketLayer, LateRepeatAfterNewerPacketsIsDroppedUntilItLeavesTheWindow) {
    std::vector<uint8_t> early = serverPacket(420, statusChange(0x11), 100);
    deliver(early);
    for (uint16_t i = 1; i <= 63; ++i) deliver(serverPacket(420, statusChange(0x12), 100 + i));
    deliver(early);  // 63 newer pairs: still in the window
    EXPECT_EQ(contact(*m_client, kFriend)->mode.load(), 0x12);
    deliver(serverPacket(420, statusChange(0x12), 164));
    deliver(early);  // pushed out by the 64th newer one
    EXPECT_EQ(contact(*m_client, kFriend)->mode.load(), 0x11);
    // a new session starts with an empty window
    m_client->session->sessionId.store(kSessionId + 1);
    deliver(serverPacket(420, statusChange(0x12), 100, kUin, kSessionId + 1));
    EXPECT_EQ(contact(*m_client, kFriend)->mode.load(), 0x12);
}

TEST_F(PacketLayer, ForeignSessionOrUinIsDroppedUnacknowledged) {
    // Each of the three well-formed packets has its own sequence number, so none can be dropped as
    // a repeat of another. They fail at different stages: wrong session number, wrong UIN, then a
    // good header with too few parameters. The bare three bytes are too short even for a header.
    deliver(serverPacket(420, statusChange(0x11), 1, kUin, kSessionId + 1));
    deliver(serverPacket(420, statusChange(0x11), 2, kUin + 1));
    deliver({1, 2, 3});
    deliver(serverPacket(420, {1, 2, 3}, 3));  // shorter than a status change
    std::vector<std::vector<uint8_t>> sent = m_fake.drain();
    ASSERT_EQ(sent.size(), 1u);  // only the short packet had a valid header
    // Still offline: the short packet was acknowledged, but its parameters were not applied.
    EXPECT_EQ(contact(*m_client, kFriend)->mode.load(), -1);
    std::string log = readFile((m_folder / "sys1001.log").string());
    EXPECT_NE(log.find("Invalid session number received"), std::string::npos);
    EXPECT_NE(log.find("Invalid UIN number received"), std::string::npos);
}

TEST_F(PacketLayer, FloodsOfBadDatagramsAreDumpedAFewTimesAMinute) {
    // The test's clock stands still, so all 50 datagrams fall into the same minute and share one
    // budget.
    for (uint16_t i = 0; i < 50; ++i)
        deliver(serverPacket(420, statusChange(0x11), i, kUin, kSessionId + 1));
    std::string log = readFile((m_folder / "sys1001.log").string());
    size_t dumps = 0;
    for (size_t at = log.find("Invalid session number"); at != std::string::npos;
         at = log.find("Invalid session number", at + 1))
        ++dumps;
    EXPECT_EQ(dumps, protocol::DumpLimits::kPerMinute);
}

TEST(DumpLimits, EachReasonHasItsOwnBudgetAndSummary) {
    protocol::DumpLimits limits;
    std::string lines;
    int admitted = 0;
    // Eight attempts at second 100 use up the budget of five, and the remaining three are only
    // counted. That count is what the summary reports at second 160, once the full minute has
    // passed.
    for (int i = 0; i < 8; ++i)
        admitted += limits.admit("Invalid session number received", 100, lines) ? 1 : 0;
    EXPECT_EQ(admitted, 5);
    EXPECT_TRUE(limits.admit("Unknown UDP command", 110, lines)) << "another reason";
    EXPECT_TRUE(limits.admit("Something new", 110, lines));
    EXPECT_EQ(lines, "");
    EXPECT_EQ(limits.settle(159), "") << "the minute is not over";
    EXPECT_EQ(limits.settle(160), "3 more datagrams with an invalid session number not logged\n");
    EXPECT_EQ(limits.settle(220), "") << "said once";
    // The sixth attempt at second 300 is held back. The one at 361 falls into a new minute, so it
    // is admitted and admit() itself adds the overdue summary to lines, without a call to
    // settle().
    for (int i = 0; i < 6; ++i) limits.admit("Invalid UIN number received", 300, lines);
    EXPECT_TRUE(limits.admit("Invalid UIN number received", 361, lines));
    EXPECT_EQ(lines, "1 more datagram with an invalid UIN not logged\n");
}

TEST_F(PacketLayer, CombinedPacketThatLiesAboutItsPartsKeepsTheWholeOnes) {
    v5::ServerHeader header{5, kSessionId, 0, 0, 0, kUin};
    std::vector<uint8_t> online = serverPacket(420, statusChange(0x20), 50);
    std::vector<uint8_t> combined = v5::buildCombined(header, {online, online});
    // Byte 21 is the low byte of the part count, right after the server header. The datagram was
    // built with two parts, so the third one claimed here lies past its end.
    combined[21] = 3;  // claims a third part
    header.sequence1 = header.sequence2 = 9;
    // The datagram is already built, so sequence number 9 is written straight into its bytes, at
    // offsets 9 and 11.
    v5::put16(combined.data() + 9, 9);
    v5::put16(combined.data() + 11, 9);
    deliver(combined);
    EXPECT_TRUE(
        waitUntil([&] { return m_client->received(UM_FATAL) == 1; }, m_client->window.get()));
    // The parts read before the missing one still take effect, although the datagram as a whole is
    // reported with UM_FATAL.
    EXPECT_EQ(contact(*m_client, kFriend)->mode.load(), 0x20);
    // one acknowledgement for the whole datagram
    EXPECT_EQ(m_fake.drain().size(), 1u);
}

TEST_F(PacketLayer, OldFormatRejectionOnlyFromTheServer) {
    std::vector<uint8_t> rejection = {3, 0, 100, 0, 0, 0};
    // The same bytes are sent twice and differ only in the source port, so the port alone decides
    // whether the rejection counts.
    deliver(rejection, static_cast<uint16_t>(m_fake.port() + 1));
    EXPECT_EQ(m_client->events(ICQ_EVENT_REJECTED), 0);
    deliver(rejection);
    EXPECT_TRUE(waitUntil([&] { return m_client->events(ICQ_EVENT_REJECTED) == 1; }));
}

TEST_F(PacketLayer, ParameterLimitAndFillerBytes) {
    ICQSession* s = m_client->session;
    // 512 parameter bytes are the most sendCommand takes. With one more it returns false, posts
    // UM_FATAL and sends nothing, which is why two packets, not three, arrive and stay pending.
    std::vector<uint8_t> big(512, 7);
    EXPECT_TRUE(protocol::sendCommand(s, 1120, big.data(), big.size()));
    big.push_back(7);
    EXPECT_FALSE(protocol::sendCommand(s, 1120, big.data(), big.size()));
    EXPECT_TRUE(protocol::sendCommand(s, 1100, nullptr, 0));
    std::vector<std::vector<uint8_t>> sent = m_fake.drain(2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].size(), 24u + 512u);
    // Without parameters the packet is still 28 bytes long: the 24 bytes of header and 4 filler
    // bytes.
    EXPECT_EQ(sent[1].size(), 28u);
    EXPECT_TRUE(
        waitUntil([&] { return m_client->received(UM_FATAL) == 1; }, m_client->window.get()));
    EXPECT_EQ(protocol::pendingCount(s), 2u);
}

TEST_F(PacketLayer, AcknowledgementMatchesBothSequenceNumbers) {
    ICQSession* s = m_client->session;
    protocol::sendKeepAlive(s);
    protocol::sendCommand(s, 1120, nullptr, 0);
    std::vector<std::vector<uint8_t>> sent = m_fake.drain(2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(v5::get16(sent[0].data() + 18), 0);  // keep-alive: no second number
    uint16_t second = v5::get16(sent[1].data() + 18);
    EXPECT_NE(second, 0);
    EXPECT_EQ(v5::get16(sent[1].data() + 16), v5::get16(sent[0].data() + 16) + 1);
    uint16_t first = v5::get16(sent[1].data() + 16);
    deliver(serverPacket(10, {}, 0));
    EXPECT_EQ(protocol::pendingCount(s), 2u);
    // the second number alone, as a leftover of an older session would carry it
    v5::ServerHeader half{5, kSessionId, 10, static_cast<uint16_t>(first + 7), second, kUin};
    deliver(v5::buildServerPacket(half, nullptr, 0));
    EXPECT_EQ(protocol::pendingCount(s), 2u);
    v5::ServerHeader header{5, kSessionId, 10, first, second, kUin};
    deliver(v5::buildServerPacket(header, nullptr, 0));
    EXPECT_EQ(protocol::pendingCount(s), 1u);
    EXPECT_TRUE(m_fake.drain().empty());  // acknowledgements are not acknowledged
}

TEST_F(PacketLayer, DumpLinesShowHexAndText) {
    std::string lines = protocol::dumpLines(reinterpret_cast<const uint8_t*>("AB\x01\x7F\xC3~"), 6);
    // One line is always 79 characters and a newline, with the hex on the left and the text from
    // column 50. The bytes 01, 7F and C3 are not printable ASCII and show as dots. Empty input
    // still gives one full line of blanks.
    ASSERT_EQ(lines.size(), 80u);
    EXPECT_EQ(lines.substr(0, 9), "41 42 01 ");
    EXPECT_EQ(lines.substr(50, 6), "AB...~");
    EXPECT_EQ(protocol::dumpLines(nullptr, 0), std::string(79, ' ') + "\n");
}

TEST_F(PacketLayer, StatusWordCarriesTheFlags) {
    ICQSession* s = m_client->session;
    // The low 16 bits hold the status and the high bits the flags. Here 0x00020000 is set by
    // default. With HIDEIP at 0 it is gone, and the two session flags add 0x00110000 between them.
    EXPECT_EQ(protocol::buildStatusWord(s, 1), 0x00020001);
    set(kUin, "HIDEIP", "0");
    s->flags.fetch_or(SF_BEHIND_NAT | SF_WEBPRES);
    EXPECT_EQ(protocol::buildStatusWord(s, 0x13), 0x00110013);
    // -1 means offline and must come back untouched, as flag bits would turn it into another
    // value.
    EXPECT_EQ(protocol::buildStatusWord(s, -1), -1);
}

}  // namespace
}  // namespace telvo::test

namespace telvo::test {
namespace {

std::vector<uint8_t> text(const std::string& value) {
    std::vector<uint8_t> bytes;
    // Strings travel with a two-byte length in front, low byte first. The tests below push such a
    // length by hand when it has to lie.
    v5::Writer(bytes).string(value);
    return bytes;
}

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<uint8_t> uinBytes(uint32_t uin) {
    std::vector<uint8_t> bytes;
    v5::Writer(bytes).u32(uin);
    return bytes;
}

using Handlers = PacketLayer;

TEST_F(Handlers, TruncatedBasicInformationChangesNothing) {
    std::vector<uint8_t> reply =
        join({uinBytes(kFriend), text("Newnick"), text("First"), text("Last")});
    reply.push_back(40);  // e-mail length 40 with nothing behind it
    reply.push_back(0);
    deliver(serverPacket(280, reply, 20));
    // The nick itself arrived whole, yet the contact keeps the one open() gave it: nothing is
    // stored unless the entire reply can be read.
    EXPECT_STREQ(ICQQueryUserNick(contact(*m_client, kFriend)), "c4242");

    std::vector<uint8_t> whole =
        join({uinBytes(kFriend), text("Newnick"), text("First"), text("Last"), text("e@x"), {0}});
    deliver(serverPacket(280, whole, 21));
    ICQUser* fresh = contact(*m_client, kFriend);
    EXPECT_STREQ(ICQQueryUserNick(fresh), "Newnick");
    EXPECT_NE(fresh->flags.load() & UF_NEEDAUTH, 0u);  // byte 0: authorization required
}

TEST_F(Handlers, SearchResultThatRunsPastTheEndPostsNothing) {
    RecordingWindow search;
    ICQSetSearchWindow(m_client->session, search.handle());
    // The count so far is taken first, so a warning posted while the session was opened does not
    // disturb the check.
    int warnings = m_client->received(UM_WARNING);
    std::vector<uint8_t> found = join({uinBytes(77), text("n"), text("f"), text("l")});
    // The length says 200, but a single byte follows.
    found.push_back(200);
    found.push_back(0);
    found.push_back('x');
    deliver(serverPacket(140, found, 30));
    EXPECT_TRUE(waitUntil([&] { return m_client->received(UM_WARNING) == warnings + 1; },
                          m_client->window.get()));
    search.processPending();
    // Checked after the warning has arrived, when the packet is known to have been handled.
    EXPECT_EQ(search.count(5398), 0);

    std::vector<uint8_t> whole =
        join({uinBytes(77), text("n"), text("f"), text("l"), text("e"), {1}});
    deliver(serverPacket(140, whole, 31));
    EXPECT_TRUE(search.waitForMessage(5398));
}

TEST_F(Handlers, PresenceEdgeCases) {
    ICQUser* user = contact(*m_client, kFriend);
    // offline notice for a contact already offline only marks it recently active
    deliver(serverPacket(120, uinBytes(kFriend), 40));
    EXPECT_NE(user->flags.load() & UF_RECENT, 0u);
    EXPECT_EQ(user->mode.load(), -1);

    // In an online notice the UIN is at 0, the address at 4 and the status at 17. The unknown
    // status is stored as it came and only noted in the log.
    std::vector<uint8_t> online(45, 0);
    v5::put32(online.data(), kFriend);
    v5::put32(online.data() + 17, 0x00400000);
    deliver(serverPacket(110, online, 41));
    EXPECT_EQ(user->mode.load(), 0x00400000);
    EXPECT_NE(readFile((m_folder / "sys1001.log").string()).find("Unknown mode 00400000 in c4242"),
              std::string::npos);
    // Taken after the status change above, so the next notice, which differs only in its address,
    // must leave this number as it is.
    int events = userEvents();
    v5::put32(online.data() + 4, htonl(0x0A000001));
    deliver(serverPacket(110, online, 42));
    EXPECT_EQ(user->ip.load(), htonl(0x0A000001));  // addresses update, no event
    EXPECT_EQ(userEvents(), events);
}

TEST_F(Handlers, StoredMessageTextIsWhatFollowsTheHeader) {
    std::vector<uint8_t> stored;
    v5::Writer(stored).u32(kFriend).u16(2026).u8(12).u8(1).u8(9).u8(30).u16(1).u16(7);
    stored.insert(stored.end(), {'a', 'b', 'c', 'd', 'e', 0});
    // 14 bytes of header and 6 of text including its zero. The last header word is 7 although 6
    // bytes follow, and the text must still be exactly those letters.
    ASSERT_EQ(stored.size(), 20u);
    deliver(serverPacket(220, stored, 50));
    // ASSERT matters here: without a message, the result of last() must not be dereferenced. The
    // second parameter of UM_USERMSG is a pointer to the message.
    ASSERT_TRUE(m_client->window->waitForMessage(UM_USERMSG));
    const auto* message =
        reinterpret_cast<const ICQMessage*>(m_client->window->last(UM_USERMSG)->second);
    EXPECT_STREQ(message->text, "abcde");
    EXPECT_EQ(message->year, 2026);
    EXPECT_EQ(message->day, 1);
    EXPECT_EQ(message->hour, 9);
}

}  // namespace
}  // namespace telvo::test
