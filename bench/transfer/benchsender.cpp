// A plug-in for the file-transfer benchmark: in the process started with
// TELVO_BENCH_GO it offers a file to TELVO_BENCH_PEER each time the go file
// names a new round ("ROUND PATH"), through the real request path; a round
// "ROUND flood:N" sends N direct messages of 900 bytes instead and then writes
// N to the go file's name plus ".done". In any other process it unloads
// itself at once.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "telvo/message.h"
#include "telvo/peer.h"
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

constexpr size_t kFloodText = 900;

void flood(ICQSession* session, uint32_t peer, long count, const std::string& doneFile) {
    const std::string text(kFloodText, 'f');
    long sent = 0;
    for (long i = 0; i < count && !sender().stop.load(); ++i)
        sent += ICQMsgDirect(session, 0, peer, MSG_TEXT, text.c_str(), nullptr, 0) == 1 ? 1 : 0;
    std::ofstream(doneFile + ".tmp") << sent << "\n";
    std::rename((doneFile + ".tmp").c_str(), doneFile.c_str());
}

void run(ICQSession* session) {
    Sender& s = sender();
    int done = 0;
    while (!s.stop.load()) {
        std::ifstream go(s.goFile);
        int round = 0;
        std::string path;
        if (go >> round >> path && round > done) {
            if (path.rfind("flood:", 0) == 0) {
                flood(session, s.peer, std::strtol(path.c_str() + 6, nullptr, 10),
                      s.goFile + ".done");
                done = round;
            } else if (ICQRequestFile(session, 0, s.peer, "bench", path.c_str()) == 1) {
                // the peer connection may still be opening: tried until it takes
                done = round;
            }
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
