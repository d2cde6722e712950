// Test plug-in: a history keeper (caption from string 99) whose menu answers
// with the command it was given, and which notes its events in a file named by
// the environment variable TELVO_TEST_PLUGIN_LOG.
#include <cstdio>
#include <cstdlib>

#include "telvo/plugin.h"

namespace {

void note(const char* what, int value) {
    const char* path = std::getenv("TELVO_TEST_PLUGIN_LOG");
    if (path == nullptr)
        return;
    if (FILE* out = std::fopen(path, "a")) {
        std::fprintf(out, "%s %d\n", what, value);
        std::fclose(out);
    }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void ICQPInitialize(ICQSession*, TelvoWindow) {
    note("initialize", 0);
}
__attribute__((visibility("default"))) void ICQPTerminate(ICQSession*) {
    note("terminate", 0);
}
__attribute__((visibility("default"))) void ICQPSystemEvent(ICQSession*, int event) {
    note("system", event);
}
__attribute__((visibility("default"))) void ICQPUserEvent(ICQSession*, ICQUser*, int event) {
    note("user", event);
}
__attribute__((visibility("default"))) void ICQPMessageChanged(ICQSession*, uint32_t uin,
                                                               ICQMessage*) {
    note("changed", static_cast<int>(uin));
}
__attribute__((visibility("default"))) intptr_t ICQPMenu(ICQSession*, ICQUser*, int command,
                                                         TelvoWindow) {
    return 1000 + command;
}
__attribute__((visibility("default"))) const char* ICQPQueryString(int id) {
    return id == ICQP_STRING_ALTCAPTION ? "History" : nullptr;
}
// Built for a later interface than the core's? Only when asked to be.
__attribute__((visibility("default"))) int ICQPInterfaceVersion(void) {
    return std::getenv("TELVO_TEST_PLUGIN_FUTURE") != nullptr ? TELVO_PLUGIN_INTERFACE + 1
                                                              : TELVO_PLUGIN_INTERFACE;
}

}  // extern "C"
