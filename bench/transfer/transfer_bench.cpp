// File transfer between two telvo processes on loopback, through the real file
// request and accept path, against a plain two-process TCP copy of the same
// file with 64 KiB buffers. The two take turns, several rounds; min and median
// MiB/s and the ratio. TELVO_BENCH_MB sets the file size (default 200).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/support/clientprocess.h"
#include "bench/support/demoserver.h"
#include "bench/support/figures.h"
#include "bench/support/summary.h"
#include "core/session/sessionthreads.h"
#include "platform/commandchannel.h"
#include "platform/profile/profilestore.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 5;
constexpr uint32_t kSender = 1001;
constexpr uint32_t kReceiver = 1002;
constexpr size_t kBuffer = 64 * 1024;
constexpr auto kLimit = std::chrono::seconds(60);
using Steady = std::chrono::steady_clock;

// The setting counts decimal megabytes: 200 gives 200,000,000 bytes. The variable is read again on
// each call, so it must not change during a run, or the size checks would compare against another
// length.
uint64_t fileBytes() {
    const char* text = std::getenv("TELVO_BENCH_MB");
    return (text ? std::strtoull(text, nullptr, 10) : 200) * 1000 * 1000;
}

double seconds(Steady::time_point start) {
    return std::chrono::duration<double>(Steady::now() - start).count();
}

// One request 5 block: type, UIN2; the answer's 32-bit value at [7].
bool ask(uint32_t uin, uint8_t type, uint32_t other, int32_t* value) {
    std::vector<uint8_t> block(17, 0);
    block[2] = type;
    // The other UIN goes into bytes 3 to 6, lowest byte first: 1002 is 0x3EA and becomes EA 03 00
    // 00.
    for (int i = 0; i < 4; ++i) block[3 + i] = static_cast<uint8_t>(other >> (8 * i));
    std::vector<uint8_t> reply;
    // The value ends at byte 10, so a usable reply has at least 11 bytes; its first two must be
    // zero.
    if (telvo::platform::sendRequest(uin, block, &reply, 1000) !=
            telvo::platform::CommandResult::Sent ||
        reply.size() < 11 || reply[0] != 0 || reply[1] != 0)
        return false;
    // A caller that only wants the request made passes null.
    if (value != nullptr)
        *value = static_cast<int32_t>(reply[7] | reply[8] << 8 | reply[9] << 16 |
                                      static_cast<uint32_t>(reply[10]) << 24);
    return true;
}

