// Two sessions through a relay that loses datagrams (each way, 50 ms of delay
// each way) on the real clock: time from the status request to logged on,
// and how many of 30 messages through telvo-server arrived, and how many
// twice. The loss rates take turns, several rounds; min and median, and the
// ratio to the same run's median without loss. Rates and rounds:
// "bench_loss --rounds=7 0 10 30 50".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/benchsessions.h"
#include "bench/support/figures.h"
#include "platform/recordingwindow.h"
#include "support/lossyrelay.h"
#include "telvo/contacts.h"
#include "telvo/core.h"
#include "telvo/message.h"
#include "telvo/protocol.h"
#include "telvo/wm.h"

namespace {

using namespace telvo;
using Steady = std::chrono::steady_clock;

constexpr uint32_t kAlice = 1001;
constexpr uint32_t kBob = 1002;
constexpr int kDefaultRounds = 3;
constexpr int kMessages = 30;
constexpr int kDelayMs = 50;
constexpr auto kLogonLimit = std::chrono::seconds(60);
constexpr auto kDeliveryLimit = std::chrono::seconds(60);
constexpr auto kSettle = std::chrono::milliseconds(1500);

struct Run {
    double logonMs = 0;  // both sessions, the later one
    bool loggedOn = false;
    int delivered = 0;
    int duplicates = 0;
};

class Bench {
  public:
    Bench() : m_bench("loss", [](server::Accounts& accounts) { accounts.addDemo(); }) {
        for (uint32_t uin : {kAlice, kBob}) {
            ICQSession* s = m_bench.open(uin, uin == kAlice ? "demo1" : "demo2");
            ICQAddUser(s, uin == kAlice ? kBob : kAlice, "other", nullptr, nullptr, nullptr,
                       nullptr, UF_CONFIRMED);
        }
    }

    Run trial(int lossPercent, uint32_t seed) {
        support::RelayOptions options;
        options.loss = lossPercent / 100.0;
        options.delayMs = kDelayMs;
        options.seed = seed;
        support::LossyRelay relay(m_bench.server().port(), options);
        for (uint32_t uin : {kAlice, kBob}) {
            m_bench.write(std::to_string(uin), "SRVPort", std::to_string(relay.port()));
            m_bench.window(uin).processPending();
            m_bench.window(uin).clear();
        }
        Run run;
        auto start = Steady::now();
        for (auto& [uin, s] : m_bench.sessions()) ICQSetMode(s, 0);
        auto both = [&] {
            for (auto& [uin, s] : m_bench.sessions())
                if ((s->flags.load() & SF_LOGGED_ON) == 0)
                    return false;
            return true;
        };
        while (!(run.loggedOn = both()) && Steady::now() - start < kLogonLimit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        run.logonMs = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
        if (run.loggedOn) {
            std::string tag = std::to_string(lossPercent) + "/" + std::to_string(seed) + " ";
            for (int i = 0; i < kMessages; ++i)
                ICQMsgServer(m_bench.session(kAlice), 0, kBob, 1, (tag + std::to_string(i)).c_str(),
                             nullptr);
            std::map<std::string, int> shown;
            size_t seen = 0;
            auto collect = [&] {
                platform::RecordingWindow& window = m_bench.window(kBob);
                window.processPending();
                std::vector<platform::RecordedMessage> all = window.messages(UM_USERMSG);
                for (; seen < all.size(); ++seen) {
                    auto* message = reinterpret_cast<const ICQMessage*>(all[seen].second);
                    if (message != nullptr && std::string(message->text).rfind(tag, 0) == 0)
                        ++shown[message->text];
                }
            };
            auto sent = Steady::now();
            while (collect(), static_cast<int>(shown.size()) < kMessages &&
                                  Steady::now() - sent < kDeliveryLimit)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            auto settled = Steady::now() + kSettle;
            while (Steady::now() < settled) {
                collect();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            run.delivered = static_cast<int>(shown.size());
            for (const auto& [text, times] : shown) run.duplicates += times - 1;
        }
        for (auto& [uin, s] : m_bench.sessions()) {
            ICQSetMode(s, -1);
            s->reconnectDelay.store(0);  // the next trial logs on when it chooses
        }
        // the goodbyes pass the relay before it goes (a lost one leaves the
        // server to find the session silent)
        auto end = Steady::now() + std::chrono::seconds(2);
        while ((m_bench.server().isOnline(kAlice) || m_bench.server().isOnline(kBob)) &&
               Steady::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return run;
    }

  private:
    bench::BenchSessions m_bench;
};

using telvo::bench::median;

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> rates;
    int rounds = kDefaultRounds;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word.rfind("--rounds=", 0) == 0)
            rounds = std::max(1, std::atoi(word.c_str() + 9));
        else
            rates.push_back(std::atoi(argv[i]));
    }
    if (rates.empty())
        rates = {0, 10, 30};
    if (rates.front() != 0)
        rates.insert(rates.begin(), 0);  // the reference
    Bench bench;
    std::map<int, std::vector<Run>> runs;
    for (int round = 0; round < rounds; ++round)
        for (int rate : rates)
            runs[rate].push_back(bench.trial(rate, static_cast<uint32_t>(round * 100 + rate + 1)));

    std::printf(
        "loss each way, %d ms delay each way: status request to both logged on, %d messages; "
        "%d rounds, rates interleaved; ratio = median / median at 0 %%\n",
        kDelayMs, kMessages, rounds);
    std::printf("%6s %10s %10s %8s %10s %10s\n", "loss %", "min ms", "median ms", "ratio",
                "delivered", "duplicates");
    bool ok = true;
    std::vector<double> base;
    for (const Run& r : runs[0]) base.push_back(r.logonMs);
    for (int rate : rates) {
        std::vector<double> ms;
        int delivered = 0;
        int duplicates = 0;
        int loggedOn = 0;
        for (const Run& r : runs[rate]) {
            ms.push_back(r.logonMs);
            delivered += r.delivered;
            duplicates += r.duplicates;
            loggedOn += r.loggedOn ? 1 : 0;
        }
        ok = ok && loggedOn == rounds && duplicates == 0 &&
             (rate > 30 || delivered == rounds * kMessages);
        std::printf("%6d %10.1f %10.1f %8.2f %5d/%-4d %10d\n", rate,
                    *std::min_element(ms.begin(), ms.end()), median(ms), median(ms) / median(base),
                    delivered, rounds * kMessages, duplicates);
    }
    std::fflush(stdout);
    return ok ? 0 : 1;
}
