// The server's load table: N clients with M contacts each, messages at a
// rate; a single client at a low rate is the reference for delivery time.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/server/loadgenerator.h"

namespace {

// The column widths must stay equal to those in printRow(), or the table loses its alignment.
void printHeader() {
    std::printf("%8s %8s %9s %9s %8s %8s %9s %9s %6s %5s %8s %8s %8s %8s %8s\n", "clients",
                "online", "logon s", "presence", "logon/s", "retries", "sent", "msg/s", "lost",
                "dups", "p50 ms", "p99 ms", "resends", "repeats", "rss MB");
}

void printRow(const telvo::bench::LoadResult& r) {
    if (!r.ok) {
        std::printf("%8d  failed: %s\n", r.clients, r.error.c_str());
        return;
    }
    // The last column is the server's peak memory, not the value at the end, turned from kB into
    // MB.
    std::printf("%8d %8d %9.2f %9.2f %8.0f %8d %9ld %9.0f %6ld %5ld %8.3f %8.3f %8ld %8ld %8.1f\n",
                r.clients, r.loggedOn, r.logonSeconds, r.presenceSeconds, r.logonsPerSecond,
                r.retries, r.sent, r.messagesPerSecond, r.lost, r.duplicates, r.p50Ms, r.p99Ms,
                r.resends, r.repeats, r.peakKb / 1024.0);
    // A run takes seconds, so each row is flushed to appear at once even when the output goes to a
    // pipe or file.
    std::fflush(stdout);
}

// The whole text must be a number of zero or more: "20k" fails because parsing stops at the k, and
// an empty text because nothing was read.
bool number(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == 0 && value >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    telvo::bench::LoadConfig config;
    bool single = false;
    // Arguments are taken in pairs, and the value is checked before the option name is looked at.
    // Bad input ends with status 2, apart from the 1 of a failed single run.
    for (int i = 1; i + 1 < argc; i += 2) {
        double value = 0;
        if (!number(argv[i + 1], value)) {
            std::fprintf(stderr, "bench_server: %s needs a number\n", argv[i]);
            return 2;
        }
        std::string option = argv[i];
        // Naming a client count replaces the whole table with a single run of that size.
        if (option == "--clients")
            config.clients = static_cast<int>(value), single = true;
        else if (option == "--contacts")
            config.contacts = static_cast<int>(value);
        else if (option == "--rate")
            config.messagesPerSecond = value;
        else if (option == "--seconds")
            config.messageSeconds = value;
        else if (option == "--threads")
            config.threads = static_cast<int>(value);
        else {
            std::fprintf(stderr,
                         "usage: bench_server [--clients N] [--contacts M] [--rate R] "
                         "[--seconds S] [--threads T]\n");
            return 2;
        }
    }
    printHeader();
    if (single) {
        telvo::bench::LoadResult result = telvo::bench::runLoad(config);
        printRow(result);
        return result.ok ? 0 : 1;
    }
    // the reference: one client, messages to itself, at a rate it alone can take
    telvo::bench::LoadConfig reference = config;
    // One client has no possible contacts whatever the setting says, so it sends to its own
    // number.
    reference.clients = 1;
    reference.messagesPerSecond = 1000;
    printRow(telvo::bench::runLoad(reference));
    // Every row gets its own server and database, so no accounts or sessions carry over from the
    // row before.
    for (int clients : {100, 1000, 10000}) {
        telvo::bench::LoadConfig row = config;
        row.clients = clients;
        printRow(telvo::bench::runLoad(row));
    }
    return 0;
}
