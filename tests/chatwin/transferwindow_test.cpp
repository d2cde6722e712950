// The transfer windows driven with the messages of the transfer threads and
// the timer, read through their controls.
#include <thread>

#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

#include "chatwinfixture.h"
#include "gui/msgwindow.h"

namespace telvo::test {
namespace {

using namespace chatwin;

// Adds one transfer record to the chat fixture: two files of 5000 bytes together, sent to the
// peer. The expected texts "0/2", "5.000" and "3.800" come from these numbers. No transfer thread
// runs; the tests change the record and post the messages themselves.
class TransferWinTest : public ChatWinTest {
  protected:
    void SetUp() override {
        // Has to come first, because the record takes its session from the base fixture.
        ChatWinTest::SetUp();
        transfer = std::make_unique<ICQTransfer>();
        transfer->session = fixture->session;
        transfer->uin = kPeer;
        transfer->direction = FILE_SENDING;
        transfer->text = "/home/me/outbox/*.txt";
        transfer->fileCount = 2;
        transfer->bytesTotal = 5000;
    }
    TransferWindow* openWindow() {
        TelvoWindow handle = ICQOpenTransferWin(fixture->session, transfer.get());
        EXPECT_NE(handle, 0u);
        // Checked before the pump: the record must already name its window when the opening call
        // returns.
        EXPECT_EQ(transfer->window.load(), handle);
        pump();
        // Null if the handle belongs to no transfer window, so each test asserts the result before
        // using it.
        return dynamic_cast<TransferWindow*>(gui::QtWindow::fromHandle(handle));
    }
    // Goes through the record's window handle, which is 0 once the window has detached. After
    // that, read the controls through window->handle(), as the test of the ended transfer does.
    std::string text(int id) { return platform::controlText(transfer->window, id); }
    bool enabled(int id) { return platform::controlEnabled(handle(), id); }
    TelvoWindow handle() { return window ? window->handle() : 0; }
    // Posts and pumps, so the message has been handled when this returns and the test can read the
    // controls at once.
    void post(uint32_t message, TelvoParam first, TelvoParam second) {
        platform::postMessage(handle(), message, first, second);
        pump();
    }
    // Announces a file as a transfer thread would. The number is set before the message, since the
    // window shows it along with the name, and nameTaken is cleared first so that the wait can
    // only end on this message's answer. A failed assertion leaves this helper but not the calling
    // test.
    void nameFile(uint32_t number, const std::string& name) {
        transfer->fileNumber = number;
        transfer->nameTaken = false;
        ASSERT_TRUE(postText(handle(), UM_FILENAME, transfer.get(), name));
        ASSERT_TRUE(pumpUntil([&] { return transfer->nameTaken.load(); }));
    }

