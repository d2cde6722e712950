// telvo-ctl: drives a running session through its command channel.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/commandchannel.h"
#include "telvo/version.h"
#include "tools-cli/telvo-ctl/ctlrequest.h"

namespace {
constexpr int kAnswerTimeoutMs = 10000;
}

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && arguments[0] == "--version") {
        std::printf("telvo-ctl %s\n", TELVO_VERSION);
        return 0;
    }
    if (arguments.size() == 1 && arguments[0] == "--help") {
        std::fputs(telvo::ctl::usage().c_str(), stdout);
        return 0;
    }
    std::string error;
    auto request = telvo::ctl::parseCommand(arguments, &error);
    if (!request) {
        std::fprintf(stderr, "telvo-ctl: %s\n%s", error.c_str(), telvo::ctl::usage().c_str());
        return 1;
    }
    std::vector<uint8_t> answer;
    bool replies = request->request == 5;
    using telvo::platform::CommandResult;
    CommandResult sent = telvo::platform::exchangeCommand(
        request->uin, request->request, request->value, request->block, replies ? &answer : nullptr,
        kAnswerTimeoutMs);
    if (sent == CommandResult::NoSession) {
        std::fprintf(stderr, "telvo-ctl: no session runs for UIN %u\n", request->uin);
        return 2;
    }
    if (sent != CommandResult::Sent) {
        std::fprintf(stderr, "telvo-ctl: the session did not answer\n");
        return 1;
    }
    if (!replies)
        return 0;
    std::string output;
    int16_t result = telvo::ctl::describeAnswer(answer, &output, request->json);
    std::fputs(output.c_str(), stdout);
    return result == 0 ? 0 : 1;
}
