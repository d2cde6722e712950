// Contact file load and save, one list rebuild and message delivery at the
// sizes of a large list.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "common/lockedlist.h"
#include "platform/headlessloop.h"
#include "platform/profile/profilestore.h"
#include "platform/recordingwindow.h"
#include "telvo/contacts.h"
#include "telvo/session.h"

namespace {

// Times saving, loading and rebuilding a list of 10000 contacts, and delivering 10000 messages
// from 100 senders. The benchmarks share one Bench, whose temporary folder and profile serve all
// their sessions; each session comes from session(), and ends in release(). The rebuild and
// delivery benchmarks give their session a recording window and process its pending messages
// inside the timed part, so handling them counts too.
constexpr int kContacts = 10000;
constexpr int kMessages = 10000;
constexpr int kSenders = 100;

class Bench {
  public:
    Bench() {
        m_folder = std::filesystem::temp_directory_path() /
                   ("telvo-bench-contacts-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        std::string error;
        m_profile = telvo::platform::openProfile((m_folder / "Telvo.INI").string(), &error);
        std::string path = m_folder.string() + "/";
        telvo::platform::profileStore(m_profile)->write("MAIN", "DataPath", path.data(),
                                                        path.size());
    }
    // The profile is closed before the folder with its INI file goes. The error_code form of
    // remove_all reports a failed removal without throwing out of the destructor.
    ~Bench() {
        telvo::platform::closeProfile(m_profile);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // The caller owns the session and hands it to release(). The fields are set before
    // attachSession() sees the session; a main of 0 leaves it without a window.
    ICQSession* session(TelvoWindow main = 0) {
        auto* s = new ICQSession();
        s->uin = 4711;
        s->profile = m_profile;
        s->running.store(1);
        s->remoteCodepage.store(1251);
        s->mainWindow.store(main);
        telvo::contacts::attachSession(s);
        return s;
    }
    // The message queues hang off the user entries, so they are destroyed while the contact list
    // still exists; the list itself follows, and the session that points to it goes last.
    static void release(ICQSession* s) {
        s->running.store(0);
        for (void* at = telvo::listFirst(s->contacts); at; at = telvo::listNext(s->contacts, at))
            telvo::destroyList(&static_cast<ICQUser*>(at)->messageQueue);
        telvo::destroyList(&s->contacts);
        telvo::destroyList(&s->systemEvents);
        delete s;
    }
    static void fill(ICQSession* s, int count) {
        for (int i = 0; i < count; ++i) {
            // Spreads the nicks so that they do not arrive sorted: with a count of 10000 the
            // numbers run 0, 7919, 5838, 3757. 7919 shares no factor with 10000 or 100, so each
            // nick comes up once. The product has to fit an int.
            std::string nick = "user" + std::to_string((i * 7919) % count);
            ICQAddUser(s, static_cast<uint32_t>(100000 + i), nick.c_str(), "mail@example.org",
                       "First", "Last", "", UF_CONFIRMED);
        }
    }

  private:
    std::filesystem::path m_folder;
    TelvoProfile m_profile = 0;
};

Bench& bench() {
    // Built on the first call and destroyed at exit, so the folder outlives every benchmark that
    // uses it.
    static Bench instance;
    return instance;
}

void BM_SaveContactFile(benchmark::State& state) {
    ICQSession* s = bench().session();
    Bench::fill(s, kContacts);
    for (auto _ : state) {
        ICQSaveContactList(s);
        telvo::contacts::saveContactFileIfChanged(s);
    }
    state.SetItemsProcessed(state.iterations() * kContacts);
    Bench::release(s);
}
BENCHMARK(BM_SaveContactFile)->Unit(benchmark::kMillisecond);

void BM_LoadContactFile(benchmark::State& state) {
    // A session of its own writes the file once and is released before the loop; the timed
    // sessions take their contacts from that file, not from fill().
    ICQSession* writer = bench().session();
    Bench::fill(writer, kContacts);
    telvo::contacts::saveContactFileIfChanged(writer);
    Bench::release(writer);
    for (auto _ : state) {
        ICQSession* s = bench().session();
        telvo::contacts::loadContactFile(s);
        // Creating the session is timed together with the load; only releasing it is left out.
        state.PauseTiming();
        Bench::release(s);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kContacts);
}
BENCHMARK(BM_LoadContactFile)->Unit(benchmark::kMillisecond);

// Items are the messages posted and delivered into the headless loop.
void BM_RebuildList(benchmark::State& state) {
    telvo::platform::RecordingWindow main;
    ICQSession* s = bench().session(main.handle());
    Bench::fill(s, kContacts);
    size_t posted = 0;
    for (auto _ : state) {
        ICQRedrawUsers(s);
        telvo::contacts::rebuildIfStale(s);
        main.processPending();
        // The total is taken before clear() empties the record, so each iteration adds just its
        // own messages.
        posted += main.total();
        state.PauseTiming();
        main.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(posted));
    Bench::release(s);
}
BENCHMARK(BM_RebuildList)->Unit(benchmark::kMillisecond);

void BM_DeliverMessages(benchmark::State& state) {
    telvo::platform::RecordingWindow main;
    const char text[] = "\xCF\xF0\xE8\xE2\xE5\xF2, this is a message of ordinary length.";
    for (auto _ : state) {
        // Every iteration starts with a new session and empty queues, so messages of earlier
        // iterations cannot slow later ones. Filling it is not timed.
        state.PauseTiming();
        ICQSession* s = bench().session(main.handle());
        Bench::fill(s, kSenders);
        state.ResumeTiming();
        // The senders take turns: messages 0, 100 and 200 come from 100000, and each of the 100
        // contacts gets 100 messages. The numbers match those fill() hands out, and the length
        // leaves out the terminating zero.
        for (int i = 0; i < kMessages; ++i)
            telvo::contacts::deliverMessage(s, static_cast<uint32_t>(100000 + i % kSenders),
                                            MSG_TEXT, nullptr, sizeof text - 1, text, 0, 0);
        main.processPending();
        state.PauseTiming();
        main.clear();
        Bench::release(s);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_DeliverMessages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
