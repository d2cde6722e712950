// Logon time (status request to logged on) and the status-change round trip
// (one session changes its status, the other sees it) against telvo-server.
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "bench/support/summary.h"
#include "core/session/sessionthreads.h"
#include "platform/profile/profilestore.h"
#include "platform/recordingwindow.h"
#include "server/server.h"
#include "telvo/contacts.h"
#include "telvo/core.h"
#include "telvo/protocol.h"
#include "telvo/user.h"
#include "telvo/wm.h"

namespace {

using namespace telvo;

bool waitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

class Setup {
  public:
    Setup() {
        static int counter = 0;
        m_folder = std::filesystem::temp_directory_path() /
                   ("telvo-bench-protocol-" + std::to_string(::getpid()) + "-" +
                    std::to_string(counter++));
        std::filesystem::create_directories(m_folder);
        ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
        std::string error;
        m_profile = platform::openProfile((m_folder / "Telvo.INI").string(), &error);
        write("MAIN", "DataPath", m_folder.string() + "/");
        server::ServerOptions options;
        options.port = 0;
        m_accounts.addDemo();
        m_server = std::make_unique<server::Server>(options, m_accounts);
        m_server->start(error);
        m_thread = std::thread([this] { m_server->run(); });
    }
    ~Setup() {
        for (ICQSession* session : m_sessions) ICQStop(session);
        m_server->stop();
        m_thread.join();
        platform::closeProfile(m_profile);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    ICQSession* open(uint32_t uin, const char* password, uint32_t contact) {
        std::string app = std::to_string(uin);
        write(app, "SERVER", "127.0.0.1");
        write(app, "SRVPort", std::to_string(m_server->port()));
        write(app, "SEARCH", "0");
        session::StartOptions options;
        options.clock = &m_clock;
        ICQSession* session = session::startSession(uin, password, m_profile, options);
        m_sessions.push_back(session);
        waitFor([&] {
            return session->udpSocket.load() > 0 && (session->flags.load() & SF_LIST_LOADED) != 0;
        });
        ICQAddUser(session, contact, "contact", nullptr, nullptr, nullptr, nullptr, UF_CONFIRMED);
        return session;
    }
    void close(ICQSession* session) {
        auto at = std::find(m_sessions.begin(), m_sessions.end(), session);
        if (at == m_sessions.end())
            return;
        m_sessions.erase(at);
        ICQStop(session);
    }

  private:
    // The clock stands still: no timer work disturbs the measurement.
    class StillClock final : public Clock {
      public:
        // Every call returns the same default value, so no interval ever appears to pass for the
        // session.
        DateTime now() override { return {}; }
        // The requested length is ignored: a real millisecond keeps waiting threads from spinning
        // without holding them up for the full time.
        void sleepMs(int) override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
    };
    void write(const std::string& app, const std::string& key, const std::string& value) {
        platform::profileStore(m_profile)->write(app, key, value.data(), value.size());
    }
    std::filesystem::path m_folder;
    TelvoProfile m_profile = 0;
    StillClock m_clock;
    server::Accounts m_accounts;
    std::unique_ptr<server::Server> m_server;
    std::thread m_thread;
    std::vector<ICQSession*> m_sessions;
};

// A logon that does not complete is counted and its session replaced by a
// fresh one, so every run gives its figures: the time of the first logon of a
// fresh session (the reference) and of logging on again after logging off.
constexpr int kLogonRounds = 15;
constexpr auto kLogonDeadline = std::chrono::seconds(3);

bool logOn(ICQSession* session, std::vector<double>* microseconds) {
    auto start = std::chrono::steady_clock::now();
    ICQSetMode(session, 0);
    if (!waitFor([&] { return (session->flags.load() & SF_LOGGED_ON) != 0; }, kLogonDeadline))
        return false;
    microseconds->push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
    return true;
}

double medianOf(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_LogonTime(benchmark::State& state) {
    Setup setup;
    std::vector<double> first, again;
    int wedged = 0;
    for (auto _ : state) {
        ICQSession* alice = setup.open(1001, "demo1", 1002);
        for (int round = 0; round < kLogonRounds; ++round) {
            if (!logOn(alice, round == 0 ? &first : &again)) {
                ++wedged;
                setup.close(alice);
                alice = setup.open(1001, "demo1", 1002);
                round = -1;  // a fresh session's first logon again
                if (wedged > kLogonRounds)
                    break;
                continue;
            }
            ICQSetMode(alice, -1);
            waitFor([&] { return (alice->flags.load() & SF_LOGGED_ON) == 0; });
        }
        setup.close(alice);
    }
    state.counters["first_median_us"] = medianOf(first);
    state.counters["again_median_us"] = medianOf(again);
    state.counters["completed"] = static_cast<double>(first.size() + again.size());
    state.counters["did_not_complete"] = wedged;
    double reference = medianOf(first);
    double measured = medianOf(again);
    bench::addSummaryRow(
        {"log on again after logging off", "first logon of a session",
         bench::figure(reference / 1000, "ms"),
         again.empty() ? std::string("none completed") : bench::figure(measured / 1000, "ms"),
         reference > 0 && measured > 0 ? measured / reference : 0,
         "every logon completes (" + std::to_string(wedged) + " did not)",
         wedged == 0 && !again.empty()});
}
BENCHMARK(BM_LogonTime)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_StatusRoundTrip(benchmark::State& state) {
    Setup setup;
    ICQSession* alice = setup.open(1001, "demo1", 1002);
    ICQSession* bob = setup.open(1002, "demo2", 1001);
    ICQSetMode(alice, 0);
    ICQSetMode(bob, 0);
    // the record may be replaced when details arrive: look it up each time
    auto seenMode = [&] {
        ICQUser* seen = ICQQueryUser(bob, 1001);
        // A missing record gives the same -1 as an offline contact, so one comparison covers both.
        return seen != nullptr ? seen->mode.load() : -1;
    };
    if (!waitFor([&] { return seenMode() != -1; })) {
        state.SkipWithError("sessions did not see each other");
        return;
    }
    // Alice logged on with mode 0, so starting at 1 makes the first request a real change. After
    // that the value alternates between 1 and 0x11; repeating a value would let the wait succeed
    // on the old state.
    int32_t status = 1;
    for (auto _ : state) {
        ICQSetMode(alice, status);
        int32_t expected = status;
        // Only the low nine bits are compared, so higher bits in the stored mode do not matter;
        // 0x11 passes the mask unchanged.
        if (!waitFor([&] { return (seenMode() & 0x1FF) == expected; })) {
            state.SkipWithError("status change did not arrive");
            break;
        }
        status = status == 1 ? 0x11 : 1;
    }
}
BENCHMARK(BM_StatusRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Messages from one session to another through the server: send call to the
// receiver's message notice (5248); reports median and 99th percentile.
void BM_MessageThroughServer(benchmark::State& state) {
    Setup setup;
    ICQSession* alice = setup.open(1001, "demo1", 1002);
    ICQSession* bob = setup.open(1002, "demo2", 1001);
    platform::RecordingWindow window;
    ICQRegister(bob, window.handle(), nullptr);
    ICQSetMode(alice, 0);
    ICQSetMode(bob, 0);
    ICQUser* seen = ICQQueryUser(alice, 1002);
    if (!waitFor([&] { return seen->mode.load() != -1; })) {
        state.SkipWithError("sessions did not see each other");
        return;
    }
    // Each message gets its own time, because percentiles can't be worked out from the library's
    // total.
    std::vector<double> microseconds;
    int delivered = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        ICQMsgServer(alice, 0, 1002, 1, "benchmark message", nullptr);
        ++delivered;
        // The window's count is never cleared, so the target rises with each message: the third
        // one waits for three notices. Only one message is under way at a time.
        if (!window.waitFor([&] { return window.count(UM_USERMSG) >= delivered; },
                            std::chrono::seconds(10))) {
            state.SkipWithError("message did not arrive");
            break;
        }
        microseconds.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    // If the first message failed there are no samples, and the indexing below would read past the
    // end.
    if (microseconds.empty())
        return;
    std::sort(microseconds.begin(), microseconds.end());
    state.counters["median_us"] = microseconds[microseconds.size() / 2];
    // With 1000 samples this is element 990, with a single one element 0; the index always stays
    // below the size.
    state.counters["p99_us"] = microseconds[microseconds.size() * 99 / 100];
    state.SetItemsProcessed(state.iterations());
    // The window is destroyed before setup stops bob's session, so the session has to let go of
    // the handle here.
    ICQDeRegister(bob, window.handle());
}
BENCHMARK(BM_MessageThroughServer)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
