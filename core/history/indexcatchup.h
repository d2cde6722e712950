// Reading the history files into the search index.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "core/history/historyindexer.h"
#include "platform/historyindex/historyindexstore.h"

namespace telvo::history {

// The index's setting that is "1" while a catch-up files records: an index
// left so (stopped, crashed) is built anew.
constexpr char kIncompleteSetting[] = "incomplete";

using Progress = std::function<void(uint64_t done, uint64_t total)>;

// Indexes one file from where its indexing ended, in file order, inside the
// caller's transaction.
bool catchUpFile(platform::HistoryIndexStore& store, const IndexerConfig& config, uint32_t uin,
                 const std::string& path);

// Catches every file of the folder up and forgets contacts whose file is
// gone; its own transactions. stop, when set, ends it early.
bool catchUpFiles(platform::HistoryIndexStore& store, const IndexerConfig& config,
                  const Progress& progress, const std::atomic<bool>* stop);

}  // namespace telvo::history