    // Outlives the windows: TearDown closes them before the members of the test are destroyed.
    std::unique_ptr<ICQTransfer> transfer;
    TransferWindow* window = nullptr;
};

TEST_F(TransferWinTest, OpensAttachedWithTheSpecification) {
    TelvoWindow handle = 0;
    std::thread core([&] { handle = ICQOpenTransferWin(fixture->session, transfer.get()); });
    ASSERT_TRUE(pumpUntil([&] { return transfer->window.load() != 0; }));
    core.join();
    window = dynamic_cast<TransferWindow*>(gui::QtWindow::fromHandle(handle));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle().toStdString(), "Sending file to Peer (ICQ# 2002)");
    EXPECT_EQ(text(kFiles), "/home/me/outbox/*.txt");
    EXPECT_EQ(text(kFileNumber), "0/2");
    EXPECT_NE(transfer->windowData.load(), nullptr);
    for (int id : {kSpeed, kSkip, kAbort, kClose}) EXPECT_FALSE(enabled(id)) << id;
}

TEST_F(TransferWinTest, FileNamesAndTicksFillTheProgress) {
    window = openWindow();
    ASSERT_NE(window, nullptr);
    nameFile(1, "sub/dir/a.txt");
    // Only the last part of the path is shown.
    EXPECT_EQ(text(kCurrent), "a.txt");
    EXPECT_EQ(text(kFileNumber), "1/2");
    EXPECT_EQ(text(kTotal), "5.000");
    for (int id : {kSpeed, kSkip, kAbort}) EXPECT_TRUE(enabled(id)) << id;

    transfer->fileSize = 2000;
    transfer->filePosition = 1000;
    transfer->bytesDone = 1000;
    transfer->bytesCounted = 1000;
    transfer->activeSeconds = 2;
    // The rate is 1000 bytes over 2 active seconds, 500. The remaining time does not use that
    // rate: it scales the elapsed time by what is left over what is done, 1 s * 4000 / 1000 = 4 s.
    post(UM_FILETICK, 1, reinterpret_cast<TelvoParam>(transfer.get()));
    EXPECT_EQ(text(kElapsed), "00:00:01");
    EXPECT_EQ(text(kFileDone), "1.000");
    EXPECT_EQ(text(kRate), "500");
    EXPECT_EQ(text(kRemaining), "00:00:04");
    EXPECT_EQ(window->progress(kFileProgress)->value(), 1000 * kProgressSteps / 2000);
    EXPECT_EQ(window->progress(kAllProgress)->value(), 1000 * kProgressSteps / 5000);

    post(UM_FILESTATE, reinterpret_cast<TelvoParam>(fixture->session), FILE_SENDING_DATA);
    EXPECT_EQ(text(kStatus), "Sending");
    post(UM_FILESTATE, reinterpret_cast<TelvoParam>(fixture->session), FILE_SENT);
    EXPECT_EQ(text(kStatus), "Sent");
    // The finished state fills the bar by itself; filePosition still says 1000 of 2000.
    EXPECT_EQ(window->progress(kFileProgress)->value(), kProgressSteps);
    // 6275 has no text: the field keeps its own
    post(UM_FILESTATE, reinterpret_cast<TelvoParam>(fixture->session), FILE_CANCEL);
    EXPECT_EQ(text(kStatus), "Sent");
}

// The two ends of the range. With a total of 0 the bar must stay at 0 without a division by it,
// and zero sizes leave their fields empty. With 6,000,000,000 bytes, more than 32 bits can hold,
// the half that is done must still give half a bar.
TEST_F(TransferWinTest, LargeFilesAndNothingAtAll) {
    transfer->bytesTotal = 0;
    window = openWindow();
    ASSERT_NE(window, nullptr);
    nameFile(1, "empty");
    post(UM_FILETICK, 1, reinterpret_cast<TelvoParam>(transfer.get()));
    EXPECT_EQ(window->progress(kAllProgress)->value(), 0);
    EXPECT_EQ(text(kTotal), "");
    EXPECT_EQ(text(kFileDone), "");
    // sizes beyond 32 bits keep their products in range
    transfer->bytesTotal = 6'000'000'000ull;
    transfer->bytesDone = 3'000'000'000ull;
    post(UM_FILETICK, 2, reinterpret_cast<TelvoParam>(transfer.get()));
    EXPECT_EQ(window->progress(kAllProgress)->value(), kProgressSteps / 2);
    // Elapsed time is now 2 s and as much is left as is done, so 2 s * 3,000,000,000 /
    // 3,000,000,000 = 2 s.
    EXPECT_EQ(text(kRemaining), "00:00:02");
}

// The slider shows the reverse of the speed, speed = 100 - value: its far end, 100, is speed 0 and
// pauses the transfer.
TEST_F(TransferWinTest, TheSpeedSliderPausesWithoutSavingAndResumes) {
    window = openWindow();
    ASSERT_NE(window, nullptr);
    nameFile(1, "a.txt");
    auto* slider = qobject_cast<QSlider*>(window->control(kSpeed));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), 0);
    slider->setValue(100);
    EXPECT_EQ(recorded().speeds, std::vector<int>{0});
    // The default of -1 comes back, so the pause was sent but not stored as the user's speed.
    EXPECT_EQ(ICQLoadLong(fixture->session, "File:Speed", -1), -1);
    slider->setValue(50);
    slider->setValue(0);
    EXPECT_EQ(recorded().speeds, (std::vector<int>{0, 50, 100}));
    // The last position, 0, is stored as speed 100.
    EXPECT_EQ(ICQLoadLong(fixture->session, "File:Speed", -1), 100);
    // the peer's speed moves the slider without sending it back
    transfer->speed = 30;
    post(UM_FILESPEED, 0, 0);
    // 100 - 30 = 70. The count below stays at 3, which shows that moving the slider from the
    // message does not report a new speed to the core.
    EXPECT_EQ(slider->value(), 70);
    EXPECT_EQ(recorded().speeds.size(), 3u);
}

