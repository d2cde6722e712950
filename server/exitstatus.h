// The exit statuses of telvo-server, as its manual page lists them.
#pragma once

namespace telvo::server {

constexpr int kExitDone = 0;              // stopped by a signal, or a command done
constexpr int kExitFailed = 1;            // cannot listen, or a command refused
constexpr int kExitUsage = 2;             // wrong usage
constexpr int kExitDatabaseUnusable = 3;  // not writable, damaged or cannot be opened
constexpr int kExitLogFile = 4;           // the --log-file cannot be opened

}  // namespace telvo::server
