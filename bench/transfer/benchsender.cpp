// A plug-in for the file-transfer benchmark: in the process started with
// TELVO_BENCH_GO it offers a file to TELVO_BENCH_PEER each time the go file
// names a new round ("ROUND PATH"), through the real request path. In any
// other process it unloads itself at once.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "telvo/plugin.h"
#include "telvo/transfer.h"

namespace {

struct Sender {
    std::atomic<bool> stop{false};
    std::thread thread;
    std::string goFile;
    uint32_t peer = 0;
};

Sender& sender() {
    static Sender state;
    return state;
}

void run(ICQSession* session) {
    Sender& s = sender();
    int done = 0;
    while (!s.stop.load()) {
        std::ifstream go(s.goFile);
        int round = 0;
        std::string path;
        if (go >> round >> path && round > done) {
            // the peer connection may still be opening: try until it takes
            if (ICQRequestFile(session, 0, s.peer, "bench", path.c_str()) == 1)
                done = round;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int ICQPInterfaceVersion(void) {
    return TELVO_PLUGIN_INTERFACE;
}

__attribute__((visibility("default"))) int ICQPConfigure(ICQSession*, void*) {
    const char* go = std::getenv("TELVO_BENCH_GO");
    const char* peer = std::getenv("TELVO_BENCH_PEER");
    if (go == nullptr || peer == nullptr)
        return 1;
    sender().goFile = go;
    sender().peer = static_cast<uint32_t>(std::strtoul(peer, nullptr, 10));
    return 0;
}

__attribute__((visibility("default"))) void ICQPInitialize(ICQSession* session, TelvoWindow) {
    Sender& s = sender();
    if (!s.thread.joinable())
        s.thread = std::thread([session] { run(session); });
}

__attribute__((visibility("default"))) void ICQPTerminate(ICQSession*) {
    Sender& s = sender();
    s.stop.store(true);
    if (s.thread.joinable())
        s.thread.join();
}

}  // extern "C"
