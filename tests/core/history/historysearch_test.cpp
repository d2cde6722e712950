// The search index against real history files in a temporary folder: fed by
// the history writer, caught up and rebuilt from the files, around damage,
// across code pages and scripts, and the tool's search and reindex.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include "core/contacts/messagequeue.h"
#include "core/extensions/extfixture.h"
#include "core/history/historyindexer.h"
#include "core/history/rereading.h"
#include "platform/historyindex/historyindexstore.h"
#include "platform/historyindex/searchquery.h"
#include "support/wait.h"
#include "telvo/message.h"

using telvo::exttest::fileText;
using telvo::history::HistoryRecord;
using telvo::history::recordMessage;
using telvo::platform::HistoryIndexStore;
using telvo::platform::SearchFilter;

namespace {

constexpr int kWaitMs = 20000;

HistoryRecord record(const std::string& text, uint8_t day, uint8_t direction = 0,
                     uint16_t type = MSG_TEXT) {
    HistoryRecord r;
    r.direction = direction;
    r.year = 2026;
    r.month = 11;
    r.day = day;
    r.hour = 10;
    r.minute = 20;
    r.second = 30;
    r.type = type;
    r.text = text;
    return r;
}

void appendRecords(std::vector<uint8_t>& file, const std::vector<HistoryRecord>& records) {
    // The four header bytes go in only once, so further calls on the same vector continue one
    // file, as the tests do to add records after noise or after an earlier write.
    if (file.empty())
        file = {0, 0, 0, 0};
    for (const HistoryRecord& r : records) {
        std::vector<uint8_t> bytes = telvo::history::encodeRecord(r);
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

}  // namespace

// Runs a session's history index on a temporary profile: history files lie in Logs, the database
// in Index beside it. Tests change the files or record messages, wait until the index has caught
// up, then query it through a reader of their own, so a result shows what reached the database
// file and not what the indexer holds in memory.
class HistorySearchTest : public telvo::exttest::SessionTest {
  protected:
    void TearDown() override {
        // The index works on the session and its folder, so it stops before the base class's own
        // teardown. This also runs for tests that stopped the index already or never started one,
        // so stopping has to be allowed then too.
        telvo::history::stopHistoryIndex(m_session);
        SessionTest::TearDown();
    }
    std::filesystem::path logs() const { return m_folder / "Logs"; }
    std::string indexPath() const { return (m_folder / "Index" / "history.db").string(); }

    void startIndex() {
        telvo::history::startHistoryIndex(m_session);
        // The index fills in the background; without the wait a query could see only part of it. A
        // failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(telvo::history::waitForHistoryIndex(m_session, kWaitMs));
    }
    void settle() { ASSERT_TRUE(telvo::history::waitForHistoryIndex(m_session, kWaitMs)); }

    // (contact, offset) of every match, newest first.
    std::vector<std::pair<uint32_t, uint64_t>> find(const std::string& query,
                                                    SearchFilter filter = {}) {
        std::string error;
        // Opens the store anew for each query. When that fails the failure is recorded and the
        // list stays empty, so a test that expects no match still fails.
        auto store = HistoryIndexStore::openForReading(indexPath(), &error);
        EXPECT_TRUE(store) << error;
        std::vector<std::pair<uint32_t, uint64_t>> found;
        if (!store)
            return found;
        telvo::platform::SearchResult result = store->search(query, filter);
        EXPECT_EQ(result.error, "") << query;
        for (const auto& hit : result.hits) found.emplace_back(hit.message.uin, hit.message.offset);
        return found;
    }
    size_t count(const std::string& query, SearchFilter filter = {}) {
        return find(query, filter).size();
    }
};

TEST_F(HistorySearchTest, AppendedRecordsAreFoundAndARebuildFindsTheSame) {
    startIndex();
    ICQUser* ann = addUser(1001, "ann", UF_HISTORY);
    ICQUser* bob = addUser(1002, "bob", UF_HISTORY);
    telvo::DateTime when;
    when.year = 2026;
    when.month = 5;
    when.day = 6;
    // The only message with a date of its own; the others pass null and get the session's current
    // time, which puts them outside the May filter below.
    recordMessage(m_session, ann, &when, MSG_TEXT, "Meet me at the café tomorrow", 0);
    recordMessage(m_session, bob, nullptr, MSG_TEXT, "The station is closed today", 1);
    recordMessage(m_session, ann, nullptr, MSG_URL, "Photos\xFEhttps://example.org/album", 2);
    recordMessage(m_session, bob, nullptr, MSG_TEXT, "Привет, как дела в Москве?", 0);
    recordMessage(m_session, ann, nullptr, MSG_TEXT, "東京タワーに行きました", 0);
    recordMessage(m_session, ann, nullptr, MSG_TEXT, "say \"quoted\" words; NEAR(a b) OR c*", 0);
    settle();

    struct Case {
        const char* query;
        size_t matches;
    };
    const Case cases[] = {
        {"cafe", 1},           // diacritics removed on both sides
        {"CAFÉ tomorrow", 1},  // words in any order, any case
        {"tomorrow meet", 1},
        {"sta*", 1},  // prefix
        {"stat", 0},  // a word is whole
        {"\"station is closed\"", 1},
        {"\"closed is station\"", 0},
        {"example album", 1},  // the URL field of a structured record
        {"photos https", 1},
        {"москве", 1},  // Cyrillic, case folded
        {"дел*", 1},
        {"タワー", 1},  // a word inside a run without spaces
        {"東京", 1},    // two characters: scanned
        {"京", 1},
        {"東京タ*", 1},
        {"大阪", 0},
        {"NEAR(a b)", 1},  // FTS5 syntax is only text
        {"OR", 1},
        {"\"quoted", 1},  // an open quote ends at the end
        {"NEAR*", 1},
        {"* - ^ :", 0},  // nothing searchable
        {"body:today", 0},
    };
    // Kept per query to compare with the results after the rebuild, which must give the same
    // contacts and offsets since the history files have not changed.
    std::vector<std::vector<std::pair<uint32_t, uint64_t>>> incremental;
    for (const Case& c : cases) {
        incremental.push_back(find(c.query));
        EXPECT_EQ(incremental.back().size(), c.matches) << c.query;
    }
    SearchFilter annOnly;
    annOnly.uin = 1001;
    // Both contacts have a message with this word, "at the café" and "The station", so without the
    // filter the count would be 2.
    EXPECT_EQ(count("the", annOnly), 1u);
    SearchFilter sentDirectly;
    // One bit per direction, so a filter can name several at once. The photos message has
    // direction 2 and passes 1 << 2; the café one has direction 0 and does not.
    sentDirectly.directions = 1u << HISTORY_SENT_DIRECT;
    EXPECT_EQ(count("photos", sentDirectly), 1u);
    EXPECT_EQ(count("cafe", sentDirectly), 0u);
    SearchFilter may;
    // Times compare as numbers of the form YYYYMMDDhhmmss. The café message of 6 May starts with
    // 20260506 and lies between the two ends, while the station message carries the later current
    // time.
    may.from = 20260501000000;
    may.to = 20260531235959;
    EXPECT_EQ(count("cafe", may), 1u);
    EXPECT_EQ(count("station", may), 0u);
    SearchFilter urls;
    urls.type = MSG_URL;
    EXPECT_EQ(count("photos", urls), 1u);

    // the index is private and outside Logs/
    struct stat info {};
    ASSERT_EQ(::stat(indexPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(logs() / "Index"));

    // the same records (messages of one second may come in another order)
    telvo::history::rebuildHistoryIndex(m_session);
    settle();
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto rebuilt = find(cases[i].query);
        std::sort(rebuilt.begin(), rebuilt.end());
        std::sort(incremental[i].begin(), incremental[i].end());
        EXPECT_EQ(rebuilt, incremental[i]) << cases[i].query;
    }
}

TEST_F(HistorySearchTest, StartCatchesUpFromEachFilesIndexedLength) {
    std::vector<uint8_t> file;
    appendRecords(file, {record("alpha one", 1), record("alpha two", 2)});
    writeFile(logs() / "00002001.ICQ", file);
    startIndex();
    EXPECT_EQ(count("alpha"), 2u);
    telvo::history::stopHistoryIndex(m_session);

    // written while no index ran, and a contact whose file went away
    appendRecords(file, {record("alpha three", 3)});
    writeFile(logs() / "00002001.ICQ", file);
    std::vector<uint8_t> other;
    appendRecords(other, {record("beta", 4)});
    writeFile(logs() / "00002002.ICQ", other);
    startIndex();
    // Two records were filed before the stop and one is new. Filing the whole file again on top of
    // them would give 5.
    EXPECT_EQ(count("alpha"), 3u);
    EXPECT_EQ(count("beta"), 1u);
    telvo::history::stopHistoryIndex(m_session);

    std::filesystem::remove(logs() / "00002002.ICQ");
    startIndex();
    EXPECT_EQ(count("beta"), 0u);
    EXPECT_EQ(count("alpha"), 3u);  // nothing twice
}

TEST_F(HistorySearchTest, DamageInTheMiddleIsIndexedAround) {
    std::vector<uint8_t> file;
    appendRecords(file, {record("before damage", 1), record("also before", 2)});
    // a record cut short, then noise that holds a marker byte pair
    std::vector<uint8_t> cut = telvo::history::encodeRecord(record("lost record", 3));
    // Nine bytes reach up to the minute, so the text "lost record" never gets into the file and a
    // search for "lost" must find nothing.
    file.insert(file.end(), cut.begin(), cut.begin() + 9);
    // Steps of 37 put 0x24 after each 0xFF, so this noise holds no marker by itself and the pair
    // is added by hand below. That pair stands directly before a real record, so the reader has to
    // give up the false start without skipping the true marker right behind it.
    for (int i = 0; i < 300; ++i) file.push_back(static_cast<uint8_t>(i * 37));
    file.push_back(0xFF);
    file.push_back(0x07);
    appendRecords(file, {record("after damage", 4), record("also after", 5)});
    writeFile(logs() / "00003001.ICQ", file);
    telvo::history::ReadResult read = telvo::history::readHistory(file);
    ASSERT_EQ(read.records.size(), 4u);
    ASSERT_FALSE(read.damaged.empty());

    startIndex();
    EXPECT_EQ(count("before"), 2u);
    EXPECT_EQ(count("after"), 2u);
    EXPECT_EQ(count("lost"), 0u);
    EXPECT_EQ(count("damage"), 2u);

    // a truncated tail is left for later and read once the writer goes on
    telvo::history::stopHistoryIndex(m_session);
    std::vector<uint8_t> tail = telvo::history::encodeRecord(record("tail record", 6));
    // Twelve bytes end after the type and before the text length, so the size of the record cannot
    // be known yet.
    file.insert(file.end(), tail.begin(), tail.begin() + 12);
    writeFile(logs() / "00003001.ICQ", file);
    startIndex();
    EXPECT_EQ(count("tail"), 0u);
    EXPECT_EQ(count("after"), 2u);
}

TEST_F(HistorySearchTest, TextsInTheContactsCodePageAreFoundInUtf8) {
    m_session->remoteCodepage.store(1251);
    // as stored by a client that kept the network's bytes: "Встреча завтра" in CP1251
    std::string cp1251 = "\xC2\xF1\xF2\xF0\xE5\xF7\xE0 \xE7\xE0\xE2\xF2\xF0\xE0";
    std::vector<uint8_t> file;
    // The second text is UTF-8 already and must come through although the session names code page
    // 1251. The literals are split after \xFE because a hex escape takes in each hex digit that
    // follows, such as the F of First.
    appendRecords(file, {record(cp1251, 1), record("会議は明日の午後です", 2),
                         record("Nick\xFE"
                                "First\xFELast\xFE"
                                "a@b.c\xFE"
                                "1\xFE" +
                                    cp1251,
                                3, 0, MSG_AUTH_REQUEST)});
    writeFile(logs() / "00004001.ICQ", file);
    startIndex();
    EXPECT_EQ(count("встреча"), 2u);
    EXPECT_EQ(count("завт*"), 2u);
    EXPECT_EQ(count("last"), 1u);  // a field of the request
    EXPECT_EQ(count("明日"), 1u);
    EXPECT_EQ(count("明日の午後"), 1u);
    EXPECT_EQ(count("会議*"), 1u);

    std::string error;
    auto store = HistoryIndexStore::openForReading(indexPath(), &error);
    ASSERT_TRUE(store) << error;
    auto result = store->search("встреча", SearchFilter{});
    ASSERT_FALSE(result.hits.empty());
    // Hits come newest first, so back() is the plain message of day 1 and not the request of day
    // 3. Its body has been converted to UTF-8 and keeps its capital letter, though the query was
    // in lower case.
    EXPECT_EQ(result.hits.back().message.body, "Встреча завтра");
    EXPECT_NE(result.hits.back().snippet.find("\x01Встреча\x02"), std::string::npos);
    result = store->search("明日", SearchFilter{});
    ASSERT_EQ(result.hits.size(), 1u);
    EXPECT_NE(result.hits[0].snippet.find("\x01明日\x02"), std::string::npos);
}

TEST_F(HistorySearchTest, OldReceivedMessagesReadRightInTheCodePageChosenLater) {
    startIndex();
    ICQUser* olga = addUser(1003, "olga", UF_HISTORY);
    // "Привет!" in 1251, read as the account's 1252 when it came
    const std::string bytes = "\xcf\xf0\xe8\xe2\xe5\xf2!";
    const std::string shown = "Ïðèâåò!";
    telvo::DateTime when;
    when.year = 2026;
    when.month = 6;
    when.day = 7;
    auto kept = telvo::contacts::buildRecord(0, MSG_TEXT, 0, 0, when, shown, bytes, 1252);
    telvo::history::recordReceived(m_session, olga, &when, kept.message());
    // a record from before the bytes were kept: only the file's text
    recordMessage(m_session, olga, &when, MSG_TEXT, shown.c_str(), 0);
    recordMessage(m_session, olga, &when, MSG_TEXT, "Ёжик", 1);  // sent: stays as written
    settle();

    std::string error;
    auto store = HistoryIndexStore::openForReading(indexPath(), &error);
    ASSERT_TRUE(store) << error;
    auto result = store->search("Ïðèâåò", SearchFilter{});
    ASSERT_EQ(result.hits.size(), 2u);
    // newest first: the one without bytes, then the one with them
    EXPECT_EQ(result.hits[1].message.original, bytes);
    EXPECT_EQ(result.hits[1].message.codepage, 1252u);
    EXPECT_EQ(result.hits[0].message.original, "");

    std::vector<uint8_t> file;
    {
        std::ifstream in(logs() / "00001003.ICQ", std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), {});
    }
    telvo::history::ReadResult read = telvo::history::readHistory(file);
    ASSERT_EQ(read.records.size(), 3u);
    EXPECT_EQ(read.records[0].text, shown) << "the file keeps its format and text";
    telvo::history::KeptBytes keptBytes(indexPath());
    const telvo::history::Rereading asCyrillic{indexPath(), 1251, 1252};
    const std::string expected[] = {"Привет!", "Привет!", "Ёжик"};
    for (size_t i = 0; i < 3; ++i) {
        auto original = keptBytes.at(1003, read.recordOffsets[i]);
        EXPECT_EQ(original.has_value(), i == 0) << i;
        EXPECT_EQ(telvo::history::rereadText(read.records[i], original, asCyrillic), expected[i])
            << i;
    }
}

TEST_F(HistorySearchTest, DeletedHistoryLeavesTheIndex) {
    startIndex();
    ICQUser* ann = addUser(5001, "ann", UF_HISTORY);
    recordMessage(m_session, ann, nullptr, MSG_TEXT, "first pumpkin", 0);
    recordMessage(m_session, ann, nullptr, MSG_TEXT, "second pumpkin", 1);
    recordMessage(m_session, ann, nullptr, MSG_TEXT, "third pumpkin", 0);
    settle();
    auto hits = find("second");
    ASSERT_EQ(hits.size(), 1u);
    // The offset comes from the index and names the record by its place in the file: 4 for the
    // header plus 16 + 13 for "first pumpkin" gives 33. The right record goes only if index and
    // file agree on it.
    ASSERT_TRUE(telvo::history::deleteHistoryRecord(m_session, 5001, hits[0].second));
    settle();
    EXPECT_EQ(count("second"), 0u);
    EXPECT_EQ(count("pumpkin"), 2u);
    // the writer goes on after the rewritten file
    recordMessage(m_session, ann, nullptr, MSG_TEXT, "fourth pumpkin", 0);
    settle();
    EXPECT_EQ(count("pumpkin"), 3u);
    EXPECT_EQ(telvo::history::readHistory(telvo::exttest::fileBytes(logs() / "00005001.ICQ"))
                  .records.size(),
              3u);

    ASSERT_TRUE(telvo::history::deleteHistory(m_session, 5001));
    settle();
    EXPECT_EQ(count("pumpkin"), 0u);
    EXPECT_FALSE(std::filesystem::exists(logs() / "00005001.ICQ"));
}

TEST_F(HistorySearchTest, BadIndexFilesAreRebuiltAndAnUnwritableOneLeavesHistoryWorking) {
    std::vector<uint8_t> file;
    appendRecords(file, {record("kept record", 1)});
    writeFile(logs() / "00006001.ICQ", file);
    std::filesystem::create_directories(m_folder / "Index");
    // The first is no database from its first byte. The second begins with the 16 bytes that open
    // an SQLite file, so only what follows shows that it is bad. Their closing zero is added as a
    // char because a string built from a literal would end before it.
    const std::string damaged[] = {
        std::string("not an index at all"),
        std::string("SQLite format 3") + '\0' + std::string(4000, '\x5A'),
    };
    for (const std::string& content : damaged) {
        std::ofstream(indexPath(), std::ios::binary | std::ios::trunc) << content;
        startIndex();
        EXPECT_EQ(count("kept"), 1u);
        telvo::history::stopHistoryIndex(m_session);
    }
    // an index of another version
    std::string stamp = "sqlite3 '" + indexPath() + "' 'PRAGMA user_version = 99' 2>&1";
    // Needs the sqlite3 shell on the machine, and runs while the index is stopped. A reader only
    // refuses a version it does not know; it is the start of the index that builds it again.
    ASSERT_EQ(std::system(stamp.c_str()), 0);
    std::string error;
    EXPECT_FALSE(HistoryIndexStore::openForReading(indexPath(), &error));
    startIndex();
    EXPECT_EQ(count("kept"), 1u);
    telvo::history::stopHistoryIndex(m_session);

    // a folder where the index cannot be: "Index" is a file
    std::filesystem::remove_all(m_folder / "Index");
    std::ofstream(m_folder / "Index") << "in the way";
    telvo::history::startHistoryIndex(m_session);
    ASSERT_TRUE(telvo::support::waitUntil([&] {
        return telvo::history::historyIndexState(m_session).kind ==
               telvo::history::HistoryIndexState::Kind::Unwritable;
    }));
    ICQUser* ann = addUser(6002, "ann", UF_HISTORY);
    recordMessage(m_session, ann, nullptr, MSG_TEXT, "still written", 0);
    recordMessage(m_session, ann, nullptr, MSG_TEXT, "and again", 0);
    // The wait has to end with success in the Unwritable state too, although there is no index to
    // fill.
    settle();
    EXPECT_EQ(telvo::history::readHistory(telvo::exttest::fileBytes(logs() / "00006002.ICQ"))
                  .records.size(),
              2u);
    std::string log = systemLog();
    size_t said = log.find("cannot be written");
    EXPECT_NE(said, std::string::npos);
    EXPECT_EQ(log.find("cannot be written", said + 1), std::string::npos);  // once
}

TEST(HistoryQuery, TermsAreQuotedData) {
    using telvo::platform::SearchTerm;
    auto terms = telvo::platform::parseSearchQuery(" plain pre* \"a phrase\" 東京 * ");
    ASSERT_EQ(terms.size(), 4u);
    EXPECT_EQ(telvo::platform::fts5Quoted(terms[0]), "\"plain\"");
    // The star stays outside the quotes, where FTS5 reads it as a prefix sign; inside them it
    // would be text. A quote within a term is doubled, as the last check shows.
    EXPECT_EQ(telvo::platform::fts5Quoted(terms[1]), "\"pre\"*");
    EXPECT_EQ(terms[2].kind, SearchTerm::Kind::Phrase);
    EXPECT_EQ(terms[2].text, "a phrase");
    EXPECT_EQ(terms[3].text, "東京");
    EXPECT_TRUE(terms[3].substring);
    SearchTerm quote{SearchTerm::Kind::Word, "say\"x", false};
    EXPECT_EQ(telvo::platform::fts5Quoted(quote), "\"say\"\"x\"");
}

namespace {

// Runs telvo-history with arguments; its output and exit status.
std::pair<std::string, int> runTool(const std::string& arguments) {
    const char* bin = std::getenv("TELVO_TEST_BIN");
    std::string command = std::string(bin != nullptr ? bin : ".") + "/telvo-history " + arguments;
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    size_t got = 0;
    while (pipe != nullptr && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    int status = pipe != nullptr ? ::pclose(pipe) : -1;
    // Gives -1 when the pipe could not be opened or the command was ended by a signal; a missing
    // tool shows as the shell's own status 127. Only standard output is caught, unless the
    // arguments redirect more.
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace

TEST_F(HistorySearchTest, ToolSearchesNewestFirstAndReindexes) {
    std::vector<uint8_t> file;
    appendRecords(file, {record("old line\nwith a break", 1, 0), record("new line", 9, 1),
                         record("line \"quoted\"", 5, 2)});
    writeFile(logs() / "00007001.ICQ", file);
    std::string profile = "--profile '" + m_folder.string() + "' ";

    auto [text, status] = runTool("search " + profile + "line");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text,
              "7001 2026-11-09 10:20:30 sent thru server: new line\n"
              "7001 2026-11-05 10:20:30 sent directly: line \"quoted\"\n"
              "7001 2026-11-01 10:20:30 received: old line with a break\n");
    auto [json, jsonStatus] =
        runTool("search " + profile + "--json --from 2026-11-02 --to 2026-11-05 line");
    EXPECT_EQ(jsonStatus, 0);
    EXPECT_EQ(json,
              "{\"contact\":7001,\"time\":\"2026-11-05T10:20:30\",\"direction\":\"sent directly\","
              "\"type\":1,\"offset\":" +
                  std::to_string(telvo::history::readHistory(file).recordOffsets[2]) +
                  ",\"text\":\"line \\\"quoted\\\"\"}\n");
    EXPECT_EQ(runTool("search " + profile + "--contact 7002 line").second, 1);
    EXPECT_EQ(runTool("search " + profile + "--from yesterday line").second, 2);
    std::string nowhere = (m_folder / "nowhere").string();
    EXPECT_EQ(runTool("search --profile '" + nowhere + "' line 2>/dev/null").second, 2);
    EXPECT_FALSE(std::filesystem::exists(nowhere + "/Telvo.INI"));
    // a single file still reads as before
    EXPECT_EQ(runTool("'" + (logs() / "00007001.ICQ").string() + "'").second, 0);

    // the client reads texts that are not UTF-8 as CP1251
    m_session->remoteCodepage.store(1251);
    startIndex();
    telvo::history::stopHistoryIndex(m_session);
    auto [built, builtStatus] = runTool("reindex " + profile);
    EXPECT_EQ(builtStatus, 0);
    EXPECT_NE(built.find("3 records indexed"), std::string::npos) << built;
    {  // the rebuilt index keeps the code page the client gave it
        std::string error;
        auto store = HistoryIndexStore::openForReading(indexPath(), &error);
        ASSERT_TRUE(store) << error;
        EXPECT_EQ(store->setting("codepage").value_or(""), "1251");
    }

    // while the client writes the index, the tool leaves it to the client
    startIndex();
    EXPECT_EQ(runTool("reindex " + profile + "2>/dev/null").second, 2);
    EXPECT_EQ(runTool("search " + profile + "quoted").second, 0);
}

TEST_F(HistorySearchTest, LargeFilesAreReadInChunksAcrossCutsAndLongDamage) {
    // records of all sizes cut by chunk ends, a damaged run longer than a
    // chunk, and a file of another format beside them
    std::vector<uint8_t> file;
    std::vector<HistoryRecord> records;
    for (int i = 0; i < 3000; ++i)
        records.push_back(record("chunked " + std::to_string(i) + std::string(size_t(i % 97), 'x'),
                                 uint8_t(1 + i % 28)));
    records.push_back(record("big " + std::string(60000, 'y'), 2));
    appendRecords(file, records);
    std::vector<uint8_t> noise(300000);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t((i * 2654435761u) >> 13);
    file.insert(file.end(), noise.begin(), noise.end());
    appendRecords(file, {record("after the noise", 3)});
    writeFile(logs() / "00008001.ICQ", file);
    std::vector<uint8_t> foreign(50000);
    // Starts with 3, 10, 17, 24 where a history file has four zeros, and holds no marker, since
    // 0xFF is followed by 0x06.
    for (size_t i = 0; i < foreign.size(); ++i) foreign[i] = uint8_t(i * 7 + 3);
    writeFile(logs() / "00008002.ICQ", foreign);

    telvo::history::IndexerConfig config;
    config.logFolder = logs().string() + "/";
    config.indexPath = indexPath();
    config.chunkBytes = 1;  // the smallest chunk there is
    std::string error;
    // Returns once the pass is done, so the queries need no wait, and the session's own index is
    // not started in this test.
    ASSERT_EQ(telvo::history::updateIndex(config, true, &error), telvo::history::UpdateResult::Done)
        << error;
    SearchFilter all;
    // Leaves room for all 3000 matches, so that the limit cannot cut the count.
    all.limit = 10000;
    EXPECT_EQ(count("chunked", all), 3000u);
    EXPECT_EQ(count("big", all), 1u);
    EXPECT_EQ(count("noise", all), 1u);
    // nothing is filed twice when the files are read again
    ASSERT_EQ(telvo::history::updateIndex(config, false, &error),
              telvo::history::UpdateResult::Done)
        << error;
    EXPECT_EQ(count("chunked", all), 3000u);
}

TEST_F(HistorySearchTest, ASecondIndexerOnTheSameFilesWaitsAndThenCatchesUp) {
    startIndex();
    telvo::history::IndexerConfig config;
    config.logFolder = logs().string() + "/";
    config.indexPath = indexPath();
    config.codepage = static_cast<int>(m_session->remoteCodepage.load());
    telvo::history::HistoryIndexer second(config);
    ASSERT_TRUE(second.start());
    // written by the instance that does not hold the index
    std::vector<uint8_t> file;
    appendRecords(file, {record("gamma ray", 1)});
    writeFile(logs() / "00009001.ICQ", file);
    // The record sits right behind the header, at offset 4. The second indexer is told of it but
    // cannot write yet, and the first has not been told, so the count stays 0.
    second.appended(9001, telvo::history::kHeaderSize, record("gamma ray", 1));
    EXPECT_EQ(count("gamma"), 0u);

    telvo::history::stopHistoryIndex(m_session);
    // Stopping the first indexer frees the index. The second takes over in the background at a
    // moment the test does not control, so the count is polled.
    EXPECT_TRUE(telvo::support::waitUntil([&] { return count("gamma") == 1; }));
}

TEST_F(HistorySearchTest, NoQueryTextIsSyntax) {
    std::vector<uint8_t> file;
    appendRecords(file,
                  {record("plain words here", 1), record("東京 and (brackets) \"quotes\"", 2)});
    writeFile(logs() / "00010001.ICQ", file);
    startIndex();
    std::string error;
    auto store = HistoryIndexStore::openForReading(indexPath(), &error);
    ASSERT_TRUE(store) << error;
    // random mixes of every character FTS5 gives a meaning, words and CJK
    const std::vector<std::string> pieces = {
        "\"",   "*", "(", ")", ":", "^",     "-",  "+",  "NEAR", "AND", "OR",   "NOT",
        "body", "{", "}", ",", " ", "words", "東", "京", "'",    "\\",  "\x01", "é"};
    uint32_t seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        std::string query;
        for (int n = 0; n < 1 + round % 9; ++n) {
            seed = seed * 1103515245u + 12345u;
            query += pieces[(seed >> 16) % pieces.size()];
        }
        EXPECT_EQ(store->search(query, SearchFilter{}).error, "") << query;
    }
}