// The buttons only write a request into the record's state, for the transfer thread to act on. No
// thread runs here, so the request stays readable. Each button turns itself off once clicked, and
// Abort still works after Skip and replaces its request.
TEST_F(TransferWinTest, SkipAndAbortAskTheTransferThread) {
    window = openWindow();
    ASSERT_NE(window, nullptr);
    nameFile(1, "a.txt");
    qobject_cast<QPushButton*>(window->control(kSkip))->click();
    EXPECT_EQ(transfer->state.load(), FILE_ASK_SKIP);
    EXPECT_FALSE(enabled(kSkip));
    qobject_cast<QPushButton*>(window->control(kAbort))->click();
    EXPECT_EQ(transfer->state.load(), FILE_ASK_ABORT);
    EXPECT_FALSE(enabled(kAbort));
}

TEST_F(TransferWinTest, ExistingFileQuestionIsWindowModalAndAnswers) {
    transfer->direction = FILE_RECEIVING;
    window = openWindow();
    ASSERT_NE(window, nullptr);
    nameFile(1, "report.txt");
    transfer->bytesDone = 1200;
    // Each button with the decision it must leave in the record. The "all" buttons add
    // FILE_DECIDE_ALL to the plain decision. The 0 is no button: it makes the loop close the
    // question, which has to count as skipping the file.
    const std::pair<int, uint8_t> answers[] = {
        {ExistingFileDialog::kResume, FILE_DECIDE_RESUME},
        {ExistingFileDialog::kReplace, FILE_DECIDE_REPLACE},
        {ExistingFileDialog::kSkipFile, FILE_DECIDE_SKIP},
        {ExistingFileDialog::kResumeAll, FILE_DECIDE_RESUME | FILE_DECIDE_ALL},
        {ExistingFileDialog::kReplaceAll, FILE_DECIDE_REPLACE | FILE_DECIDE_ALL},
        {0, FILE_DECIDE_SKIP},  // closed without an answer
    };
    for (auto [button, decision] : answers) {
        // Cleared in each round, so that the answer of the round before cannot satisfy the check.
        transfer->decision = FILE_DECIDE_NONE;
        post(UM_FILEEXISTS, reinterpret_cast<TelvoParam>(transfer.get()), 0);
        ExistingFileDialog* question = window->question();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->windowModality(), Qt::WindowModal);
        EXPECT_EQ(transfer->askWindow.load(), question->handle());
        const TelvoWindow ask = question->handle();
        EXPECT_EQ(platform::controlText(ask, ExistingFileDialog::kName), "report.txt");
        EXPECT_EQ(platform::controlText(ask, ExistingFileDialog::kFrom), "Peer");
        EXPECT_EQ(platform::controlText(ask, ExistingFileDialog::kUin), "2002");
        EXPECT_EQ(platform::controlText(ask, ExistingFileDialog::kGroup), "File 1/2");
        EXPECT_EQ(platform::controlText(ask, ExistingFileDialog::kDoneBytes), "1.200");
        // 5000 bytes in total less the 1200 already done.
        EXPECT_EQ(platform::controlText(ask, ExistingFileDialog::kLeftBytes), "3.800");
        // the window goes on with its messages while the question is open
        post(UM_FILETICK, 1, reinterpret_cast<TelvoParam>(transfer.get()));
        if (button != 0)
            question->press(button);
        else
            question->close();
        pump();
        EXPECT_EQ(transfer->decision.load(), decision) << button;
        // The record must no longer name the question once it has been answered.
        EXPECT_EQ(transfer->askWindow.load(), 0u);
        // The answered question is deleted later, not at once. Sending the deferred deletes here
        // lets the window forget it, so the next round gets a new one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window->question(), nullptr);
    }
    // Cancel also ends a running transfer
    transfer->thread = 3;
    // The thread number set above only marks the transfer as running. Cancel then does two things:
    // it skips the file in question and ends the whole transfer.
    post(UM_FILEEXISTS, reinterpret_cast<TelvoParam>(transfer.get()), 0);
    window->question()->press(ExistingFileDialog::kCancel);
    EXPECT_EQ(transfer->decision.load(), FILE_DECIDE_SKIP);
    EXPECT_EQ(transfer->state.load(), FILE_TERMINATED);
}

