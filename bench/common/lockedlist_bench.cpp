// Sorted insert of a contact list's worth of users by nick, as the contact
// list keeps them.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <strings.h>
#include <vector>

#include "common/lockedlist.h"
#include "common/memorypool.h"

namespace {

// Times building a sorted list from empty: each iteration creates a pool and a list, inserts the
// shuffled nicks one by one through compareNick, and destroys the list again. The nicks are made
// once before the loop, so every iteration inserts the same names in the same order. Creating and
// destroying the list counts in the measured time.
struct UserEntry {
    uint32_t uin;
    char nick[20];
};

int compareNick(const void* element, const void* key) {
    return strcasecmp(static_cast<const UserEntry*>(element)->nick, static_cast<const char*>(key));
}

std::vector<std::string> shuffledNicks(size_t count) {
    std::vector<std::string> nicks;
    char nick[20];
    for (size_t i = 0; i < count; ++i) {
        // Odd numbers get a capital: 0 and 1 give user00000 and User00001, so only a comparison
        // that ignores case keeps them in number order.
        std::snprintf(nick, sizeof nick, "%cser%05u", i % 2 ? 'U' : 'u',
                      static_cast<unsigned>(i % 100000));
        nicks.emplace_back(nick);
    }
    std::shuffle(nicks.begin(), nicks.end(), std::mt19937(42));
    return nicks;
}

void sortedInsertUsers(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0));
    std::vector<std::string> nicks = shuffledNicks(count);
    for (auto _ : state) {
        telvo::MemoryPool pool;
        telvo::LockedList* list = nullptr;
        telvo::createList(&pool, &list);
        uint32_t uin = 1000;
        for (const std::string& nick : nicks) {
            auto* entry = static_cast<UserEntry*>(
                telvo::listInsertSorted(list, sizeof(UserEntry), nick.c_str(), compareNick));
            // The insert gets the nick as a separate key, so the entry is filled afterwards. This
            // must happen before the next insert, whose compareNick reads the stored nicks.
            entry->uin = uin++;
            std::memcpy(entry->nick, nick.c_str(), nick.size() + 1);
        }
        benchmark::DoNotOptimize(telvo::listCount(list));
        telvo::destroyList(&list);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}

}  // namespace

BENCHMARK(sortedInsertUsers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
