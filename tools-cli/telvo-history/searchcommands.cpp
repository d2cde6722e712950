#include "tools-cli/telvo-history/searchcommands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/history/historyindexer.h"
#include "platform/historyindex/historyindexstore.h"
#include "platform/profile/profilestore.h"
#include "tools-cli/common/jsonwriter.h"
#include "tools/profilepath.h"

namespace telvo::historytool {

using cli::jsonString;

namespace {

constexpr int kFound = 0;
constexpr int kNothing = 1;
constexpr int kError = 2;
constexpr size_t kMaxDataPath = 128;
constexpr size_t kSearchLimit = 100000;

struct Options {
    std::string programFolder;  // --profile DIR
    uint32_t contact = 0;
    platform::HistoryStamp from = 0;
    platform::HistoryStamp to = 0;
    bool json = false;
    std::vector<std::string> words;
};

// "YYYY-MM-DD" with an optional " HH:MM[:SS]" or "THH:MM[:SS]"; a bare day
// starts at its first second (from) or ends at its last (to).
bool parseDate(const char* text, bool endOfDay, platform::HistoryStamp* stamp) {
    int year = 0, month = 0, day = 0, hour = -1, minute = 0, second = 0;
    char separator = 0;
    int fields = std::sscanf(text, "%4d-%2d-%2d%c%2d:%2d:%2d", &year, &month, &day, &separator,
                             &hour, &minute, &second);
    if (fields < 3 || month < 1 || month > 12 || day < 1 || day > 31 ||
        (fields > 3 && separator != ' ' && separator != 'T') || (fields > 3 && fields < 6))
        return false;
    if (fields == 3) {
        hour = endOfDay ? 23 : 0;
        minute = second = endOfDay ? 59 : 0;
    } else if (fields == 6) {
        second = endOfDay ? 59 : 0;
    }
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    *stamp =
        ((((int64_t{year} * 100 + month) * 100 + day) * 100 + hour) * 100 + minute) * 100 + second;
    return true;
}

const char* directionName(uint8_t direction) {
    switch (direction) {
        case 0:
            return "received";
        case 1:
            return "sent thru server";
        case 2:
            return "sent directly";
        default:
            return "?";
    }
}

std::string stampText(platform::HistoryStamp stamp, char between) {
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld%c%02lld:%02lld:%02lld",
                  static_cast<long long>(stamp / 10000000000),
                  static_cast<long long>(stamp / 100000000 % 100),
                  static_cast<long long>(stamp / 1000000 % 100), between,
                  static_cast<long long>(stamp / 10000 % 100),
                  static_cast<long long>(stamp / 100 % 100), static_cast<long long>(stamp % 100));
    return text;
}

// Line breaks show as spaces, other control bytes as nothing.
std::string oneLine(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\n' || c == '\r' || c == '\t')
            out += ' ';
        else if (c >= 0x20 && c != 0x7F)
            out += static_cast<char>(c);
    }
    return out;
}

bool parseOptions(int argc, char** argv, bool searching, Options* options) {
    for (int i = 0; i < argc; ++i) {
        const char* word = argv[i];
        bool hasValue = i + 1 < argc;
        if (std::strcmp(word, "--profile") == 0 && hasValue) {
            options->programFolder = argv[++i];
        } else if (searching && std::strcmp(word, "--contact") == 0 && hasValue) {
            char* end = nullptr;
            unsigned long uin = std::strtoul(argv[++i], &end, 10);
            if (*end != 0 || uin == 0 || uin > 0xFFFFFFFFul) {
                std::fprintf(stderr, "telvo-history: --contact needs a UIN\n");
                return false;
            }
            options->contact = static_cast<uint32_t>(uin);
        } else if (searching && std::strcmp(word, "--from") == 0 && hasValue) {
            if (!parseDate(argv[++i], false, &options->from)) {
                std::fprintf(stderr,
                             "telvo-history: --from needs a date YYYY-MM-DD [HH:MM[:SS]]\n");
                return false;
            }
        } else if (searching && std::strcmp(word, "--to") == 0 && hasValue) {
            if (!parseDate(argv[++i], true, &options->to)) {
                std::fprintf(stderr, "telvo-history: --to needs a date YYYY-MM-DD [HH:MM[:SS]]\n");
                return false;
            }
        } else if (searching && std::strcmp(word, "--json") == 0) {
            options->json = true;
        } else if (std::strcmp(word, "--") == 0) {
            for (++i; i < argc; ++i) options->words.emplace_back(argv[i]);
        } else if (word[0] == '-' && word[1] == '-') {
            std::fprintf(stderr, "telvo-history: unknown or incomplete option %s\n", word);
            return false;
        } else if (searching) {
            options->words.emplace_back(word);
        } else {
            std::fprintf(stderr, "telvo-history: reindex takes no words\n");
            return false;
        }
    }
    return true;
}

