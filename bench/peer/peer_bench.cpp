// File transfer between two sessions on loopback against a plain TCP copy of
// the same file, and the direct-message round trip. The file size is 1 GiB;
// TELVO_BENCH_BYTES sets another.
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/peer/link.h"
#include "core/peer/peerfixture.h"

namespace fs = std::filesystem;
using namespace peertest;

namespace {

// Measures a file copy over plain TCP, the same copy between two peers, and the round trip of a
// direct message. The plain copy leaves its rate in this variable and the peer transfer divides
// its own rate by it, so the plain copy has to run first; while it is zero the ratio is left out.
// Both copies read the one source file that Workspace makes, write into its "in" folder and delete
// the result after the iteration.
double g_plainBytesPerSecond = 0;

// Reads plain decimal digits and stops at the first other character, so "1G" means 1 byte. It is
// asked again at each use, so the variable must stay the same through the run.
uint64_t benchBytes() {
    const char* text = std::getenv("TELVO_BENCH_BYTES");
    return text ? std::strtoull(text, nullptr, 10) : (1ull << 30);
}

// User and system time of the whole process. Both ends of a transfer run in it, so the difference
// of two calls covers sender and receiver together.
double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

struct Workspace {
    fs::path root;
    fs::path source;
    Workspace() {
        // mkdtemp() writes the final name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/telvo-bench-XXXXXX";
        root = ::mkdtemp(pattern);
        fs::create_directories(root / "out");
        fs::create_directories(root / "in");
        source = root / "out" / "big.bin";
        int fd = ::open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char> block(1 << 20);
        // The bytes start 7, 138, 13 and repeat every 256, with each value once per run.
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 7);
        // The last block is cut to fit: 1500000 bytes are written as 1048576 and then 451424.
        for (uint64_t done = 0; done < benchBytes(); done += block.size()) {
            size_t part =
                static_cast<size_t>(std::min<uint64_t>(block.size(), benchBytes() - done));
            if (::write(fd, block.data(), part) != static_cast<ssize_t>(part))
                break;
        }
        ::close(fd);
    }
    ~Workspace() { fs::remove_all(root); }
};

Workspace& workspace() {
    // Made on the first call, which the benchmarks do before they start their clocks, so writing
    // the source file is not timed. The folder is removed at exit.
    static Workspace space;
    return space;
}

// 1 GiB in 2 seconds shows as 512 MiB/s. The CPU time is scaled to one GiB, so runs with different
// file sizes can be compared.
void report(benchmark::State& state, double seconds, double cpu) {
    double bytes = static_cast<double>(benchBytes());
    state.counters["MiB/s"] = bytes / seconds / (1 << 20);
    state.counters["CPU_s_per_GiB"] = cpu / (bytes / (1 << 30));
}

// The reference: one thread reads the file and sends 64 KiB chunks, the other
// receives them into a file.
void BM_PlainTcpCopy(benchmark::State& state) {
    Workspace& space = workspace();
    for (auto _ : state) {
        uint16_t port = 0;
        // Listening starts before the receiver thread does, so the connect below can succeed even
        // if that thread has not reached its accept yet. The port it connects to is the one
        // written back here.
        int listener = telvo::peer::openListener(0, &port);
        fs::path target = space.root / "in" / "plain.bin";
        auto start = std::chrono::steady_clock::now();
        double cpu = cpuSeconds();
        std::thread receiver([&] {
            int fd = telvo::peer::acceptOn(listener, nullptr, nullptr);
            int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            std::vector<char> buffer(1 << 16);
            for (;;) {
                // Zero means that the sender has shut down its side: the normal end of the copy.
                ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
                if (got <= 0)
                    break;
                if (::write(out, buffer.data(), static_cast<size_t>(got)) != got)
                    break;
            }
            ::close(out);
            ::close(fd);
        });
        int fd = telvo::peer::connectTo(telvo::peer::kLoopback, port);
        int in = ::open(space.source.c_str(), O_RDONLY);
        std::vector<char> buffer(1 << 16);
        for (;;) {
            ssize_t got = ::read(in, buffer.data(), buffer.size());
            if (got <= 0)
                break;
            // MSG_NOSIGNAL turns a closed connection into an error result; without it SIGPIPE
            // would end the process.
            if (::send(fd, buffer.data(), static_cast<size_t>(got), MSG_NOSIGNAL) != got)
                break;
        }
        ::close(in);
        ::shutdown(fd, SHUT_WR);
        // The clock stops only after the receiver has written its last bytes. The shutdown before
        // this is what ends its loop; without it the join would wait forever.
        receiver.join();
        ::close(fd);
        ::close(listener);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        report(state, seconds, cpuSeconds() - cpu);
        g_plainBytesPerSecond = static_cast<double>(benchBytes()) / seconds;
        state.SetIterationTime(seconds);
        fs::remove(target);
    }
    state.SetBytesProcessed(static_cast<int64_t>(benchBytes() * state.iterations()));
}

