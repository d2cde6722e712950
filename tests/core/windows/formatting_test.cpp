// Message text formatting: which control gets which field of a structured text.
#include <gtest/gtest.h>
#include <map>
#include <string>

#include "core/contacts/messagequeue.h"
#include "core/windows/sessionfixture.h"
#include "platform/recordingwindow.h"
#include "telvo/windows.h"
#include "telvo/wm.h"

namespace telvo::test {
namespace {

// Runs windows::formatWindow on hand-built records and checks which control number receives which
// piece of the text. The handler set in SetUp copies each UM_SETTEXT into texts, keyed by control
// number, and the value of UM_AUTHREQUIRED into authRequired, so a test calls format() and then
// reads those members. A record's message points into m_record, so it has to be formatted before
// the next call of record(). The window host is shared by the process and is put back to its
// default before and after each test.
class FormattingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        windows::windowHost() = windows::WindowHost{};
        window.setHandler([this](uint32_t message, TelvoParam first, TelvoParam second) {
            // A zero second parameter is stored as empty text, because a std::string can't be
            // built from a null pointer.
            if (message == UM_SETTEXT)
                texts[int(first)] = second ? reinterpret_cast<const char*>(second) : "";
            if (message == UM_AUTHREQUIRED)
                authRequired = int(first);
            return TelvoParam(0);
        });
    }
    void TearDown() override { windows::windowHost() = windows::WindowHost{}; }

    // A record as the queues hold it, kept alive by the test.
    ICQMessage* record(uint16_t type, const std::string& text) {
        DateTime when;
        // The URL test expects this moment as 03/09/2026 and 07:05: month first, each part padded
        // to two digits.
        when.year = 2026, when.month = 3, when.day = 9, when.hours = 7, when.minutes = 5;
        m_record = contacts::buildRecord(0, type, 0, 0, when, text);
        return m_record.message();
    }
    void format(int type, ICQMessage* message, uint32_t uin = 99) {
        // Texts left by an earlier format() would otherwise satisfy a later check; authRequired is
        // not reset here.
        texts.clear();
        windows::formatWindow(window.handle(), fixture.session, uin, type, message);
    }

    platform::RecordingWindow main;
    SessionFixture fixture{main.handle()};
    platform::RecordingWindow window;
    std::map<int, std::string> texts;
    // Stays -1 until UM_AUTHREQUIRED arrives, so a 1 can only come from the message.
    int authRequired = -1;
    contacts::RecordBuffer m_record;
};

TEST_F(FormattingTest, UrlSplitsAtTheLastSeparator) {
    // The literal is broken after \xFE because a hex escape takes in every hex digit that follows,
    // and b is one. Of the two separators only the last splits; the first stays in the
    // description.
    format(4, record(4,
                     "a\xFE"
                     "b description\xFEhttp://example.org/"));
    EXPECT_EQ(texts[255],
              "a\xFE"
              "b description");
    EXPECT_EQ(texts[256], "http://example.org/");
    EXPECT_EQ(texts[253], "03/09/2026");
    EXPECT_EQ(texts[254], "07:05");
}

TEST_F(FormattingTest, FileRequestWithTwoFieldsLeavesOnlyTheUnit) {
    // The third field is absent, so control 257 gets the unit with its blanks and no number.
    format(3, record(3, "holiday pictures\xFEpictures.zip"));
    EXPECT_EQ(texts[255], "holiday pictures");
    EXPECT_EQ(texts[256], "pictures.zip");
    EXPECT_EQ(texts[257], " bytes ");
}

TEST_F(FormattingTest, EmailExpressWithSubjectButNoSenderAddress) {
    // The first field goes to 250 and the fourth to 252. The sixth gives up its Subject line to
    // 257 and the rest to 255; without a Sender IP line, 251 reads N/A.
    format(14, record(14, "Web\xFEx\xFEy\xFEweb@example.org\xFEz\xFESubject: Hello\nBody line"));
    EXPECT_EQ(texts[250], "Web");
    EXPECT_EQ(texts[252], "web@example.org");
    EXPECT_EQ(texts[251], "N/A");
    EXPECT_EQ(texts[257], "Hello");
    EXPECT_EQ(texts[255], "Body line");
}

TEST_F(FormattingTest, PagerWithSenderAddressAndSubject) {
    format(
        13,
        record(13,
               "Pager\xFEx\xFEy\xFEp@example.org\xFEz\xFESender IP: 10.0.0.7\nSubject: Hi\nText"));
    EXPECT_EQ(texts[251], "10.0.0.7");
    EXPECT_EQ(texts[257], "Hi");
    EXPECT_EQ(texts[255], "Text");
}

TEST_F(FormattingTest, AuthorizationRequestFillsThePersonAndReason) {
    format(6, record(6,
                     "Nick\xFE"
                     "Ann\xFE"
                     "Bee\xFE"
                     "ann@example.org\xFE"
                     "0\xFEplease add me"));
    EXPECT_EQ(texts[250], "Nick");
    EXPECT_EQ(texts[260], "Ann");
    EXPECT_EQ(texts[261], "Bee");
    EXPECT_EQ(texts[255], "please add me");
    EXPECT_EQ(authRequired, 1);
}

TEST_F(FormattingTest, UrlComposeTakesOnlyLowerCaseSchemesFromTheClipboard) {
    std::string clipboard;
    // The hook reads the local by reference, so each assignment below changes what the next
    // format() finds.
    windows::windowHost().clipboardText = [&] { return clipboard; };
    clipboard = "HTTP://LOUD.example/";
    format(0xFF04, nullptr);
    EXPECT_EQ(texts[256], "");
    clipboard = "http://quiet.example/";
    format(0xFF04, nullptr);
    EXPECT_EQ(texts[256], "http://quiet.example/");
    EXPECT_EQ(window.last(UM_ACTIVATE)->first, 1);
}

TEST_F(FormattingTest, ReturnsWhetherTheUinIsAUser) {
    fixture.add(321, "Known");
    EXPECT_EQ(windows::formatWindow(window.handle(), fixture.session, 321, 0xFF01, nullptr), 1);
    EXPECT_EQ(windows::formatWindow(window.handle(), fixture.session, 322, 0xFF01, nullptr), 0);
}

}  // namespace
}  // namespace telvo::test