// Closes the window in its hardest case, with the transfer running and a question open. The record
// must be told to terminate, lose its links to both windows, and still get a decision, so that a
// thread waiting for one is not left without an answer.
TEST_F(TransferWinTest, ClosingWhileRunningTerminatesAndDetaches) {
    window = openWindow();
    ASSERT_NE(window, nullptr);
    transfer->thread = 4;
    transfer->state = FILE_SENDING_DATA;
    post(UM_FILEEXISTS, reinterpret_cast<TelvoParam>(transfer.get()), 0);
    ASSERT_NE(window->question(), nullptr);
    window->close();
    EXPECT_EQ(transfer->state.load(), FILE_TERMINATED);
    EXPECT_EQ(transfer->window.load(), 0u);
    EXPECT_EQ(transfer->windowData.load(), nullptr);
    EXPECT_EQ(transfer->askWindow.load(), 0u);
    EXPECT_EQ(transfer->decision.load(), FILE_DECIDE_SKIP);
    window->detach();  // a second detach does nothing
    // Forgotten before the pump, which may delete the closed window.
    window = nullptr;
    pump();
}

TEST_F(TransferWinTest, AnEndedTransferDetachesAndEnablesClose) {
    window = openWindow();
    ASSERT_NE(window, nullptr);
    nameFile(1, "a.txt");
    post(UM_FILEENDED, 0, 0);
    // The end of the transfer cuts the link but leaves the window open, so the user can still read
    // it and close it with the button that is now enabled.
    EXPECT_EQ(transfer->window.load(), 0u);
    EXPECT_TRUE(enabled(kClose));
    EXPECT_FALSE(enabled(kSkip));
    // later messages of the record are ignored
    const std::string before = platform::controlText(window->handle(), kStatus);
    // FILE_FAILED would be a new state for an attached window; after detaching, the status must
    // keep its text.
    post(UM_FILESTATE, reinterpret_cast<TelvoParam>(fixture->session), FILE_FAILED);
    EXPECT_EQ(platform::controlText(window->handle(), kStatus), before);
    auto* slider = qobject_cast<QSlider*>(window->control(kSpeed));
    slider->setValue(80);
    // Moving the slider of a detached window must not reach the core, whose transfer is over.
    EXPECT_TRUE(recorded().speeds.empty());
    qobject_cast<QPushButton*>(window->control(kClose))->click();
    pump();
}

}  // namespace
}  // namespace telvo::test

namespace telvo::test {
namespace {

using namespace chatwin;

// The last file in: nothing is left to wait for and its size is what came.
TEST_F(TransferWinTest, AReceivedFileClearsRemainingAndShowsItsSize) {
    transfer->direction = FILE_RECEIVING;
    window = openWindow();
    ASSERT_NE(window, nullptr);
    nameFile(2, "b.txt");
    transfer->fileSize = 3000;
    transfer->filePosition = 500;
    transfer->bytesDone = 2500;
    // One second elapsed and 2500 of 5000 bytes done, so 1 s * 2500 / 2500 = 1 s is left.
    post(UM_FILETICK, 1, reinterpret_cast<TelvoParam>(transfer.get()));
    EXPECT_EQ(text(kRemaining), "00:00:01");
    transfer->filePosition = 3000;
    transfer->bytesDone = 5000;
    // The figures must be brought up to date by the state message itself, since no tick follows
    // the last bytes before the checks.
    post(UM_FILESTATE, reinterpret_cast<TelvoParam>(fixture->session), FILE_RECEIVED);
    EXPECT_EQ(text(kStatus), "Received");
    EXPECT_EQ(text(kRemaining), "00:00:00");
    EXPECT_EQ(text(kFileDone), "3.000");
    post(UM_FILETICK, 2, reinterpret_cast<TelvoParam>(transfer.get()));
    EXPECT_EQ(text(kRemaining), "00:00:00") << "a later tick keeps it clear";
}

// Sizes are grouped the way the user's locale writes numbers, and the message
// windows write dates and times in the same locale.
TEST_F(TransferWinTest, NumbersAndDatesFollowOneLocale) {
    struct Case {
        QLocale locale;
        const char* number;
        const char* date;
    };
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "1.234.567", "24.12.26"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1,234,567", "12/24/26"},
    };
    for (const Case& c : cases) {
        // Both functions have to use the default locale of the moment, not one kept from an
        // earlier call. TearDown puts the saved default back.
        QLocale::setDefault(c.locale);
        EXPECT_EQ(groupedNumber(1234567).toStdString(), c.number);
        // The date comes in as month/day/year whatever the locale; only the result changes its
        // order.
        EXPECT_EQ(gui::localDateOrTime(gui::kFieldDate, "12/24/2026").toStdString(), c.date);
        EXPECT_EQ(groupedNumber(0).toStdString(), "") << "0 stays an empty field";
    }
    // A text that is no date comes back unchanged.
    EXPECT_EQ(gui::localDateOrTime(gui::kFieldDate, "not a date").toStdString(), "not a date");
}

}  // namespace
}  // namespace telvo::test
