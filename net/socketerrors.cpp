/*
 * Keeps one socket error per thread, in a 10000-based BSD numbering. A failing call either has its
 * errno converted or stores a finished number, and ICQGetSockError later reads it on the same
 * thread. Success does not reset it, so it tells something only right after a failure.
 */
#include "net/socketerrors.h"

#include <cerrno>

#include "telvo/net.h"

namespace telvo::net {

namespace {

thread_local int t_socketError = 0;

struct Mapping {
    int native;
    int bsd;
};

// Linux and BSD agree below 35; from there the numbers differ.
constexpr Mapping kMappings[] = {
    {EAGAIN, 35},          {EINPROGRESS, 36},     {EALREADY, 37},      {ENOTSOCK, 38},
    {EDESTADDRREQ, 39},    {EMSGSIZE, 40},        {EPROTOTYPE, 41},    {ENOPROTOOPT, 42},
    {EPROTONOSUPPORT, 43}, {ESOCKTNOSUPPORT, 44}, {EOPNOTSUPP, 45},    {EPFNOSUPPORT, 46},
    {EAFNOSUPPORT, 47},    {EADDRINUSE, 48},      {EADDRNOTAVAIL, 49}, {ENETDOWN, 50},
    {ENETUNREACH, 51},     {ENETRESET, 52},       {ECONNABORTED, 53},  {ECONNRESET, 54},
    {ENOBUFS, 55},         {EISCONN, 56},         {ENOTCONN, 57},      {ESHUTDOWN, 58},
    {ETOOMANYREFS, 59},    {ETIMEDOUT, 60},       {ECONNREFUSED, 61},  {ELOOP, 62},
    {ENAMETOOLONG, 63},    {EHOSTDOWN, 64},       {EHOSTUNREACH, 65},
};

}  // namespace

// ETIMEDOUT, 110 on Linux, becomes 10060; EINTR, 4, is not in the table and becomes 10004.
int mapErrno(int error) {
    for (const Mapping& mapping : kMappings)
        if (mapping.native == error)
            return ICQ_SOCKERR_BASE + mapping.bsd;
    return ICQ_SOCKERR_BASE + error;
}

void setSocketError(int numbered) {
    t_socketError = numbered;
}

// Call it before any cleanup, which could overwrite errno.
int failWithErrno() {
    t_socketError = mapErrno(errno);
    return -1;
}

}  // namespace telvo::net

extern "C" int ICQGetSockError(void) {
    return telvo::net::t_socketError;
}
