// Window messages from core threads to one window, and code-page conversion
// of a server message, the two platform paths every incoming message takes.
#include <atomic>
#include <benchmark/benchmark.h>
#include <string>
#include <thread>
#include <vector>

#include "platform/headlessloop.h"
#include "platform/iconvtext.h"
#include "platform/windowregistry.h"

namespace {

using telvo::platform::HeadlessLoop;

class CountingWindow final : public telvo::platform::MessageReceiver {
  public:
    TelvoParam receive(uint32_t, TelvoParam, TelvoParam) override {
        m_count.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    int64_t count() const { return m_count.load(std::memory_order_relaxed); }

  private:
    std::atomic<int64_t> m_count{0};
};

// Posts from range(0) threads, delivered by the loop's thread.
void postAndDeliver(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    constexpr int kPerThread = 10000;
    for (auto _ : state) {
        HeadlessLoop loop;
        CountingWindow window;
        TelvoWindow handle = telvo::platform::registerWindow(&window, &loop);
        std::vector<std::thread> posters;
        for (int t = 0; t < threads; ++t)
            posters.emplace_back([handle] {
                for (int i = 0; i < kPerThread; ++i) telvo::platform::postMessage(handle, 1, i, 0);
            });
        loop.waitFor([&] { return window.count() == int64_t{threads} * kPerThread; });
        for (auto& p : posters) p.join();
        telvo::platform::unregisterWindow(handle);
    }
    state.SetItemsProcessed(state.iterations() * threads * kPerThread);
}
BENCHMARK(postAndDeliver)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void convertServerMessage(benchmark::State& state) {
    // 450 bytes of Cyrillic text with a few separators, as a server message carries
    std::string text;
    while (text.size() < 440) text += "\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0\xFE";
    for (auto _ : state) {
        auto local = telvo::platform::convertCodepage(text, 1251, telvo::platform::kCodepageUtf8);
        benchmark::DoNotOptimize(local);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(convertServerMessage);

}  // namespace

BENCHMARK_MAIN();
