// Contacts at scale: load, add one by one, rebuild (core and interface),
// lookup, filter and resident memory for 1,000, 10,000 and 100,000 contacts.
// Every figure is compared with the same run's 1,000-contact figure; the sizes
// are measured in turn, several times, and min and median printed.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/support/figures.h"
#include "bench/support/summary.h"
#include "common/lockedlist.h"
#include "gui/contactfilter.h"
#include "gui/contactlist.h"
#include "gui/mainwindow.h"
#include "platform/profile/profilestore.h"
#include "platform/windowregistry.h"
#include "telvo/contacts.h"
#include "telvo/gui.h"
#include "telvo/session.h"
#include "telvo/user.h"
#include "telvo/wm.h"

namespace {

// The first entry is the reference for the growth column. None of the sizes shares a factor with
// 7919, which the nicknames and the lookups rely on.
constexpr int kSizes[] = {1000, 10000, 100000};
constexpr int kRounds = 3;
constexpr int kLookups = 100000;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Finds the line that starts with VmRSS: and reads the number after those six characters; atol
// skips the blanks and stops at the unit. Returns 0 if there is no such line.
long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

class Profile {
  public:
    Profile() {
        m_folder = std::filesystem::temp_directory_path() /
                   ("telvo-bench-scale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        std::string error;
        m_profile = telvo::platform::openProfile((m_folder / "Telvo.INI").string(), &error);
        std::string path = m_folder.string() + "/";
        telvo::platform::profileStore(m_profile)->write("MAIN", "DataPath", path.data(),
                                                        path.size());
    }
    ~Profile() {
        telvo::platform::closeProfile(m_profile);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    // A session whose contact file (UIN.DAT) holds count contacts.
    ICQSession* session(uint32_t uin, TelvoWindow main = 0) {
        auto* s = new ICQSession();
        s->uin = uin;
        s->profile = m_profile;
        s->running.store(1);
        s->mainWindow.store(main);
        telvo::contacts::attachSession(s);
        return s;
    }
    std::filesystem::path contactFile(uint32_t uin) const {
        return m_folder / (std::to_string(uin) + ".DAT");
    }
    void writeContactFile(uint32_t uin, int count) {
        std::ofstream out(m_folder / (std::to_string(uin) + ".DAT"));
        out << "; contacts\n";
        for (int i = 0; i < count; ++i)
            out << 100000 + i << ",\"" << nick(i, count) << "\",\"mail@example.org\",\"C\",\"0\","
                << "\"First" << i << "\",\"Last\",\"\"\n";
    }
    static std::string nick(int i, int count) {
        return "Contact " + std::to_string((static_cast<long>(i) * 7919) % count);
    }
    static void release(ICQSession* s) {
        s->running.store(0);
        for (void* at = telvo::listFirst(s->contacts); at; at = telvo::listNext(s->contacts, at))
            telvo::destroyList(&static_cast<ICQUser*>(at)->messageQueue);
        telvo::destroyList(&s->contacts);
        telvo::destroyList(&s->systemEvents);
        delete s;
    }

  private:
    std::filesystem::path m_folder;
    TelvoProfile m_profile = 0;
};

QApplication& application() {
    // Qt keeps a reference to argc and uses argv for as long as the application exists, so these
    // have to be static.
    static int argc = 1;
    static char name[] = "bench_scale";
    static char* argv[] = {name, nullptr};
    // The final 0 keeps a value that is already set, so another platform plugin can be chosen from
    // outside. It has to happen before the QApplication is built.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // never destroyed: the process ends with it
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The reference of the load: the same file read line by line, each line split
// at its commas and its UIN hashed. The number of lines kept.
size_t readSplitHash(const std::filesystem::path& file) {
    std::unordered_map<uint32_t, size_t> byUin;
    std::vector<std::string> fields;
    FILE* in = std::fopen(file.c_str(), "r");
    if (in == nullptr)
        return 0;
    char line[256];
    size_t lines = 0;
    while (std::fgets(line, sizeof line, in) != nullptr) {
        if (line[0] == ';')
            continue;
        fields.clear();
        const char* start = line;
        for (const char* at = line;; ++at)
            if (*at == ',' || *at == '\n' || *at == '\0') {
                fields.emplace_back(start, at);
                if (*at != ',')
                    break;
                start = at + 1;
            }
        byUin.emplace(static_cast<uint32_t>(std::strtoul(fields[0].c_str(), nullptr, 10)), lines);
        ++lines;
    }
    std::fclose(in);
    return byUin.size();
}

// One size's figures of one round, in milliseconds (lookup in nanoseconds).
using Figures = std::map<std::string, double>;

Figures measure(Profile& profile, telvo::gui::MainWindow& window, int count) {
    Figures f;
    const uint32_t owner = 4711;
    profile.writeContactFile(owner, count);
    auto start = Clock::now();
    if (readSplitHash(profile.contactFile(owner)) != static_cast<size_t>(count))
        std::fprintf(stderr, "the reference read a different count\n");
    f["load reference ms"] = msSince(start);
    ICQSession* loaded = profile.session(owner, window.handle());
    start = Clock::now();
    telvo::contacts::loadContactFile(loaded);
    f["load ms"] = msSince(start);

    ICQSession* added = profile.session(4712);
    start = Clock::now();
    for (int i = 0; i < count; ++i)
        ICQAddUser(added, static_cast<uint32_t>(100000 + i), Profile::nick(i, count).c_str(),
                   "mail@example.org", "First", "Last", "", UF_CONFIRMED);
    f["add ms"] = msSince(start);
    Profile::release(added);

    QCoreApplication::processEvents();
    ICQRedrawUsers(loaded);
    start = Clock::now();
    telvo::contacts::rebuildIfStale(loaded);
    f["rebuild core ms"] = msSince(start);
    start = Clock::now();
    telvo::platform::deliverQueued(window.handle());
    f["rebuild interface ms"] = msSince(start);
    if (window.list()->count() != count)
        std::fprintf(stderr, "interface shows %d of %d rows\n", window.list()->count(), count);

    uint32_t sum = 0;
    // the same lookups once untimed: the index warm, as the hash map is just
    // after it is built
    for (int i = 0; i < kLookups; ++i)
        sum += ICQQueryUser(loaded, static_cast<uint32_t>(100000 + (i * 7919) % count)) != nullptr;
    sum = 0;
    start = Clock::now();
    for (int i = 0; i < kLookups; ++i) {
        ICQUser* user = ICQQueryUser(loaded, static_cast<uint32_t>(100000 + (i * 7919) % count));
        sum += user != nullptr ? 1 : 0;
    }
    f["lookup ns"] = msSince(start) * 1e6 / kLookups;
    if (sum != kLookups)
        std::fprintf(stderr, "lookups found %u of %d\n", sum, kLookups);
    {
        std::unordered_map<uint32_t, ICQUser*> map;
        for (int i = 0; i < count; ++i) map.emplace(static_cast<uint32_t>(100000 + i), nullptr);
        sum = 0;
        start = Clock::now();
        for (int i = 0; i < kLookups; ++i)
            sum += map.count(static_cast<uint32_t>(100000 + (i * 7919) % count));
        f["lookup reference ns"] = msSince(start) * 1e6 / kLookups;
        if (sum != kLookups)
            std::fprintf(stderr, "the reference found %u of %d\n", sum, kLookups);
    }

    // typing "contact 1" into the filter field, one key at a time: the slowest key
    auto* field = dynamic_cast<QLineEdit*>(telvo::gui::controlById(&window, telvo::gui::kIdFilter));
    double slowest = 0;
    if (field != nullptr) {
        const QString typed = QStringLiteral("contact 12");
        for (int i = 1; i <= typed.size(); ++i) {
            start = Clock::now();
            field->setText(typed.left(i));
            slowest = std::max(slowest, msSince(start));
        }
        start = Clock::now();
        field->clear();
        slowest = std::max(slowest, msSince(start));
    }
    f["filter key ms (slowest)"] = slowest;

    // empty the list before the records go away
    window.receive(UM_LISTFILL, 1, 0xFFFF);
    window.receive(UM_LISTFILL, 0, 0xFFFF);
    Profile::release(loaded);
    return f;
}

// In a fresh process: the main window shown with count contacts loaded and listed.
int residentChild(int count) {
    application();
    Profile profile;
    telvo::gui::MainWindow window(nullptr, 0);
    window.setUp();
    window.resize(240, 600);
    window.show();
    QCoreApplication::processEvents();
    profile.writeContactFile(4711, count);
    ICQSession* s = profile.session(4711, window.handle());
    telvo::contacts::loadContactFile(s);
    telvo::contacts::rebuildIfStale(s);
    QCoreApplication::processEvents();
    // The parent reads this number from a pipe, so nothing else may go to standard output before
    // it.
    std::printf("%ld\n", residentKilobytes());
    // _Exit does not flush stdio, so without this the number could be lost in the buffer.
    std::fflush(stdout);
    std::_Exit(0);
}

double residentInFreshProcess(const char* self, int count) {
    // Starts this same program again, because memory freed by earlier sizes may still count as
    // resident in the current process. If the child can't be started or prints no number, the
    // result is 0.
    std::string command = std::string(self) + " --resident " + std::to_string(count);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return 0;
    long kb = 0;
    if (std::fscanf(pipe, "%ld", &kb) != 1)
        kb = 0;
    ::pclose(pipe);
    return double(kb) / 1024.0;
}

using telvo::bench::median;

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--resident")
        return residentChild(std::atoi(argv[2]));
    application();
    Profile profile;
    telvo::gui::MainWindow window(nullptr, 0);
    window.setUp();
    window.resize(240, 600);
    window.show();
    QCoreApplication::processEvents();

    // sizes in turn, round after round, so drift hits all of them alike
    std::map<int, std::map<std::string, std::vector<double>>> runs;
    for (int round = 0; round < kRounds; ++round)
        for (int count : kSizes) {
            for (const auto& [name, value] : measure(profile, window, count))
                runs[count][name].push_back(value);
            runs[count]["RSS MB (fresh process)"].push_back(residentInFreshProcess(argv[0], count));
        }

    std::printf(
        "contacts at scale: %d rounds, sizes interleaved; growth = median / median at "
        "1,000 (n log n would be 13.3 at 10,000 and 166.7 at 100,000)\n",
        kRounds);
    std::printf("%-26s %8s %10s %10s %10s\n", "figure", "contacts", "min", "median", "growth");
    const auto& base = runs[kSizes[0]];
    for (const auto& [name, values] : base) {
        double reference = median(values);
        for (int count : kSizes) {
            const auto& v = runs[count][name];
            std::printf("%-26s %8d %10.3f %10.3f %10.2f\n", name.c_str(), count,
                        *std::min_element(v.begin(), v.end()), median(v),
                        reference > 0 ? median(v) / reference : 0.0);
        }
    }
    auto med = [&](int count, const char* name) { return median(runs[count][name]); };
    const int small = kSizes[1];
    const int large = kSizes[2];
    double load = med(large, "load ms");
    double loadReference = med(large, "load reference ms");
    telvo::bench::addSummaryRow({"load 100,000 contacts", "read, split, hash the file",
                                 telvo::bench::figure(loadReference, "ms"),
                                 telvo::bench::figure(load, "ms"), load / loadReference,
                                 "<= 40 ms, <= 2 x", load <= 40 && load <= 2 * loadReference});
    double loadGrowth = load / med(small, "load ms");
    double referenceGrowth = loadReference / med(small, "load reference ms");
    telvo::bench::addSummaryRow({"load growth 10,000 -> 100,000", "read, split, hash the file",
                                 telvo::bench::figure(referenceGrowth, "x", 2),
                                 telvo::bench::figure(loadGrowth, "x", 2),
                                 loadGrowth / referenceGrowth, "<= 12.5 x", loadGrowth <= 12.5});
    double lookup = med(large, "lookup ns");
    double lookupReference = med(large, "lookup reference ns");
    telvo::bench::addSummaryRow({"lookup by UIN, 100,000 contacts", "hash map",
                                 telvo::bench::figure(lookupReference, "ns"),
                                 telvo::bench::figure(lookup, "ns"), lookup / lookupReference,
                                 "<= 3 x", lookup <= 3 * lookupReference});
    double lookupGrowth = lookup / med(small, "lookup ns");
    double mapGrowth = lookupReference / med(small, "lookup reference ns");
    telvo::bench::addSummaryRow({"lookup growth 10,000 -> 100,000", "hash map",
                                 telvo::bench::figure(mapGrowth, "x", 2),
                                 telvo::bench::figure(lookupGrowth, "x", 2),
                                 lookupGrowth / mapGrowth, "<= 1.5 x", lookupGrowth <= 1.5});
    std::fflush(stdout);
    std::_Exit(0);
}