void BM_PeerFileTransfer(benchmark::State& state) {
    Workspace& space = workspace();
    for (auto _ : state) {
        // New peers for each iteration. They are connected before the clock starts, so the time
        // covers the request, its acceptance and the data, but not the connecting.
        TestPeer a(1001);
        TestPeer b(2002);
        b.set("Received", (space.root / "in").string());
        a.set("NICK", "alice");
        a.knowEachOther(b);
        telvo::peer::connectContact(a.session(), b.uin());
        waitUntil([&] { return telvo::peer::isConnected(b.session(), a.uin()); });
        auto start = std::chrono::steady_clock::now();
        double cpu = cpuSeconds();
        ICQRequestFile(a.session(), 0, b.uin(), "bench", space.source.c_str());
        waitUntil([&] { return !b.delivered().empty(); });
        Delivered request = b.delivered().front();
        // The answer carries the sequence number of the delivered request.
        auto message = makeMessage(MSG_FILE, request.text, request.sequence);
        ICQAcceptRequest(b.user(a.uin()), message.get());
        auto ended = [](TestPeer& peer) {
            auto events = peer.fileEvents();
            return std::find(events.begin(), events.end(), FILE_ENDED + 1) != events.end();
        };
        // Both sides have to report the end, so the time includes the receiver's finish. The limit
        // is given explicitly because a large file takes long.
        waitUntil([&] { return ended(a) && ended(b); }, 600000);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        report(state, seconds, cpuSeconds() - cpu);
        // 0.8 means that the transfer reaches 80 percent of the plain copy's rate.
        if (g_plainBytesPerSecond > 0)
            state.counters["ratio_to_plain"] =
                static_cast<double>(benchBytes()) / seconds / g_plainBytesPerSecond;
        state.SetIterationTime(seconds);
        // Compares the size only, not the content, and does so after the time has been taken.
        if (fs::file_size(space.root / "in" / "big.bin") != benchBytes())
            state.SkipWithError("the received file is incomplete");
        fs::remove(space.root / "in" / "big.bin");
    }
    state.SetBytesProcessed(static_cast<int64_t>(benchBytes() * state.iterations()));
}

void BM_DirectMessageRoundTrip(benchmark::State& state) {
    TestPeer a(1001);
    TestPeer b(2002);
    // With this mode and the text set under msg:0001, b has an away message to answer with; the
    // loop takes a rise in a's awayCount as the end of the round trip.
    b.session()->mode = 0x0001;
    b.set("msg:0001", "away");
    a.knowEachOther(b);
    telvo::peer::connectContact(a.session(), b.uin());
    waitUntil([&] { return telvo::peer::isConnected(b.session(), a.uin()); });
    for (auto _ : state) {
        // Read before sending: a quick answer could otherwise be counted already, and the wait
        // would never end.
        int before = a.awayCount.load();
        ICQMsgDirect(a.session(), 0, b.uin(), MSG_TEXT, "ping", nullptr, 0);
        while (a.awayCount.load() == before) std::this_thread::yield();
    }
}

}  // namespace

// Registered first because benchmarks run in this order, and the transfer below needs the plain
// rate. Manual time makes the library use the seconds each iteration reports, without setup and
// cleanup.
BENCHMARK(BM_PlainTcpCopy)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerFileTransfer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectMessageRoundTrip)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
