// Opening the database the options name and the accounts in it.
#pragma once

#include <cstdio>
#include <string>

#include "server/accounts.h"
#include "server/database.h"
#include "server/serveroptions.h"

namespace telvo::server {

// Opens the database, reads its accounts, imports the accounts file the
// first time it is seen and adds the command line's accounts; false with a reason.
bool openStore(const ServerOptions& options, Database& database, Accounts& accounts,
               std::string& error);

// Lets status tell a running server from a stale list.
void markRunning(Database& database);

// The subcommands: account add/remove/list/password, status, backup.
// The exit status; output to out, complaints to errors.
int runCommand(const ServerOptions& options, std::FILE* in, std::FILE* out, std::FILE* errors);

}  // namespace telvo::server
