/*
 * Lets the network code read settings and write log lines through functions registered from
 * outside. Until ICQNetSetServices has been called, or when there is no session, reads give the
 * fallback and log lines are dropped.
 */
#include "net/netservices.h"

#include <atomic>
#include <vector>

namespace telvo::net {

namespace {

std::atomic<ICQNetLoadLong> g_loadLong{nullptr};
std::atomic<ICQNetLoadString> g_loadString{nullptr};
std::atomic<ICQNetWriteLog> g_writeLog{nullptr};

}  // namespace

int32_t loadLong(ICQSession* session, const char* key, int32_t fallback) {
    // Loaded once, so that the pointer tested is the one called even if another thread replaces it
    // in between.
    ICQNetLoadLong entry = g_loadLong.load();
    return entry != nullptr && session != nullptr ? entry(session, key, fallback) : fallback;
}

std::string loadString(ICQSession* session, const char* key, const char* fallback, int size) {
    ICQNetLoadString entry = g_loadString.load();
    if (entry == nullptr || session == nullptr || size <= 0)
        return fallback != nullptr ? fallback : "";
    // One byte more than size leaves room for the terminating zero, and the zero fill gives an
    // empty string if nothing is written.
    std::vector<char> buffer(static_cast<size_t>(size) + 1, 0);
    entry(session, key, fallback, buffer.data(), size + 1);
    return std::string(buffer.data());
}

void writeLog(ICQSession* session, const char* line) {
    ICQNetWriteLog entry = g_writeLog.load();
    if (entry != nullptr && session != nullptr)
        entry(session, line);
}

}  // namespace telvo::net

extern "C" void ICQNetSetServices(ICQNetLoadLong loadLong, ICQNetLoadString loadString,
                                  ICQNetWriteLog writeLog) {
    // Each pointer is swapped on its own, so a reader on another thread may briefly meet old and
    // new services together.
    telvo::net::g_loadLong.store(loadLong);
    telvo::net::g_loadString.store(loadString);
    telvo::net::g_writeLog.store(writeLog);
}
