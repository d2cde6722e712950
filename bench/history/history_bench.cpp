// History append rate (write-through file, one write per record) and the start
// latency of event scripts, detached and with captured output.
#include <atomic>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "common/lockedlist.h"
#include "platform/profile/profilestore.h"
#include "telvo/contacts.h"
#include "telvo/history.h"
#include "telvo/scripts.h"
#include "telvo/session.h"

namespace fs = std::filesystem;

namespace {

// A session with a profile and data folder of its own in a temporary directory.
class BenchSession {
  public:
    BenchSession() {
        static std::atomic<int> counter{0};
        m_folder =
            fs::temp_directory_path() /
            ("telvo-bench-history-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(m_folder);
        std::string error;
        m_profile = telvo::platform::openProfile((m_folder / "Telvo.INI").string(), &error);
        std::string data = m_folder.string() + "/";
        telvo::platform::profileStore(m_profile)->write("MAIN", "DataPath", data.data(),
                                                        data.size());
        m_session = new ICQSession();
        m_session->uin = 4711;
        m_session->profile = m_profile;
        m_session->running.store(1);
        telvo::contacts::attachSession(m_session);
    }
    ~BenchSession() {
        telvo::history::closeAllUserFiles(m_session);
        for (void* at = telvo::listFirst(m_session->contacts); at != nullptr;
             at = telvo::listNext(m_session->contacts, at))
            telvo::destroyList(&static_cast<ICQUser*>(at)->messageQueue);
        telvo::destroyList(&m_session->contacts);
        telvo::destroyList(&m_session->systemEvents);
        delete m_session;
        telvo::platform::closeProfile(m_profile);
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    ICQSession* session() { return m_session; }

  private:
    fs::path m_folder;
    TelvoProfile m_profile = 0;
    ICQSession* m_session = nullptr;
};

void BM_HistoryAppend(benchmark::State& state) {
    BenchSession bench;
    ICQUser* user = ICQAddUser(bench.session(), 12345, "bob", "", "", "", "", UF_HISTORY);
    std::string text(static_cast<size_t>(state.range(0)), 'm');
    for (auto _ : state)
        telvo::history::recordMessage(bench.session(), user, nullptr, 1, text.c_str(),
                                      HISTORY_RECEIVED);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HistoryAppend)->Arg(20)->Arg(450)->UseRealTime();

void BM_ScriptStartDetached(benchmark::State& state) {
    BenchSession bench;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ICQExecuteScript(0, bench.session(), nullptr, 1, "START true %E", 0, nullptr));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScriptStartDetached)->UseRealTime();

void BM_ScriptRunCaptured(benchmark::State& state) {
    BenchSession bench;
    char output[64];
    for (auto _ : state)
        benchmark::DoNotOptimize(ICQExecuteScript(0, bench.session(), nullptr, 1, "START echo %E",
                                                  sizeof output, output));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScriptRunCaptured)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
