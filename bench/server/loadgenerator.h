// One load run: N clients with M contacts each log on to a fresh server, then
// exchange messages at a given rate; the figures of the run.
#pragma once

#include <string>

namespace telvo::bench {

struct LoadConfig {
    int clients = 100;
    int contacts = 20;
    double messagesPerSecond = 20000;
    double messageSeconds = 2;
    double logonLimitSeconds = 30;  // the logon phase ends here at the latest
    int threads = 4;
};

struct LoadResult {
    bool ok = false;
    std::string error;
    int clients = 0;
    int loggedOn = 0;
    double logonSeconds = 0;     // until the last logon reply
    double presenceSeconds = 0;  // until the last client saw all its contacts
    int presenceDone = 0;
    int retries = 0;
    double logonsPerSecond = 0;
    long sent = 0;
    long delivered = 0;
    long duplicates = 0;
    long lost = 0;
    double messagesPerSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    long resends = 0;
    long repeats = 0;
    long residentKb = 0;
    long peakKb = 0;
};

LoadResult runLoad(const LoadConfig& config);

}  // namespace telvo::bench
