// Logon with 1,000, 10,000 and 100,000 contacts against telvo-server on
// loopback, on the real clock (so lost packets would be resent): the time
// from the status request until the logon chain is complete, with the packets
// sent and resent. The sizes take turns, several rounds; min and median, and
// the ratio to the same run's 1,000-contact median.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/benchsessions.h"
#include "bench/support/figures.h"
#include "core/protocol/protocolstate.h"
#include "platform/recordingwindow.h"
#include "telvo/contacts.h"
#include "telvo/core.h"
#include "telvo/events.h"
#include "telvo/protocol.h"
#include "telvo/wm.h"

namespace {

using namespace telvo;
using Steady = std::chrono::steady_clock;

// The first size is the reference for the ratio column, so 1,000 has to stay in front. Sizes need
// to differ in whole thousands, because uinFor derives the account from count / 1000.
constexpr int kSizes[] = {1000, 10000, 100000};
constexpr int kRounds = 3;
// Bounds both the wait for the contact list and the wait for a logon; a logon that reaches it is
// recorded as not complete.
constexpr auto kLimit = std::chrono::seconds(20);

struct Run {
    double ms = 0;
    uint64_t packets = 0;
    uint32_t resends = 0;
    bool complete = false;
};

class Bench {
  public:
    Bench()
        : m_bench("logon", [](server::Accounts& accounts) {
              for (int count : kSizes) accounts.addSpec(std::to_string(uinFor(count)) + ":bench");
          }) {}

    // Gives 700001, 700010 and 700100 for the three sizes, clear of the contact numbers, which
    // start at 1000000.
    static uint32_t uinFor(int count) { return 700000 + static_cast<uint32_t>(count / 1000); }

    // A session with count confirmed contacts (set up once, not timed).
    ICQSession* session(int count) {
        uint32_t uin = uinFor(count);
        if (m_bench.sessions().count(uin) != 0)
            return m_bench.session(uin);
        ICQSession* s = m_bench.open(uin, "bench");
        for (int i = 0; i < count; ++i) {
            std::string nick = "c" + std::to_string(i);
            ICQAddUser(s, static_cast<uint32_t>(1000000 + i), nick.c_str(), "e", "f", "l", "",
                       UF_CONFIRMED);
        }
        return s;
    }

    Run logOn(int count) {
        ICQSession* s = session(count);
        platform::RecordingWindow& window = m_bench.window(uinFor(count));
        window.processPending();
        window.clear();
        uint64_t sentBefore = s->protocol != nullptr ? s->protocol->packetsSent.load() : 0;
        Run run;
        auto start = Steady::now();
        ICQSetMode(s, 0);
        auto complete = [&] {
            window.processPending();
            for (const platform::RecordedMessage& m : window.messages(UM_SYSTEMEVENT))
                if (m.first == ICQ_EVENT_LOGON_COMPLETE)
                    return true;
            return false;
        };
        while (!(run.complete = complete()) && Steady::now() - start < kLimit)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        run.ms = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
        run.packets = s->protocol->packetsSent.load() - sentBefore;
        run.resends = s->resendCount.load();
        ICQSetMode(s, -1);
        return run;
    }

  private:
    bench::BenchSessions m_bench;
};

using telvo::bench::median;

}  // namespace

int main() {
    Bench bench;
    // Every session is set up before the first round, so adding 100,000 contacts never falls
    // between two measurements.
    for (int count : kSizes) bench.session(count);
    std::map<int, std::vector<Run>> runs;
    for (int round = 0; round < kRounds; ++round)
        for (int count : kSizes) runs[count].push_back(bench.logOn(count));

    std::printf(
        "logon with N contacts: status request to logon complete, %d rounds, sizes "
        "interleaved; ratio = median / median at 1,000\n",
        kRounds);
    std::printf("%8s %10s %10s %8s %9s %8s %s\n", "contacts", "min ms", "median ms", "ratio",
                "packets", "resends", "complete");
    bool ok = true;
    std::vector<double> base;
    for (const Run& r : runs[kSizes[0]]) base.push_back(r.ms);
    for (int count : kSizes) {
        std::vector<double> ms;
        uint64_t packets = 0;
        uint32_t resends = 0;
        int complete = 0;
        for (const Run& r : runs[count]) {
            ms.push_back(r.ms);
            // Packets and resends are the highest of the rounds, not the median, so a single round
            // with resends shows up in the table.
            packets = std::max(packets, r.packets);
            resends = std::max(resends, r.resends);
            complete += r.complete ? 1 : 0;
        }
        // One incomplete logon in any size makes the exit status 1, although the table is still
        // printed in full.
        ok = ok && complete == kRounds;
        std::printf("%8d %10.2f %10.2f %8.2f %9llu %8u %d/%d\n", count,
                    *std::min_element(ms.begin(), ms.end()), median(ms), median(ms) / median(base),
                    static_cast<unsigned long long>(packets), resends, complete, kRounds);
    }
    std::fflush(stdout);
    return ok ? 0 : 1;
}
