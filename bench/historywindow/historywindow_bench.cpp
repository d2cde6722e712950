// Opening the history window on a conversation of 20,000 messages and paging
// up through it, on the offscreen platform. The reference is the same
// conversation drawn the way the window used to: one HTML document parsed
// and laid out on the interface thread. Both run interleaved, several times,
// with minimum and median; the stall is the longest delay of a 10 ms timer
// on the interface thread while each one works.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>
#include <QTimer>

#include "bench/support/figures.h"
#include "bench/support/historybenchsession.h"
#include "gui/conversationmodel.h"
#include "gui/conversationview.h"
#include "gui/historytranscript.h"
#include "gui/historywindow.h"
#include "telvo/history.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kMessages = 20000;
constexpr int kRepetitions = 3;
constexpr int kPageUps = 100;
constexpr int kTimerMs = 10;
constexpr uint32_t kContact = 12345;
constexpr double kOpenGoalMs = 200;
constexpr double kStallGoalMs = 50;
constexpr uint64_t kOldWindowBytes = 1u << 20;  // what the old window read of a file

using telvo::bench::Figures;
using telvo::bench::msSince;

// The longest wait of a 10 ms timer beyond its interval while it runs.
class StallMeter {
  public:
    StallMeter() {
        m_timer.setInterval(kTimerMs);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            double gap = msSince(m_last);
            m_last = Clock::now();
            m_longest = std::max(m_longest, gap - kTimerMs);
        });
    }
    void start() {
        m_longest = 0;
        m_last = Clock::now();
        m_timer.start();
    }
    double stop() {
        // a stall at the very end shows in the gap up to now
        m_longest = std::max(m_longest, msSince(m_last) - kTimerMs);
        m_timer.stop();
        return std::max(m_longest, 0.0);
    }

  private:
    QTimer m_timer;
    Clock::time_point m_last;
    double m_longest = 0;
};

