// Contact list rebuild and repaint with many contacts, on the offscreen platform.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <unistd.h>

#include "gui/contactlist.h"
#include "gui/mainwindow.h"
#include "telvo/user.h"
#include "telvo/wm.h"

namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_gui";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // never destroyed: a function-static one would go after Qt's own statics
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// User records as the contact list holds them: the record and its strings.
class Users {
  public:
    explicit Users(int count) {
        for (int i = 0; i < count; ++i) {
            std::string nick = "Contact number " + std::to_string(i);
            auto block = std::make_unique<unsigned char[]>(sizeof(ICQUser) + nick.size() + 8);
            auto* user = new (block.get()) ICQUser();
            user->uin.store(100000 + i);
            user->mode.store(i % 3 == 0 ? -1 : (i % 7 == 0 ? 0x280000 : 0));
            user->shownIcon.store(i % 3 == 0 ? 10 : 5);
            m_nicks.push_back(nick);
            m_users.push_back(user);
            m_blocks.push_back(std::move(block));
        }
    }
    ~Users() {
        for (ICQUser* user : m_users) user->~ICQUser();
    }
    const std::vector<ICQUser*>& users() const { return m_users; }
    const std::string& nick(size_t i) const { return m_nicks[i]; }

  private:
    std::vector<std::unique_ptr<unsigned char[]>> m_blocks;
    std::vector<ICQUser*> m_users;
    std::vector<std::string> m_nicks;
};

long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The rebuild the core posts: begin, one row per contact, end (which selects
// the remembered contact again and repaints).
void BM_ListRebuild(benchmark::State& state) {
    application();
    const long before = residentKilobytes();
    Users users(int(state.range(0)));
    telvo::gui::MainWindow window(nullptr, 0);
    window.setUp();
    window.resize(240, 600);
    for (auto _ : state) {
        window.receive(UM_LISTFILL, 1, 0xFFFF);
        for (size_t i = 0; i < users.users().size(); ++i)
            window.receive(UM_LISTUSER, reinterpret_cast<TelvoParam>(users.users()[i]),
                           reinterpret_cast<TelvoParam>(users.nick(i).c_str()));
        window.receive(UM_LISTFILL, 0, 0xFFFF);
        benchmark::DoNotOptimize(window.list()->count());
    }
    state.counters["rss_kb"] = double(residentKilobytes() - before);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListRebuild)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One repaint of the visible rows, scrolled to the middle of the list.
void BM_ListRepaint(benchmark::State& state) {
    application();
    Users users(int(state.range(0)));
    telvo::gui::MainWindow window(nullptr, 0);
    window.setUp();
    window.resize(240, 600);
    window.receive(UM_LISTFILL, 1, 0xFFFF);
    for (size_t i = 0; i < users.users().size(); ++i)
        window.receive(UM_LISTUSER, reinterpret_cast<TelvoParam>(users.users()[i]),
                       reinterpret_cast<TelvoParam>(users.nick(i).c_str()));
    window.receive(UM_LISTFILL, 0, 0xFFFF);
    telvo::gui::ContactList* list = window.list();
    list->select(int(state.range(0) / 2));
    QImage image(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        list->viewport()->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_ListRepaint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Resident memory of a client holding the contacts, in kilobytes: the main
// window set up and shown first, then the user records and one list rebuild.
long clientMemory(int count) {
    application();
    telvo::gui::MainWindow window(nullptr, 0);
    window.setUp();
    window.resize(240, 600);
    window.show();
    QCoreApplication::processEvents();
    Users users(count);
    window.receive(UM_LISTFILL, 1, 0xFFFF);
    for (size_t i = 0; i < users.users().size(); ++i)
        window.receive(UM_LISTUSER, reinterpret_cast<TelvoParam>(users.users()[i]),
                       reinterpret_cast<TelvoParam>(users.nick(i).c_str()));
    window.receive(UM_LISTFILL, 0, 0xFFFF);
    QCoreApplication::processEvents();
    return residentKilobytes();
}

// Measured in a fresh process each time, so nothing that ran before counts.
void BM_ClientMemory(benchmark::State& state) {
    long kb = 0;
    for (auto _ : state) {
        std::string command = std::filesystem::read_symlink("/proc/self/exe").string() +
                              " --client-memory " + std::to_string(state.range(0));
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr || std::fscanf(pipe, "%ld", &kb) != 1) {
            state.SkipWithError("the measuring process failed");
            if (pipe != nullptr)
                ::pclose(pipe);
            return;
        }
        ::pclose(pipe);
    }
    state.counters["rss_kb"] = double(kb);
}
BENCHMARK(BM_ClientMemory)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--client-memory") {
        std::printf("%ld\n", clientMemory(std::atoi(argv[2])));
        std::fflush(stdout);
        std::_Exit(0);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
