// Small keys through the profile exports, and the same statements through
// the sqlite3 shell's batch mode as a reference.
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/profile/profilestore.h"
#include "telvo/kit.h"
#include "telvo/session.h"

namespace {

// The write loop cycles through this many keys, so from iteration 1000 on it comes back to keys it
// has already written: i = 1000 gives key0 again.
constexpr int kKeys = 1000;

// Owns one temporary directory for the length of a benchmark. Declare it before any Session in the
// same scope, so that the profile is closed before its files are removed.
class Folder {
  public:
    Folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "telvo-bench-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the writable buffer; the
        // path is kept only if the directory was made.
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string file(const char* name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

// A bare record with just the profile and the number filled in; no session threads are started.
// The number is also the application value in the SQL that shellBatch writes.
struct Session {
    explicit Session(const std::string& path) {
        std::string error;
        record.profile = telvo::platform::openProfile(path, &error);
        record.uin = 12345;
    }
    ~Session() { telvo::platform::closeProfile(record.profile); }
    ICQSession record;
};

std::string key(int i) {
    return "key" + std::to_string(i);
}

void kitWrites(benchmark::State& state) {
    Folder folder;
    Session session(folder.file("Telvo.INI"));
    // A skipped state makes the range loop below end before its first iteration.
    if (!session.record.profile)
        state.SkipWithError("no profile");
    int i = 0;
    for (auto _ : state) {
        ICQSaveLong(&session.record, key(i % kKeys).c_str(), i);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void kitReads(benchmark::State& state) {
    Folder folder;
    Session session(folder.file("Telvo.INI"));
    if (!session.record.profile)
        state.SkipWithError("no profile");
    for (int i = 0; i < kKeys; ++i) ICQSaveString(&session.record, key(i).c_str(), "value");
    char buffer[64];
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ICQLoadString(&session.record, key(i++ % kKeys).c_str(), sizeof buffer, buffer, ""));
    }
    state.SetItemsProcessed(state.iterations());
}

// One shell process runs kKeys statements, each its own transaction as the
// exports do, on a database set up the way the store sets it up.
bool runShell(const std::string& database, const std::string& script) {
    // Only an exit status of 0 counts as success, so a failed open (126) and a shell that can't be
    // started (127) both end as false. The child leaves through _exit, because exit would flush
    // the stdio buffers it inherited and print the parent's pending output twice.
    pid_t child = fork();
    if (child == 0) {
        int in = open(script.c_str(), O_RDONLY);
        int null = open("/dev/null", O_WRONLY);
        if (in < 0 || null < 0)
            _exit(126);
        dup2(in, 0);
        dup2(null, 1);
        execlp("sqlite3", "sqlite3", "-batch", database.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    // child > 0 is tested first: after a failed fork the value is -1, and waitpid(-1) would wait
    // for any child.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

void shellBatch(benchmark::State& state, bool writes) {
    Folder folder;
    std::string database = folder.file("Telvo.INI");
    {
        // The inner scope closes the profile before a shell opens the same file. The rows exist by
        // then, so the script's inserts take the update branch and its selects find a value.
        Session session(database);  // the store's schema and WAL mode
        for (int i = 0; i < kKeys; ++i) ICQSaveString(&session.record, key(i).c_str(), "value");
    }
    std::string script = folder.file("batch.sql");
    {
        // Leaving this scope closes the stream, which puts the whole script on disk before the
        // first shell reads it.
        std::ofstream out(script);
        // SQLite keeps this setting per connection, so each shell process has to set it again.
        out << "PRAGMA synchronous = NORMAL;\n";
        for (int i = 0; i < kKeys; ++i) {
            if (writes) {
                out << "INSERT INTO profile VALUES ('12345', '" << key(i) << "', CAST('" << i
                    << "' AS BLOB)) ON CONFLICT (application, key) DO UPDATE SET value = "
                       "excluded.value;\n";
            } else {
                out << "SELECT value FROM profile WHERE application = '12345' AND key = '" << key(i)
                    << "';\n";
            }
        }
    }
    for (auto _ : state) {
        if (!runShell(database, script)) {
            state.SkipWithError("the sqlite3 shell is not available");
            break;
        }
    }
    // One iteration is a whole process with 1000 statements, so its start-up cost is spread over
    // those items.
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void shellWrites(benchmark::State& state) {
    shellBatch(state, true);
}
void shellReads(benchmark::State& state) {
    shellBatch(state, false);
}

}  // namespace

// Real time: the shell's work happens in another process.
BENCHMARK(kitWrites)->UseRealTime();
BENCHMARK(kitReads)->UseRealTime();
BENCHMARK(shellWrites)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(shellReads)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