void writeConversation(const std::string& logs) {
    fs::create_directories(logs);
    std::mt19937 random(5);
    const char* words[] = {"tea",  "later", "yes",   "the", "train",  "is",
                           "late", "see",   "you",   "at",  "six",    "http://example.org/x",
                           "what", "about", "lunch", "ok",  "sounds", "good"};
    std::vector<uint8_t> file = {0, 0, 0, 0};
    for (int n = 0; n < kMessages; ++n) {
        telvo::history::HistoryRecord record;
        record.direction =
            static_cast<uint8_t>(n % 2 == 0 ? HISTORY_RECEIVED : HISTORY_SENT_SERVER);
        record.year = static_cast<uint16_t>(2020 + n / 5000);
        record.month = static_cast<uint8_t>(1 + n / 400 % 12);
        record.day = static_cast<uint8_t>(1 + n / 15 % 28);
        record.hour = static_cast<uint8_t>(n % 24);
        record.minute = static_cast<uint8_t>(n % 60);
        record.type = 1;
        int count = 3 + static_cast<int>(random() % 14);
        for (int w = 0; w < count; ++w)
            record.text += std::string(w ? " " : "") + words[random() % std::size(words)];
        std::vector<uint8_t> bytes = telvo::history::encodeRecord(record);
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    std::ofstream out(logs + telvo::history::historyFileName(kContact), std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<long>(file.size()));
}

void pageUp(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_PageUp, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

struct Run {
    double openMs = 0;
    double openStallMs = 0;
    double pagingMs = 0;
    double pagingStallMs = 0;
    int rows = 0;
};

Run listWindow(ICQSession* session) {
    Run run;
    StallMeter meter;
    meter.start();
    Clock::time_point start = Clock::now();
    telvo::gui::HistoryWindow* window = telvo::gui::HistoryWindow::open(session, kContact);
    while (!window->transcriptLoaded()) QApplication::processEvents(QEventLoop::AllEvents, 5);
    window->repaint();
    run.openMs = msSince(start);
    QApplication::processEvents();
    run.openStallMs = meter.stop();

    auto* view = window->findChild<telvo::gui::ConversationView*>("transcript");
    view->setFocus();
    meter.start();
    start = Clock::now();
    for (int i = 0; i < kPageUps; ++i) {
        pageUp(view);
        // the part read for the top arrives before the next key
        QApplication::processEvents();
        while (view->loadingMore()) QApplication::processEvents(QEventLoop::AllEvents, 5);
        view->repaint();
    }
    run.pagingMs = msSince(start);
    QApplication::processEvents();
    run.pagingStallMs = meter.stop();
    run.rows = view->conversation()->rowCount();
    delete window;
    QApplication::processEvents();
    return run;
}

Run htmlReference(ICQSession* session) {
    Run run;
    std::string path =
        telvo::history::logFolder(session) + telvo::history::historyFileName(kContact);
    StallMeter meter;
    meter.start();
    Clock::time_point start = Clock::now();
    auto* browser = new QTextBrowser;
    browser->resize(520, 480);
    browser->show();
    // the old window read the file on its worker too: only the drawing counts
    telvo::gui::Transcript transcript =
        telvo::gui::loadTranscript(path, nullptr, 1252, kOldWindowBytes);
    Clock::time_point drawn = Clock::now();
    browser->setHtml(telvo::gui::transcriptHtml(transcript, "bob", "me", UINT64_MAX));
    browser->moveCursor(QTextCursor::End);
    browser->repaint();
    run.openMs = msSince(start) - std::chrono::duration<double, std::milli>(drawn - start).count();
    QApplication::processEvents();
    run.openStallMs = meter.stop();
    run.rows = int(transcript.lines.size());

    meter.start();
    start = Clock::now();
    for (int i = 0; i < kPageUps; ++i) {
        pageUp(browser);
        QApplication::processEvents();
        browser->repaint();
    }
    run.pagingMs = msSince(start);
    QApplication::processEvents();
    run.pagingStallMs = meter.stop();
    delete browser;
    QApplication::processEvents();
    return run;
}

// Typing a word into the search: the first key's results, then the time from
// the last key to the results of the whole word.
struct Typing {
    double firstKeyMs = 0;
    double afterLastKeyMs = 0;
};

Typing typeSearch(ICQSession* session, const QString& word) {
    Typing typing;
    telvo::gui::HistoryWindow* window = telvo::gui::HistoryWindow::open(session, 0);
    auto* query = window->findChild<QLineEdit*>("query");
    auto* status = window->findChild<QLabel*>("status");
    auto answered = [&] {
        return status->text().endsWith("matches") || status->text().endsWith("match");
    };
    status->clear();
    Clock::time_point start = Clock::now();
    query->setText(word.left(1));
    while (!answered() && msSince(start) < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    typing.firstKeyMs = msSince(start);
    for (int i = 2; i <= word.size(); ++i) {
        status->clear();
        query->setText(word.left(i));
        QApplication::processEvents();
    }
    start = Clock::now();
    while (!answered() && msSince(start) < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    typing.afterLastKeyMs = msSince(start);
    delete window;
    QApplication::processEvents();
    return typing;
}

const char* verdict(bool met) {
    return met ? "met" : "NOT met";
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    fs::path folder =
        fs::temp_directory_path() / ("telvo-bench-historywindow-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    int status = 0;
    {
        telvo::bench::HistoryBenchSession bench(folder);
        writeConversation(telvo::history::logFolder(bench.session()));
        Figures open, openStall, paging, pagingStall;
        Figures oldOpen, oldOpenStall, oldPaging, oldPagingStall;
        int rows = 0, oldRows = 0;
        for (int i = 0; i < kRepetitions; ++i) {
            Run now = listWindow(bench.session());
            Run old = htmlReference(bench.session());
            open.values.push_back(now.openMs);
            openStall.values.push_back(now.openStallMs);
            paging.values.push_back(now.pagingMs);
            pagingStall.values.push_back(now.pagingStallMs);
            oldOpen.values.push_back(old.openMs);
            oldOpenStall.values.push_back(old.openStallMs);
            oldPaging.values.push_back(old.pagingMs);
            oldPagingStall.values.push_back(old.pagingStallMs);
            rows = now.rows;
            oldRows = old.rows;
        }
        std::printf("history window on %d messages, %d repetitions interleaved\n", kMessages,
                    kRepetitions);
        std::printf("%-40s %10s %10s\n", "", "min", "median");
        auto line = [](const char* name, const Figures& f) {
            std::printf("%-40s %8.1fms %8.1fms\n", name, f.min(), f.median());
        };
        std::printf("old HTML transcript (reference, %d messages drawn):\n", oldRows);
        line("  open", oldOpen);
        line("  longest stall while opening", oldOpenStall);
        line("  100 x Page Up", oldPaging);
        line("  longest stall while paging", oldPagingStall);
        std::printf("list view (%d messages read after paging):\n", rows);
        line("  open", open);
        line("  longest stall while opening", openStall);
        line("  100 x Page Up", paging);
        line("  longest stall while paging", pagingStall);
        std::printf("open: %.0fx faster than the reference (median)\n",
                    oldOpen.median() / std::max(open.median(), 0.01));
        std::printf("goal open <= %.0f ms: %s; goal no stall over %.0f ms: %s\n", kOpenGoalMs,
                    verdict(open.median() <= kOpenGoalMs), kStallGoalMs,
                    verdict(std::max(openStall.median(), pagingStall.median()) <= kStallGoalMs));

        telvo::history::startHistoryIndex(bench.session());
        if (telvo::history::waitForHistoryIndex(bench.session(), 60000)) {
            Figures first, last;
            for (int i = 0; i < 5; ++i) {
                Typing typing = typeSearch(bench.session(), "lunch");
                first.values.push_back(typing.firstKeyMs);
                last.values.push_back(typing.afterLastKeyMs);
            }
            std::printf("search as you type:\n");
            line("  first key to its results", first);
            line("  last key to the results", last);
            std::printf("goal results <= 50 ms after typing stops: %s\n",
                        verdict(last.median() <= 50));
        }
    }
    fs::remove_all(folder);
    return status;
}
