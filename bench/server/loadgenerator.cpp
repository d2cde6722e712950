/*
 * Carries out one complete load run and condenses it into a LoadResult. runLoad() prepares a
 * temporary folder, starts a server on it, splits the clients over workers and steers them all
 * through one shared atomic phase: logon, messages, drain, stop. While they run it polls only
 * their atomic counters; after joining them it adds up their statistics and computes rates and
 * percentiles.
 */
#include "bench/server/loadgenerator.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include "bench/server/loadclient.h"
#include "bench/server/serverprocess.h"

namespace telvo::bench {

namespace {

// The accounts in the server's database and the clients' numbers both count up from here, so the
// two ranges must match: 10000 clients use 100000 to 109999.
constexpr uint32_t kFirstUin = 100000;
constexpr auto kDrainLimit = std::chrono::seconds(5);

// One socket per client: the soft limit on open files must allow them.
bool raiseFileLimit(int needed) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    rlim_t wanted = static_cast<rlim_t>(needed);
    if (limit.rlim_cur >= wanted)
        return true;
    // The soft limit cannot pass the hard one. With a hard limit of 4096 and 10256 needed, it is
    // raised to 4096 and the function still returns false.
    limit.rlim_cur = std::min(limit.rlim_max, wanted);
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= wanted;
}

double seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

double percentile(std::vector<uint32_t>& values, double fraction) {
    if (values.empty())
        return 0;
    // The clamp keeps a fraction of 1 inside the vector. For 250 values, 0.99 gives 247.5 and so
    // index 247.
    size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()));
    // A full sort is not needed: only the value at the index has to be in its place. The caller's
    // vector is reordered, and microseconds become milliseconds.
    std::nth_element(values.begin(), values.begin() + static_cast<long>(index), values.end());
    return values[index] / 1000.0;
}

}  // namespace

LoadResult runLoad(const LoadConfig& config) {
    LoadResult result;
    result.clients = config.clients;
    // The extra 256 leave room for descriptors other than the client sockets.
    if (!raiseFileLimit(config.clients + 256)) {
        result.error = "cannot open " + std::to_string(config.clients) + " sockets";
        return result;
    }
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("telvo-load-" + std::to_string(::getpid()) + "-" + std::to_string(config.clients));
    std::filesystem::create_directories(folder);
    LoadStats total;
    {
        ServerProcess server(folder.string(), kFirstUin, config.clients);
        if (server.port() == 0) {
            result.error = "telvo-server did not start";
            return result;
        }
        int threads = std::max(1, std::min(config.threads, config.clients));
        std::vector<std::unique_ptr<LoadWorker>> workers;
        // Rounding up lets the slices cover everyone: 10 clients on 4 threads give slices of 3, 3,
        // 3 and 1.
        int per = (config.clients + threads - 1) / threads;
        for (int start = 0; start < config.clients; start += per) {
            LoadWorker::Config part{server.port(), kFirstUin, config.clients, config.contacts,
                                    config.messagesPerSecond / threads};
            workers.push_back(
                std::make_unique<LoadWorker>(part, start, std::min(per, config.clients - start)));
            // No worker has been started yet, so returning here leaves no thread to stop.
            if (!workers.back()->ready()) {
                result.error = "cannot open the client sockets";
                return result;
            }
        }
        std::atomic<Phase> phase{Phase::Logon};
        Clock::time_point begin = Clock::now();
        for (auto& worker : workers) worker->start(phase);
        // the logon phase lasts until every client sees all its contacts, bounded
        auto limit = begin + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(config.logonLimitSeconds));
        auto everyoneSees = [&] {
            int done = 0;
            for (auto& worker : workers) done += worker->presenceSoFar();
            return done >= config.clients;
        };
        // When the limit passes first, the run goes on with the clients that are logged on;
        // presenceDone then shows how many were complete.
        while (!everyoneSees() && Clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        phase.store(Phase::Messages);
        std::this_thread::sleep_for(std::chrono::duration<double>(config.messageSeconds));
        phase.store(Phase::Drain);
        // what was acknowledged arrives, or the limit says it is lost
        auto drained = [&] {
            long sent = 0, delivered = 0;
            for (auto& worker : workers) {
                sent += worker->sentSoFar();
                delivered += worker->deliveredSoFar();
            }
            // Delivered can be ahead of sent, because a message may reach its recipient before the
            // sender has its ack.
            return delivered >= sent;
        };
        Clock::time_point drainEnd = Clock::now() + kDrainLimit;
        // The pause lets acks and messages still under way be counted; without it the two sums
        // could be equal by chance and end the drain early.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        while (!drained() && Clock::now() < drainEnd)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Memory is read while the server still runs and before the workers stop, as the figures
        // come from its live process entry.
        result.residentKb = server.residentKb();
        result.peakKb = server.peakKb();
        phase.store(Phase::Stop);
        // Joining makes the plain statistics of each worker complete and readable from this
        // thread.
        for (auto& worker : workers) worker->join();
        for (auto& worker : workers) {
            const LoadStats& s = worker->stats();
            total.logons += s.logons;
            total.retries += s.retries;
            total.presenceDone += s.presenceDone;
            total.lastLogon = std::max(total.lastLogon, s.lastLogon);
            total.lastPresence = std::max(total.lastPresence, s.lastPresence);
            total.sent += s.sent;
            total.delivered += s.delivered;
            total.duplicates += s.duplicates;
            total.resends += s.resends;
            total.repeats += s.repeats;
            total.latencyUs.insert(total.latencyUs.end(), s.latencyUs.begin(), s.latencyUs.end());
        }
        result.loggedOn = total.logons;
        // Without a logon, lastLogon is still the clock's zero point and the difference would mean
        // nothing.
        result.logonSeconds = total.logons > 0 ? seconds(total.lastLogon - begin) : 0;
        result.presenceDone = total.presenceDone;
        result.presenceSeconds = total.presenceDone > 0 ? seconds(total.lastPresence - begin) : 0;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    result.retries = total.retries;
    result.logonsPerSecond = result.logonSeconds > 0 ? result.loggedOn / result.logonSeconds : 0;
    result.sent = total.sent;
    result.delivered = total.delivered;
    result.duplicates = total.duplicates;
    // A message delivered but never acknowledged to its sender would make this negative: 998 sent
    // and 1000 delivered count as 0 lost.
    result.lost = std::max(0L, total.sent - total.delivered);
    // Messages that arrive during the drain count too, but only the message phase is the divisor.
    result.messagesPerSecond = total.delivered / config.messageSeconds;
    result.p50Ms = percentile(total.latencyUs, 0.50);
    result.p99Ms = percentile(total.latencyUs, 0.99);
    result.resends = total.resends;
    result.repeats = total.repeats;
    // This says the run was carried through, not that every client logged on or every message
    // arrived.
    result.ok = true;
    return result;
}

}  // namespace telvo::bench
