// Stored messages of servers before the database: "FILE.messages" beside the
// accounts file, taken into the database once.
#pragma once

#include <string>

#include "server/database.h"

namespace telvo::server {

// One message a line: "TO FROM TYPE YEAR MONTH DAY HOUR MINUTE HEXTEXT".
// Lines that do not read are skipped; the number taken, or -1 without a file.
int importLegacyMessages(const std::string& path, Database& database);

}  // namespace telvo::server
