// Packets built and scrambled per second, and the server's unscramble.
#include <benchmark/benchmark.h>
#include <vector>

#include "core/protocol/codec/v5codec.h"

namespace {

using namespace telvo::v5;

void BM_BuildAndScramble(benchmark::State& state) {
    LinearRandom random(7);
    std::vector<uint8_t> parameters(static_cast<size_t>(state.range(0)), 0x41);
    ClientHeader header{87654321, 0x1A2B3C4D, 270, 1, 1};
    for (auto _ : state) {
        // Both numbers advance before encoding, so successive packets differ in their headers and
        // not only in what the generator contributes.
        ++header.sequence1;
        ++header.sequence2;
        std::vector<uint8_t> wire = encode(header, parameters.data(), parameters.size(), random);
        benchmark::DoNotOptimize(wire.data());
    }
    state.SetItemsProcessed(state.iterations());
    // Each packet counts as 24 bytes plus its parameters, so the 27-byte case is reported as 51
    // bytes.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(24 + parameters.size()));
}
BENCHMARK(BM_BuildAndScramble)->Arg(4)->Arg(27)->Arg(512);

void BM_Unscramble(benchmark::State& state) {
    LinearRandom random(7);
    std::vector<uint8_t> parameters(static_cast<size_t>(state.range(0)), 0x41);
    ClientHeader header{87654321, 0x1A2B3C4D, 270, 1, 1};
    // The packet is encoded once, before the loop, so only decode is timed. The output vector is
    // reused and can keep its storage between iterations.
    std::vector<uint8_t> wire = encode(header, parameters.data(), parameters.size(), random);
    std::vector<uint8_t> plain;
    for (auto _ : state) {
        bool checkOk = false;
        decode(wire.data(), wire.size(), plain, &checkOk);
        // The check result is only kept from being optimized away; a failed check does not stop
        // the benchmark.
        benchmark::DoNotOptimize(checkOk);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Unscramble)->Arg(4)->Arg(512);

}  // namespace

BENCHMARK_MAIN();