// The data path the profile names, as telvo itself reads it; a relative one
// is taken from the profile's folder.
bool locateIndex(const Options& options, history::IndexerConfig* config) {
    std::string profilePath;
    if (options.programFolder.empty()) {
        profilePath = defaultProfilePath();
    } else {
        std::string folder = options.programFolder;
        if (folder.back() != '/')
            folder += '/';
        profilePath = folder + kProfileFileName;
    }
    std::string profileFolder = profilePath.substr(0, profilePath.rfind('/') + 1);
    // opening would create a profile: a missing one is only reported
    if (::access(profilePath.c_str(), F_OK) != 0) {
        std::fprintf(stderr, "telvo-history: no profile %s\n", profilePath.c_str());
        return false;
    }
    std::string error;
    std::unique_ptr<platform::ProfileStore> profile =
        platform::openProfileStore(profilePath, &error);
    if (!profile) {
        std::fprintf(stderr, "telvo-history: %s\n", error.c_str());
        return false;
    }
    std::string data = profile->read("MAIN", "DataPath").value_or("./");
    if (data.size() > kMaxDataPath)
        data.resize(kMaxDataPath);
    if (!data.empty() && data.back() == '\0')
        data.pop_back();
    for (char& c : data)
        if (c == '\\')
            c = '/';
    if (data.empty() || data == "./" || data == ".")
        data = profileFolder;
    else if (data[0] != '/')
        data = profileFolder + data;
    if (data.back() != '/')
        data += '/';
    config->logFolder = data + "Logs/";
    config->indexPath = data + "Index/history.db";
    config->codepage = 0;  // the index's own
    return true;
}

}  // namespace

int runSearch(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, true, &options))
        return kError;
    if (options.words.empty()) {
        std::fprintf(stderr, "telvo-history: search needs words\n");
        return kError;
    }
    history::IndexerConfig config;
    if (!locateIndex(options, &config))
        return kError;
    // bring the index up to date first (a running telvo keeps it so itself);
    // when it cannot be written, search what it has
    std::string error;
    if (history::updateIndex(config, false, &error) == history::UpdateResult::Failed)
        std::fprintf(stderr, "telvo-history: the index cannot be updated: %s\n", error.c_str());
    std::unique_ptr<platform::HistoryIndexStore> store =
        platform::HistoryIndexStore::openForReading(config.indexPath, &error);
    if (!store) {
        std::fprintf(stderr, "telvo-history: %s\n", error.c_str());
        return kError;
    }
    std::string query;
    for (const std::string& word : options.words) query += (query.empty() ? "" : " ") + word;
    platform::SearchFilter filter;
    filter.uin = options.contact;
    filter.from = options.from;
    filter.to = options.to;
    filter.limit = kSearchLimit;
    platform::SearchResult result = store->search(query, filter);
    if (!result.error.empty()) {
        std::fprintf(stderr, "telvo-history: %s\n", result.error.c_str());
        return kError;
    }
    for (const platform::SearchHit& hit : result.hits) {
        const platform::IndexedMessage& m = hit.message;
        if (options.json)
            std::printf(
                "{\"contact\":%u,\"time\":\"%s\",\"direction\":\"%s\",\"type\":%u,"
                "\"offset\":%llu,\"text\":%s}\n",
                m.uin, stampText(m.stamp, 'T').c_str(), directionName(m.direction), m.type,
                static_cast<unsigned long long>(m.offset), jsonString(m.body).c_str());
        else
            std::printf("%u %s %s: %s\n", m.uin, stampText(m.stamp, ' ').c_str(),
                        directionName(m.direction), oneLine(m.body).c_str());
    }
    return result.hits.empty() ? kNothing : kFound;
}

int runReindex(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, false, &options))
        return kError;
    history::IndexerConfig config;
    if (!locateIndex(options, &config))
        return kError;
    std::string error;
    int shown = -1;
    bool terminal = isatty(fileno(stderr)) != 0;
    history::UpdateResult done =
        history::updateIndex(config, true, &error, [&](uint64_t read, uint64_t total) {
            int percent = total == 0 ? 100 : static_cast<int>(read * 100 / total);
            if (terminal && percent != shown) {
                std::fprintf(stderr, "\rindexing %d%%", percent);
                shown = percent;
            }
        });
    if (terminal)
        std::fprintf(stderr, "\n");
    if (done != history::UpdateResult::Done) {
        std::fprintf(stderr, "telvo-history: %s%s\n", error.c_str(),
                     done == history::UpdateResult::Busy ? "; close it to rebuild the index" : "");
        return kError;
    }
    std::unique_ptr<platform::HistoryIndexStore> store =
        platform::HistoryIndexStore::openForReading(config.indexPath, &error);
    std::printf("%llu records indexed in %s\n",
                static_cast<unsigned long long>(store ? store->messageCount() : 0),
                config.indexPath.c_str());
    return 0;
}

}  // namespace telvo::historytool
