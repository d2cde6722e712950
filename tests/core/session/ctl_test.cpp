// telvo-ctl: its command lines, its printed answers, and the real program
// against a session of this process.
#include <cstdio>

#include <spawn.h>
#include <sys/wait.h>

#include "sessionfixture.h"
#include "tools-cli/telvo-ctl/ctlrequest.h"

extern char** environ;

namespace telvo::test {
namespace {

// Status words become numbers: away is 1 and dnd is 0x13, while 0x20 is taken as given. Offline
// and -1 both become 0x1FF. The commands from send onward share request 5 and differ only in the
// type inside their block.
TEST(CtlCommandLine, ParsesEveryCommand) {
    struct Case {
        std::vector<std::string> arguments;
        uint32_t request;
        int64_t value;
        int type;  // request 5's block type, 0 for none
    } cases[] = {
        {{"12", "show"}, 1, 0, 0},
        {{"12", "raise"}, 2, 0, 0},
        {{"12", "close"}, 3, 0, 0},
        {{"12", "status", "away"}, 4, 1, 0},
        {{"12", "status", "offline"}, 4, 0x1FF, 0},
        {{"12", "status", "-1"}, 4, 0x1FF, 0},
        {{"12", "status", "0x20"}, 4, 0x20, 0},
        {{"12", "status", "dnd"}, 4, 0x13, 0},
        {{"12", "send", "34", "hello there"}, 5, 0, 1},
        {{"12", "query-status", "34"}, 5, 0, 2},
        {{"12", "connect", "34"}, 5, 0, 3},
        {{"12", "query-connection", "34"}, 5, 0, 4},
        {{"12", "session"}, 5, 0, 5},
        {{"12", "user-field", "34", "email"}, 5, 0, 6},
        {{"12", "unread"}, 5, 0, 7},
        {{"12", "unread", "--json"}, 5, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        std::string error;
        auto request = ctl::parseCommand(c.arguments, &error);
        ASSERT_TRUE(request) << error;
        EXPECT_EQ(request->uin, 12u);
        EXPECT_EQ(request->request, c.request);
        EXPECT_EQ(request->value, c.value);
        // Byte 2 of a block is its type, so the length is asserted before that byte is read.
        if (c.type != 0) {
            ASSERT_GE(request->block.size(), 3u);
            EXPECT_EQ(request->block[2], c.type);
        }
    }
    std::string ignored;
    auto send = ctl::parseCommand({"12", "send", "34", "hi"}, &ignored);
    ASSERT_TRUE(send);
    // In a send block the target UIN starts at byte 3, low byte first, and the text at byte 9.
    // Reading it as a C string also relies on the zero at its end.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(send->block.data() + 9)), "hi");
    EXPECT_EQ(send->block[3], 34);
}

TEST(CtlCommandLine, RefusesBadUsage) {
    // Besides missing and surplus words this covers the limits: UIN 0, a UIN that does not fit 32
    // bits, and a text of 5000 characters.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"12"},
        {"x12", "show"},
        {"0", "show"},
        {"99999999999", "show"},
        {"12", "dance"},
        {"12", "show", "extra"},
        {"12", "status"},
        {"12", "status", "sleepy"},
        {"12", "send", "34"},
        {"12", "send", "34", std::string(5000, 'a')},
        {"12", "user-field", "34", "shoe"},
        {"12", "query-status", "abc"},
        {"12", "unread", "--yaml"},
    };
    for (const auto& arguments : bad) {
        std::string error;
        EXPECT_FALSE(ctl::parseCommand(arguments, &error));
        // A refusal must come with an explanation, not just an empty result.
        EXPECT_FALSE(error.empty());
    }
}

TEST(CtlCommandLine, PrintsAnswersForScripts) {
    std::string out;
    // Two zero bytes mean success, then come type 5, the connecting flag and a four-byte mode,
    // here -1. The block ends before the connection fields, so those lines are left out rather
    // than printed as zeros.
    std::vector<uint8_t> session = {0, 0, 5, 1, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(ctl::describeAnswer(session, &out), 0);
    EXPECT_EQ(out, "connecting 1\nmode -1\n");
    // the resend count sits at [13..16], after the connection fields
    std::vector<uint8_t> full(17, 0);
    full[2] = 5;
    // Byte 8 is the connection state, and the retry delay of 118 starts at byte 9, low byte first.
    full[8] = 3;  // lost
    full[9] = 118;
    full[13] = 7;
    EXPECT_EQ(ctl::describeAnswer(full, &out), 0);
    EXPECT_EQ(out, "connecting 0\nmode 0\nconnection lost\nretry-in 118\nresends 7\n");
    full[8] = 9;  // a state this program does not know yet
    EXPECT_EQ(ctl::describeAnswer(full, &out), 0);
    EXPECT_NE(out.find("connection unknown\n"), std::string::npos);
    // The UIN 34 fills bytes 3 to 6 and the status bytes 7 to 10. Low byte first, 11 00 02 00
    // gives 0x20011, which is printed in decimal as 131089.
    std::vector<uint8_t> status = {0, 0, 2, 34, 0, 0, 0, 0x11, 0, 2, 0};
    EXPECT_EQ(ctl::describeAnswer(status, &out), 0);
    EXPECT_EQ(out, std::to_string(0x20011) + "\n");
    // FF FF in the first two bytes reads as -1, a failure. The output is emptied as well, so text
    // from an earlier answer cannot remain.
    std::vector<uint8_t> failed = {0xFF, 0xFF, 2};
    EXPECT_EQ(ctl::describeAnswer(failed, &out), -1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(ctl::describeAnswer({}, &out), -1);
}

// A nick comes from the network: it never breaks a line or a JSON string, and
// an entry that claims more bytes than the block holds ends the listing.
TEST(CtlCommandLine, PrintsUnreadEntriesSafely) {
    std::vector<uint8_t> block = {0, 0, 7, 3, 0, 3, 0};
    // Writes the UIN and the count low byte first, then one length byte and the nick. The claimed
    // length is separate from the real one so that an entry can lie about it.
    auto entry = [&](uint32_t uin, uint32_t count, const std::string& nick, size_t claimed) {
        for (int i = 0; i < 4; ++i) block.push_back(uint8_t(uin >> (8 * i)));
        for (int i = 0; i < 4; ++i) block.push_back(uint8_t(count >> (8 * i)));
        block.push_back(uint8_t(claimed));
        block.insert(block.end(), nick.begin(), nick.end());
    };
    entry(1002, 2, "Bob", 3);
    // The nick is 7 bytes with its line feed and its 01 byte. Plain output turns each of those two
    // into a space, while JSON keeps them as escapes.
    entry(77, 1, "Ev\"il\n\x01", 7);
    // Claims 200 bytes where 3 follow. The entry is left out of both listings, yet the answer
    // still counts as a success.
    entry(78, 9, "cut", 200);
    std::string out;
    EXPECT_EQ(ctl::describeAnswer(block, &out), 0);
    EXPECT_EQ(out, "1002 2 Bob\n77 1 Ev\"il  \n");
    EXPECT_EQ(ctl::describeAnswer(block, &out, true), 0);
    EXPECT_EQ(out,
              "{\"uin\":1002,\"count\":2,\"nick\":\"Bob\"}\n"
              "{\"uin\":77,\"count\":1,\"nick\":\"Ev\\\"il\\u000a\\u0001\"}\n");
}

// Runs telvo-ctl and returns its exit status with what it printed.
int runCtl(const std::vector<std::string>& arguments, std::string* output) {
    const char* bin = std::getenv("TELVO_TEST_BIN");
    std::string command = std::string(bin != nullptr ? bin : ".") + "/telvo-ctl";
    // The command goes through a shell, so each argument is quoted to keep its spaces. An argument
    // must not contain a single quote itself.
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    output->clear();
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) *output += buffer;
    int status = ::pclose(pipe);
    // A program ended by a signal has no exit status and gives -1, the same as a pipe that could
    // not be opened.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr uint32_t kFriend = 5150;

using CtlProgram = SessionTest;

TEST_F(CtlProgram, AnswersThroughTheRealChannel) {
    // The hooks stand in for the contact list and know only kFriend. For another UIN they return
    // -1, which the program turns into exit status 1.
    sessionHooks().contactMode = [](ICQSession*, uint32_t uin, int32_t* mode) {
        if (uin != kFriend)
            return -1;
        *mode = 1;
        return 0;
    };
    sessionHooks().queryUserField = [](ICQSession*, uint32_t uin, int selector, char* buffer,
                                       size_t size) {
        if (uin != kFriend)
            return -1;
        // Selector 1 is what the field name nick arrives as. Other fields of the friend are found
        // but empty.
        std::snprintf(buffer, size, "%s", selector == 1 ? "Buddy" : "");
        return 0;
    };
    ICQSession* session = start();
    ASSERT_NE(session, nullptr);
    const std::string uin = std::to_string(m_uin);
    std::string out;
    EXPECT_EQ(runCtl({uin, "session"}, &out), 0);
    EXPECT_EQ(out, "connecting 0\nmode -1\nconnection offline\nretry-in 0\nresends 0\n");
    EXPECT_EQ(runCtl({uin, "query-status", std::to_string(kFriend)}, &out), 0);
    EXPECT_EQ(out, "1\n");
    EXPECT_EQ(runCtl({uin, "query-status", "999"}, &out), 1);
    EXPECT_EQ(runCtl({uin, "user-field", std::to_string(kFriend), "nick"}, &out), 0);
    EXPECT_EQ(out, "Buddy\n");
    // No session runs under this UIN. Exit status 2 sets that apart from 1, where a session did
    // answer but refused the request.
    EXPECT_EQ(runCtl({std::to_string(m_uin + 1000), "session"}, &out), 2);
}

}  // namespace
}  // namespace telvo::test