template <typename Condition>
bool waitFor(Condition condition, std::chrono::seconds limit = kLimit) {
    // The condition is tested before the clock, so it runs at least once and a late success still
    // counts. The limit is checked between tests only, so a slow condition can overrun it.
    auto end = Steady::now() + limit;
    while (!condition()) {
        if (Steady::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

// The reference: a receiving process that writes what arrives, a sending one
// that reads the file and sends it, both with 64 KiB buffers.
double plainCopy(const fs::path& source, const fs::path& target) {
    // The socket is bound and listening before either fork, so the sender's connect cannot come
    // too early, whichever child runs first.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    // The port was left 0, so the system picks one. getsockname puts it into address, which the
    // sending child inherits through fork.
    socklen_t size = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    pid_t receiver = ::fork();
    if (receiver == 0) {
        int fd = ::accept(listener, nullptr, nullptr);
        int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char> buffer(kBuffer);
        // Ends when recv returns 0, which happens once the sender has shut down its side and all
        // data was read.
        for (ssize_t got; (got = ::recv(fd, buffer.data(), buffer.size(), 0)) > 0;)
            if (::write(out, buffer.data(), static_cast<size_t>(got)) != got)
                break;
        ::close(out);
        // _Exit skips the exit handlers and stdio buffers copied from the parent, so pending
        // output is not written twice.
        std::_Exit(0);
    }
    // The clock starts with the receiver already forked, so the figure covers the sender's fork,
    // the connection and the copy.
    auto start = Steady::now();
    pid_t sender = ::fork();
    if (sender == 0) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        int in = ::open(source.c_str(), O_RDONLY);
        std::vector<char> buffer(kBuffer);
        for (ssize_t got; (got = ::read(in, buffer.data(), buffer.size())) > 0;)
            if (::send(fd, buffer.data(), static_cast<size_t>(got), MSG_NOSIGNAL) != got)
                break;
        ::shutdown(fd, SHUT_WR);
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(receiver, &status, 0);
    // Taken as soon as the receiver has ended, so the sender's own exit is not counted.
    double taken = seconds(start);
    ::waitpid(sender, &status, 0);
    ::close(listener);
    // A target of the wrong size gives 0, which the caller takes as a failed round. The target is
    // removed either way, so each round creates it anew.
    bool whole = fs::file_size(target) == fileBytes();
    fs::remove(target);
    return whole ? taken : 0;
}

using telvo::bench::median;

void prepare(const fs::path& folder, uint32_t uin, const char* password, uint32_t contact,
             const char* letters, uint16_t serverPort, const fs::path& plugin) {
    fs::create_directories(folder / "plugins");
    fs::create_directories(folder / "Received");
    fs::create_symlink(plugin, folder / "plugins" / plugin.filename());
    std::string reason;
    TelvoProfile profile = telvo::platform::openProfile((folder / "Telvo.INI").string(), &reason);
    auto* store = telvo::platform::profileStore(profile);
    auto set = [&](const std::string& app, const std::string& key, const std::string& value) {
        store->write(app, key, value.data(), value.size());
    };
    std::string app = std::to_string(uin);
    set("MAIN", "UIN", app);
    set("MAIN", "Create", "0");
    set(app, "SERVER", "127.0.0.1");
    set(app, "SRVPort", std::to_string(serverPort));
    set(app, "Configure", "2");
    set(app, "MODE", "0");
    set(app, "TrayIcon", "0");
    set(app, "SEARCH", "0");
    set(app, "HISTORY", "0");  // a flood past the queue's bound is then not received
    set(app, "Received", (folder / "Received").string() + "/");
    set(app, "REMEMBERPW", "1");
    set(app, "NICK", "bench" + app);  // a sender without a nick sends nothing
    telvo::session::storePassword(profile, uin, password);
    telvo::platform::closeProfile(profile);
    std::ofstream contacts(folder / (app + ".DAT"));
    contacts << ";contacts\n"
             << contact << ",\"peer\",\"p@example.org\",\"" << letters
             << "\",\"0\",\"Peer\",\"Bench\",\"\"\n";
}

constexpr long kFloodFirst = 1000;
constexpr long kFloodAll = 100000;

struct FloodFigures {
    double growthFirstMb = 0;
    double growthAllMb = 0;
    long sent100k = 0;
};

// Resident memory once it has not moved for a second (the receiver is done).
double settledMb(pid_t pid) {
    long last = -1;
    for (int round = 0; round < 120; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        long now = telvo::bench::residentKb(pid);
        if (now == last)
            break;
        last = now;
    }
    return last / 1024.0;
}

// Sends count messages as the go file's round; the count the sender got out.
long floodRound(const fs::path& go, int round, long count) {
    fs::path done = go.string() + ".done";
    std::error_code ignored;
    fs::remove(done, ignored);
    std::ofstream(go.string() + ".tmp") << round << " flood:" << count << "\n";
    fs::rename(go.string() + ".tmp", go);
    long sent = 0;
    if (!waitFor([&] { return fs::exists(done); }, std::chrono::seconds(300)))
        return 0;
    std::ifstream(done) >> sent;
    return sent;
}

FloodFigures floodReceiver(const fs::path& go, pid_t receiving, int round) {
    FloodFigures figures;
    double before = settledMb(receiving);
    if (floodRound(go, round, kFloodFirst) == 0)
        return figures;
    double first = settledMb(receiving);
    long rest = floodRound(go, round + 1, kFloodAll - kFloodFirst);
    if (rest == 0)
        return figures;
    double all = settledMb(receiving);
    figures.growthFirstMb = first - before;
    figures.growthAllMb = all - before;
    figures.sent100k = kFloodFirst + rest;
    return figures;
}

}  // namespace

int main() {
    fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    fs::path root =
        fs::temp_directory_path() / ("telvo-bench-transfer-" + std::to_string(::getpid()));
    fs::create_directories(root / "run");
    fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    fs::path source = root / "source.bin";
    {
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 7);
        std::ofstream out(source, std::ios::binary);
        for (uint64_t done = 0; done < fileBytes(); done += block.size())
            out.write(block.data(), static_cast<std::streamsize>(
                                        std::min<uint64_t>(block.size(), fileBytes() - done)));
    }

    telvo::bench::DemoServer server;
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "server: %s\n", error.c_str());
        return 1;
    }

    fs::path plugin = bin / "benchplugins" / "benchsender.so";
    fs::path a = root / "a", b = root / "b";
    prepare(a, kSender, "demo1", kReceiver, "C", server.port(), plugin);
    prepare(b, kReceiver, "demo2", kSender, "CF", server.port(), plugin);  // accepts files
    fs::path go = root / "go";
    pid_t receiving = telvo::bench::spawnProgram(
        {(bin / "telvo").string(), "-p", b.string() + "/", "-u", std::to_string(kReceiver)}, {});
    pid_t sending = telvo::bench::spawnProgram(
        {(bin / "telvo").string(), "-p", a.string() + "/", "-u", std::to_string(kSender)},
        {"TELVO_BENCH_GO=" + go.string(), "TELVO_BENCH_PEER=" + std::to_string(kReceiver)});
    // both logged on and seeing each other, then a peer connection
    bool ready = waitFor([&] {
        int32_t mode = -1;
        return ask(kSender, 2, kReceiver, &mode) && mode != -1 &&
               ask(kReceiver, 2, kSender, &mode) && mode != -1;
    });
    ready = ready && waitFor([&] {
                int32_t open = 0;
                ask(kSender, 3, kReceiver, nullptr);
                return ask(kSender, 4, kReceiver, &open) && open == 1;
            });

    std::vector<double> client, plain;
    int failures = ready ? 0 : 1;
    if (!ready)
        std::fprintf(stderr, "the two sessions did not connect\n");
    for (int round = 1; ready && round <= kRounds; ++round) {
        // a new name each round, so the receiver never asks about an existing file
        std::string name = "bench" + std::to_string(round) + ".bin";
        fs::path offered = root / name;
        fs::create_hard_link(source, offered);
        fs::path arrived = b / "Received" / name;
        auto start = Steady::now();
        {
            std::ofstream(root / "go.tmp") << round << " " << offered.string() << "\n";
            fs::rename(root / "go.tmp", go);
        }
        std::error_code ignored;
        if (waitFor([&] { return fs::file_size(arrived, ignored) == fileBytes(); }))
            client.push_back(seconds(start));
        else {
            std::fprintf(stderr, "round %d: the file did not arrive whole\n", round);
            ++failures;
        }
        fs::remove(arrived, ignored);
        fs::remove(offered, ignored);

        double taken = plainCopy(source, root / "plain.bin");
        if (taken > 0) {
            plain.push_back(taken);
        } else {
            std::fprintf(stderr, "round %d: the plain copy was incomplete\n", round);
            ++failures;
        }
    }
    // a flood of direct messages from one contact: the receiver's resident
    // memory after the first 1,000 (its queue's bound) and after 100,000
    FloodFigures floodFigures;
    if (ready)
        floodFigures = floodReceiver(root / "go", receiving, kRounds + 1);
    telvo::bench::stopClient(kSender, sending);
    telvo::bench::stopClient(kReceiver, receiving);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    if (floodFigures.sent100k > 0) {
        double first = floodFigures.growthFirstMb;
        double all = floodFigures.growthAllMb;
        std::printf(
            "flood of %ld direct messages of 900 bytes: resident +%.1f MB after the first "
            "%ld, +%.1f MB after all\n",
            floodFigures.sent100k, first, kFloodFirst, all);
        telvo::bench::addSummaryRow({"100,000 direct messages from one contact: RSS growth",
                                     "the first 1,000", telvo::bench::figure(first, "MB"),
                                     telvo::bench::figure(all, "MB"), first > 0 ? all / first : 0,
                                     "<= 2 x the first 1,000 (bounded)",
                                     all <= 2 * std::max(first, 1.0)});
    } else {
        telvo::bench::addSummaryRow({"100,000 direct messages from one contact: RSS growth",
                                     "the first 1,000", "-", "no figure", 0, "produces its figure",
                                     false});
    }

    if (client.empty() || plain.empty()) {
        std::fprintf(stderr, "file transfer: no complete run\n");
        telvo::bench::addSummaryRow({"file transfer between two clients", "plain TCP copy", "-",
                                     "no figure", 0, "produces its figure", false});
        return 1;
    }
    double mib = static_cast<double>(fileBytes()) / (1 << 20);
    std::printf("file transfer of %.0f MB between two processes, %d rounds, interleaved\n",
                static_cast<double>(fileBytes()) / 1e6, kRounds);
    std::printf("%-36s %10s %12s\n", "copy", "min MiB/s", "median MiB/s");
    auto row = [&](const char* name, const std::vector<double>& s) {
        std::printf("%-36s %10.1f %12.1f\n", name, mib / *std::max_element(s.begin(), s.end()),
                    mib / median(s));
    };
    row("telvo to telvo (request, accept)", client);
    row("plain TCP, 64 KiB buffers", plain);
    std::printf("ratio of medians (telvo / plain): %.3f\n", median(plain) / median(client));
    // a lost round is the network's fault under load: counted, not a failed run
    telvo::bench::addSummaryRow({"file transfer between two clients (speed)", "plain TCP copy",
                                 telvo::bench::figure(mib / median(plain), "MiB/s"),
                                 telvo::bench::figure(mib / median(client), "MiB/s"),
                                 median(plain) / median(client),
                                 "every round arrives (" + std::to_string(failures) + " of " +
                                     std::to_string(kRounds) + " did not)",
                                 failures == 0});
    return 0;
}
