// Searching the index: the query's terms become bound FTS5 strings and the
// filters plain conditions; rows come newest first.
#include <algorithm>

#include "platform/historyindex/historyindexstore.h"
#include "platform/historyindex/searchquery.h"
#include "platform/historyindex/sqlitehelpers.h"

namespace telvo::platform {

using namespace sqliteindex;

namespace {

constexpr int kCancelCheckSteps = 2000;  // virtual machine steps between cancel checks

// A snippet for texts matched by substring: the text around the first match,
// every occurrence of a term marked.
std::string substringSnippet(const std::string& body, const std::vector<SearchTerm>& terms) {
    // A match at byte 100 of a long text gives the window from byte 40 to byte 280: 60 bytes
    // before the match, 180 from its start on. Both edges then move outward past continuation
    // bytes, so no UTF-8 character is cut.
    constexpr size_t kContextBytes = 60;
    size_t first = std::string::npos;
    // npos is the largest size_t, so a term that is not found loses every min and the earliest
    // real match wins.
    for (const SearchTerm& term : terms)
        if (term.substring)
            first = std::min(first, body.find(term.text));
    // The index may match a text in which no term occurs byte for byte; the snippet then starts at
    // the beginning of the body.
    if (first == std::string::npos)
        first = 0;
    size_t begin = first > kContextBytes ? first - kContextBytes : 0;
    while (begin > 0 && (static_cast<unsigned char>(body[begin]) & 0xC0) == 0x80) --begin;
    size_t end = std::min(body.size(), first + 3 * kContextBytes);
    while (end < body.size() && (static_cast<unsigned char>(body[end]) & 0xC0) == 0x80) ++end;
    std::string out = begin > 0 ? "…" : "";
    for (size_t at = begin; at < end;) {
        size_t length = 0;
        // The longest term starting at this byte wins, so with 東京 and 東京都 both searched the mark
        // covers 東京都 once. A match that begins inside the window is copied whole even when it runs
        // past end.
        for (const SearchTerm& term : terms)
            if (term.substring && body.compare(at, term.text.size(), term.text) == 0)
                length = std::max(length, term.text.size());
        if (length > 0) {
            out += kMatchStart;
            out += body.substr(at, length);
            out += kMatchEnd;
            at += length;
        } else {
            out += body[at++];
        }
    }
    if (end < body.size())
        out += "…";
    return out;
}

}  // namespace

SearchResult HistoryIndexStore::search(const std::string& query, const SearchFilter& filter,
                                       const std::atomic<bool>* cancel) {
    SearchResult result;
    std::vector<SearchTerm> terms = parseSearchQuery(query);
    if (terms.empty() || filter.limit == 0)
        return result;

    // Every value, the user's text above all, is a bound parameter.
    std::vector<std::string> texts;
    auto parameter = [&texts](std::string text) {
        texts.push_back(std::move(text));
        return "?" + std::to_string(texts.size());
    };
    std::string words;
    std::string grams;  // the first term of three or more such characters
    std::vector<std::string> conditions;
    for (const SearchTerm& term : terms) {
        if (!term.substring) {
            words += (words.empty() ? "" : " AND ") + fts5Quoted(term);
        } else if (codePointCount(term.text) >= 3) {
            std::string quoted = fts5Quoted(SearchTerm{SearchTerm::Kind::Phrase, term.text, true});
            if (grams.empty())
                grams = quoted;
            else
                conditions.push_back("m.id IN (SELECT rowid FROM grams WHERE grams MATCH " +
                                     parameter(quoted) + ")");
        } else {
            // trigrams find nothing shorter: scan the texts that have such characters
            conditions.push_back("m.unspaced = 1 AND instr(m.body, " + parameter(term.text) +
                                 ") > 0");
        }
    }
    if (filter.uin != 0)
        conditions.push_back("m.uin = " + std::to_string(filter.uin));
    if (filter.from != 0)
        conditions.push_back("m.id >= " + std::to_string(timeKey(filter.from)));
    if (filter.to != 0)
        conditions.push_back("m.id <= " + std::to_string(timeKey(filter.to) | kSequenceMask));
    if (filter.directions != 0)
        conditions.push_back("((1 << m.direction) & " + std::to_string(filter.directions) +
                             ") != 0");
    if (filter.type >= 0)
        conditions.push_back("m.type = " + std::to_string(filter.type));

    // Row ids follow time, so newest first is the tables' own order and the
    // search stops after the rows it shows. One contact's rows are few: they
    // are found through the contact and sorted.
    std::string drive = !words.empty() ? "words" : !grams.empty() ? "grams" : "";
    // the snippet is made in the query when its rows come out in order
    bool snippetInQuery = !words.empty() && filter.uin == 0;
    std::string sql = std::string(
                          "SELECT m.id, m.uin, m.offset, m.stamp, m.direction, m.type, "
                          "m.body, m.codepage, m.original") +
                      (snippetInQuery ? ", snippet(words, 0, char(1), char(2), '…', 24)" : "") +
                      " FROM ";
    std::string matchWords = words.empty() ? "" : "SELECT rowid FROM words WHERE words MATCH ";
    if (drive.empty() || filter.uin != 0) {
        if (!words.empty())
            conditions.push_back("m.id IN (" + matchWords + parameter(words) + ")");
        if (!grams.empty())
            conditions.push_back("m.id IN (SELECT rowid FROM grams WHERE grams MATCH " +
                                 parameter(grams) + ")");
        sql += "messages m WHERE 1";
        for (const std::string& condition : conditions) sql += " AND " + condition;
        sql += " ORDER BY m.id DESC";
    } else {
        std::string match = drive + " MATCH " + parameter(drive == "words" ? words : grams);
        if (drive == "words" && !grams.empty())
            conditions.push_back("m.id IN (SELECT rowid FROM grams WHERE grams MATCH " +
                                 parameter(grams) + ")");
        sql += drive + " JOIN messages m ON m.id = " + drive + ".rowid WHERE " + match;
        for (const std::string& condition : conditions) sql += " AND " + condition;
        sql += " ORDER BY " + drive + ".rowid DESC";
    }
    sql += " LIMIT " + std::to_string(filter.limit);

    if (cancel != nullptr)
        sqlite3_progress_handler(m_db, kCancelCheckSteps, cancelCheck,
                                 const_cast<std::atomic<bool>*>(cancel));
    Query select(m_db, sql);
    Query snippet(m_db,
                  "SELECT snippet(words, 0, char(1), char(2), '…', 24) FROM words "
                  "WHERE words MATCH ?1 AND rowid = ?2");
    std::vector<sqlite3_int64> ids;
    int code = SQLITE_OK;
    if (!select.ok() || !snippet.ok()) {
        code = sqlite3_errcode(m_db);
    } else {
        for (size_t i = 0; i < texts.size(); ++i)
            bindText(select.get(), static_cast<int>(i + 1), texts[i]);
        while ((code = sqlite3_step(select.get())) == SQLITE_ROW) {
            SearchHit hit;
            ids.push_back(sqlite3_column_int64(select.get(), 0));
            hit.message.uin = static_cast<uint32_t>(sqlite3_column_int64(select.get(), 1));
            hit.message.offset = static_cast<uint64_t>(sqlite3_column_int64(select.get(), 2));
            hit.message.stamp = sqlite3_column_int64(select.get(), 3);
            hit.message.direction = static_cast<uint8_t>(sqlite3_column_int(select.get(), 4));
            hit.message.type = static_cast<uint16_t>(sqlite3_column_int(select.get(), 5));
            hit.message.body = columnText(select.get(), 6);
            hit.message.codepage = static_cast<uint32_t>(sqlite3_column_int64(select.get(), 7));
            if (const void* blob = sqlite3_column_blob(select.get(), 8))
                hit.message.original.assign(
                    static_cast<const char*>(blob),
                    static_cast<size_t>(sqlite3_column_bytes(select.get(), 8)));
            if (snippetInQuery)
                hit.snippet = columnText(select.get(), 9);
            result.hits.push_back(std::move(hit));
        }
        for (size_t i = 0; code == SQLITE_DONE && !snippetInQuery && i < ids.size(); ++i) {
            SearchHit& hit = result.hits[i];
            if (words.empty()) {
                hit.snippet = substringSnippet(hit.message.body, terms);
                continue;
            }
            sqlite3_reset(snippet.get());
            bindText(snippet.get(), 1, words);
            sqlite3_bind_int64(snippet.get(), 2, ids[i]);
            if (sqlite3_step(snippet.get()) == SQLITE_ROW)
                hit.snippet = columnText(snippet.get(), 0);
            else
                hit.snippet = hit.message.body;
        }
    }
    if (cancel != nullptr)
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    if (code != SQLITE_DONE) {
        result.hits.clear();
        if (code == SQLITE_INTERRUPT || (cancel != nullptr && cancel->load()))
            result.cancelled = true;
        else
            result.error = sqlite3_errmsg(m_db);
        if (isDamage(code))
            m_damaged = true;
    }
    return result;
}

}  // namespace telvo::platform
