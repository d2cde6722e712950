// The index commands of telvo-history: search and reindex.
#pragma once

namespace telvo::historytool {

// argv from the word after the command name. Exit status: search 0 when
// something matched, 1 when nothing did; reindex 0 done; both 2 on errors.
int runSearch(int argc, char** argv);
int runReindex(int argc, char** argv);

}  // namespace telvo::historytool
