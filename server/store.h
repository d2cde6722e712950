// Opening the database the options name and the accounts in it.
#pragma once

#include <cstdio>
#include <string>

#include "server/accounts.h"
#include "server/database.h"
#include "server/serveroptions.h"

namespace telvo::server {

// Opens the database, checks that it is intact and writable, reads its
// accounts, imports the accounts file the first time it is seen and adds the
// command line's accounts; false with a reason. databaseUnusable tells a
// fault of the database from one of the options.
bool openStore(const ServerOptions& options, Database& database, Accounts& accounts,
               std::string& error, bool* databaseUnusable = nullptr);

// Lets status tell a running server from a stale list; counts store failures from zero.
void markRunning(Database& database);
// What status shows: messages that could not be stored since the start.
void recordStoreFailures(Database& database, long failures);

// The subcommands: account add/remove/list/password, status, backup.
// The exit status; output to out, complaints to errors.
int runCommand(const ServerOptions& options, std::FILE* in, std::FILE* out, std::FILE* errors);

}  // namespace telvo::server
