/*
 * Exercises recordMessage, which can write one message to three places: a readable log per user, a
 * binary history file per contact and a copy in the system log, each switched by flags. Tests set
 * flags on a user or the session, record messages and read the files back as text or through
 * readHistory. Others check what happens when another writer holds the lock, a file ends in a
 * broken record or many users are active.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/extensions/extfixture.h"
#include "telvo/history.h"
#include "telvo/message.h"

using telvo::exttest::fileBytes;
using telvo::exttest::fileText;
using telvo::history::recordMessage;

class RecordingTest : public telvo::exttest::SessionTest {
  protected:
    std::filesystem::path logs() const { return m_folder / "Logs"; }
    // A fixed date, printed month first as 03/04/2026 in the logs. Passing null in its place takes
    // the session's clock, which stands at 12/22/2026 14:30:05 in the expected text.
    telvo::DateTime date() const {
        telvo::DateTime d;
        d.year = 2026;
        d.month = 3;
        d.day = 4;
        d.hours = 5;
        d.minutes = 6;
        d.seconds = 7;
        return d;
    }
};

TEST_F(RecordingTest, UserLogEntriesCarryTheDirection) {
    ICQUser* user = addUser(12345, "a/b:c", UF_LOG);
    telvo::DateTime when = date();
    recordMessage(m_session, user, &when, MSG_TEXT, "hello", HISTORY_RECEIVED);
    recordMessage(m_session, user, nullptr, MSG_TEXT, "back", HISTORY_SENT_SERVER);
    // A URL message without the 0xFE separator goes out as it is; with one, the part behind it
    // gets a URL: line. An unknown direction such as 9 prints as ?, and a type the log has no
    // words for as four hex digits, 0x13 as 0013.
    recordMessage(m_session, user, &when, MSG_URL, "no separator", HISTORY_SENT_DIRECT);
    recordMessage(m_session, user, &when, MSG_URL, "site\xFEhttp://example.org", 9);
    recordMessage(m_session, user, &when, MSG_AUTH_REQUEST, "please", HISTORY_RECEIVED);
    recordMessage(m_session, user, &when, 0x13, "odd", HISTORY_RECEIVED);

    EXPECT_EQ(fileText(logs() / "abc.log"),
              "\n*** Received at 03/04/2026 05:06:07 ***\n\nhello\n"
              "\n*** Sent thru server at 12/22/2026 14:30:05 ***\n\nback\n"
              "\n*** Sent directly at 03/04/2026 05:06:07 ***\n\nno separator\n"
              "\n*** ? at 03/04/2026 05:06:07 ***\n\nsite\nURL:http://example.org\n"
              "\n*** Received at 03/04/2026 05:06:07 ***\n\nRequest for authorization\nplease\n"
              "\n*** Received at 03/04/2026 05:06:07 ***\n\nMessage type 0013:\nodd\n");
    struct stat info {};
    ASSERT_EQ(::stat((logs() / "abc.log").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(logs() / "00012345.ICQ"));  // no history flag
    EXPECT_EQ(systemLog(), "");                                      // no LOGMSG
}

TEST_F(RecordingTest, HistoryFileIsCreatedPrivateAndVerifies) {
    ICQUser* user = addUser(12345, "bob", UF_HISTORY);
    telvo::DateTime when = date();
    recordMessage(m_session, user, &when, MSG_TEXT, "abc", HISTORY_RECEIVED);
    recordMessage(m_session, user, nullptr, MSG_URL, "d\xFEu", HISTORY_SENT_SERVER);

    std::filesystem::path file = logs() / "00012345.ICQ";
    std::vector<uint8_t> bytes = fileBytes(file);
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6),
              (std::vector<uint8_t>{0, 0, 0, 0, 0xFF, 0x07}));
    auto result = telvo::history::readHistory(bytes);
    ASSERT_EQ(result.records.size(), 2u);
    EXPECT_TRUE(result.badChecksumOffsets.empty());
    EXPECT_TRUE(result.damaged.empty());
    EXPECT_EQ(result.records[0].text, "abc");
    EXPECT_EQ(result.records[1].direction, HISTORY_SENT_SERVER);
    EXPECT_EQ(result.records[1].hour, 14);  // no date: the current time
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(systemLog().find("00012345.ICQ created"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(logs() / "bob.log"));
}

TEST_F(RecordingTest, SecondWriterIsRefusedAndTheNextMessageTriesAgain) {
    ICQUser* user = addUser(12345, "bob", UF_HISTORY);
    std::filesystem::create_directories(logs());
    std::filesystem::path file = logs() / "00012345.ICQ";
    int other = ::open(file.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::write(other, "\0\0\0\0", 4), 4);
    // An flock lock belongs to the open file and not to the process, so this separate open stands
    // for another program although it is made in the same test. The header was written first, so
    // the file is a valid history when a message is appended later.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

    recordMessage(m_session, user, nullptr, MSG_TEXT, "lost", HISTORY_RECEIVED);
    EXPECT_NE(systemLog().find("00012345.ICQ -> Error SYS"), std::string::npos) << systemLog();
    // A value of -1 means not open. The refused message is dropped and not queued, and the next
    // message tries to open the file again.
    EXPECT_EQ(user->historyFile.load(), -1);

    ::close(other);
    recordMessage(m_session, user, nullptr, MSG_TEXT, "kept", HISTORY_RECEIVED);
    auto result = telvo::history::readHistory(fileBytes(file));
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(result.records[0].text, "kept");
}

TEST_F(RecordingTest, AppendsGoOnAfterADamagedTail) {
    ICQUser* user = addUser(12345, "bob", UF_HISTORY);
    recordMessage(m_session, user, nullptr, MSG_TEXT, "before", HISTORY_RECEIVED);
    telvo::history::closeUserFiles(user);
    std::filesystem::path file = logs() / "00012345.ICQ";
    {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        // Marker, direction and half a year; the length is given because of the zero byte. The
        // writer leaves these four bytes in place and appends behind them, so the reader reports
        // them as damage between two good records.
        out.write("\xFF\x07\x00\xEA", 4);  // a record cut short by a crash
    }
    recordMessage(m_session, user, nullptr, MSG_TEXT, "after", HISTORY_RECEIVED);
    auto result = telvo::history::readHistory(fileBytes(file));
    ASSERT_EQ(result.records.size(), 2u);
    EXPECT_EQ(result.records[1].text, "after");
    ASSERT_EQ(result.damaged.size(), 1u);
    EXPECT_EQ(result.damaged[0].length, 4u);
    EXPECT_TRUE(result.badChecksumOffsets.empty());
}

TEST_F(RecordingTest, SystemLogCopyWithLogmsg) {
    m_session->flags.fetch_or(SF_LOGMSG);
    ICQUser* user = addUser(12345, "bob", 0);
    telvo::DateTime when = date();
    recordMessage(m_session, user, &when, MSG_TEXT, "hi", HISTORY_RECEIVED);
    recordMessage(m_session, nullptr, &when, MSG_AUTH_GRANTED, "yes", HISTORY_RECEIVED);
    EXPECT_EQ(systemLog(),
              "03/04/2026 05:06:07 USER: bob  UIN: 00012345 ***\n\nhi\n"
              "03/04/2026 05:06:07 ***\n\nAuthorization ok!\nyes\n");
    EXPECT_FALSE(std::filesystem::exists(logs()));  // the user has neither flag
}

TEST_F(RecordingTest, SessionFlagsStandForEveryUser) {
    // The flags count from either side: this user has none of its own and still gets both files.
    m_session->flags.fetch_or(SF_USELOG | SF_HISTORY);
    ICQUser* user = addUser(777, "eve", 0);
    recordMessage(m_session, user, nullptr, MSG_TEXT, "x", HISTORY_RECEIVED);
    EXPECT_TRUE(std::filesystem::exists(logs() / "eve.log"));
    EXPECT_TRUE(std::filesystem::exists(logs() / "00000777.ICQ"));
    EXPECT_EQ(ICQQueryLogMode(m_session), 1);
}

TEST_F(RecordingTest, OnlyTheMostRecentUserFilesStayOpen) {
    const auto openNow = [] {
        size_t count = 0;
        // Linux lists each open descriptor of the process here as a link. The one opened for the
        // listing itself is counted in both measurements and cancels out.
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            count += entry.is_symlink() ? 1 : 0;
        return count;
    };
    const size_t before = openNow();
    telvo::DateTime when = date();
    std::vector<ICQUser*> users;
    for (uint32_t i = 0; i < 100; ++i)
        users.push_back(addUser(50000 + i, ("u" + std::to_string(i)).c_str(), UF_LOG | UF_HISTORY));
    // two rounds: files closed by the bound open again and append
    for (int round = 0; round < 2; ++round)
        for (ICQUser* user : users)
            recordMessage(m_session, user, &when, MSG_TEXT, "hi", HISTORY_RECEIVED);
    // 100 users with two files each would need 200 descriptors. At most 64 more than before may be
    // open, so at least 36 users have no file open at this point.
    EXPECT_LE(openNow(), before + 64);
    // Takes users 0, 33, 66 and 99. Two records and two log entries for each show that a file
    // opened again is appended to and not started over.
    for (uint32_t i = 0; i < 100; i += 33) {
        auto result = telvo::history::readHistory(
            fileBytes(logs() / ("000" + std::to_string(50000 + i) + ".ICQ")));
        EXPECT_EQ(result.records.size(), 2u) << i;
        EXPECT_TRUE(result.damaged.empty());
        std::string log = fileText(logs() / ("u" + std::to_string(i) + ".log"));
        EXPECT_EQ(log.find("hi\n", log.find("hi\n") + 1) != std::string::npos, true) << log;
    }
    // the newest file is open and keeps its lock
    ICQUser* newest = users.back();
    EXPECT_GE(newest->historyFile.load(), 0);
    int other = ::open((logs() / "00050099.ICQ").c_str(), O_WRONLY);
    ASSERT_GE(other, 0);
    // This handle is opened apart from the writer's, so the attempt fails as long as the writer
    // holds its lock.
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
    EXPECT_LT(users.front()->historyFile.load(), 0) << "the oldest was closed";
}
