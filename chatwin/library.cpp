// The library's exports: the chat window interface and the transfer window
// opener handed to the core, the chat-system handle and the texts.
#include "chatwin/library.h"

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

#include <QApplication>
#include <QLocale>
#include <QPainter>
#include <QThread>

#include "chatwin/chatwindow.h"
#include "chatwin/transfer/transferwindow.h"
#include "platform/qtwindow.h"
#include "platform/queuedjob.h"
#include "platform/texttranslator.h"
#include "telvo/chatwin.h"
#include "telvo/strings.h"

namespace telvo::chatwin {

namespace {

constexpr TableEntry kTexts[] = {
    //: options notebook: tab text, full stop, page title
    {9000, QT_TRANSLATE_NOOP3("ChatStrings", "Chat.Chat system configuration", "9000")},
    //: chat options page; 9002 and 9003 stand around a number field
    {9001, QT_TRANSLATE_NOOP3("ChatStrings", "Go top when line received", "9001")},
    //: chat options page; 9002 and 9003 stand around a number field
    {9002, QT_TRANSLATE_NOOP3("ChatStrings", "Hide window if inactive for more than", "9002")},
    //: chat options page; 9002 and 9003 stand around a number field
    {9003, QT_TRANSLATE_NOOP3("ChatStrings", "minutes (0 to disable)", "9003")},
    //: file transfer window title; %s is the nick, %d the ICQ number
    {9100, QT_TRANSLATE_NOOP3("ChatStrings", "Sending file to %s (ICQ# %d)", "9100")},
    //: file transfer window title; %s is the nick, %d the ICQ number
    {9101, QT_TRANSLATE_NOOP3("ChatStrings", "Receiving file from %s (ICQ# %d)", "9101")},
    //: title of the existing-file dialog
    {9102, QT_TRANSLATE_NOOP3("ChatStrings", "File already exists", "9102")},
};
static_assert(wellFormedTable(kTexts), "string ids must ascend and match their entries");

// A changeable copy of the real table. core() returns a reference to it, so entries can be swapped
// there while realCore() still gives the originals.
CoreCalls g_core = realCore();

// The chat pictures: override (two speech bubbles), background, text colour.
void drawOverride(QImage& image) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(250, 220, 60));
    // The half-pixel coordinates put the centre of the one-pixel outline on pixel centres, which
    // keeps its straight edges sharp under antialiasing.
    p.drawRoundedRect(QRectF(1.5, 1.5, 9, 7), 2, 2);
    // Drawn second, so the white bubble covers the corner where the two overlap.
    p.setBrush(QColor(255, 255, 255));
    p.drawRoundedRect(QRectF(5.5, 7.5, 9, 7), 2, 2);
}

void drawBackground(QImage& image) {
    QPainter p(&image);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(20, 20, 20));
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(QColor(70, 130, 220));
    p.drawRect(QRectF(4.5, 4.5, 7, 7));
}

void drawForeground(QImage& image) {
    QPainter p(&image);
    // Without a pen each rectangle fills exactly the pixels named. An outline would make it one
    // pixel wider and higher.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 30));
    p.drawRect(QRect(3, 2, 10, 2));  // a "T" for text
    p.drawRect(QRect(7, 4, 2, 7));
    p.setBrush(QColor(220, 40, 40));
    p.drawRect(QRect(2, 12, 12, 3));
}

}  // namespace

const CoreCalls& realCore() {
    static const CoreCalls calls = {ICQSendChatLine, ICQSendChatBytes, ICQChatWindowClosed,
                                    ICQSetFileSpeed};
    return calls;
}

CoreCalls& core() {
    return g_core;
}

// The caller owns the result and gives it back through ICQChatStop, which deletes it. Null when
// there is no memory for the object.
ChatSystem* makeChatSystem() {
    auto* system = new (std::nothrow) ChatSystem;
    if (system == nullptr)
        return nullptr;
    for (QImage& image : system->bitmaps) {
        image = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it is cleared before anything is drawn on it.
        image.fill(Qt::transparent);
    }
    drawOverride(system->bitmaps[0]);
    drawBackground(system->bitmaps[1]);
    drawForeground(system->bitmaps[2]);
    return system;
}

uint32_t onInterface(const std::function<uint32_t()>& make, int timeoutMs) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return 0;
    // Posting and then waiting on this thread would block the very loop that has to run the job,
    // so make is called directly.
    if (QThread::currentThread() == app->thread())
        return make();
    // The step goes from Pending to Running to Done, or from Pending to Abandoned. It changes only
    // under the mutex, so the job and the waiting caller can't both win: either the job has
    // started or it never will.
    enum Step { Pending, Running, Done, Abandoned };
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        Step step = Pending;
        uint32_t result = 0;
        std::function<uint32_t()> make;
    };
    // Shared ownership, because the posted job may come up after the caller has timed out and
    // returned. For the same reason it keeps its own copy of make.
    auto shared = std::make_shared<Shared>();
    shared->make = make;
    platform::postToInterface([shared] {
        {
            std::lock_guard lock(shared->mutex);
            if (shared->step == Abandoned)
                return;
            // The lock is dropped before make runs, so a caller whose time is up can look at the
            // step and see that the job has started.
            shared->step = Running;
        }
        uint32_t result = shared->make();
        std::lock_guard lock(shared->mutex);
        shared->result = result;
        shared->step = Done;
        shared->changed.notify_all();
    });
    std::unique_lock lock(shared->mutex);
    shared->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return shared->step == Done; });
    // The time limit covers only the start of the job. With 5000 ms, a job still pending at 5000
    // is abandoned and gives 0. One that started at 4900 and needs 300 is waited for to its end,
    // since returning 0 then would lose the handle of a window that does exist.
    if (shared->step == Pending) {
        shared->step = Abandoned;
        return 0;
    }
    // once it runs it finishes quickly on the interface thread
    shared->changed.wait(lock, [&] { return shared->step == Done; });
    return shared->result;
}

QString coreText(int id, const char* fallback) {
    char text[256] = {};
    // The fallback is used when the core reports no length and also when it leaves an empty text.
    if (ICQLoadMsg(nullptr, id, sizeof text, text) > 0 && text[0] != 0)
        return QString::fromUtf8(text);
    return QString::fromUtf8(fallback);
}

QString chatText(int id) {
    const TableEntry* entry = platform::findEntry(std::begin(kTexts), std::end(kTexts), id);
    if (entry == nullptr)
        return {};
    return QString::fromStdString(platform::translatedText("ChatStrings", entry->text));
}

QString groupedNumber(uint64_t value) {
    if (value == 0)
        return {};
    // the user's locale, which also writes the dates of the message windows
    QLocale locale;
    // Clearing the omit flag makes the locale write its group separators even if its options had
    // turned them off. In an English locale 1234567 becomes 1,234,567.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(qulonglong(value));
}

// 3725 seconds give 01:02:05. The hours wrap at 60, so 216000 seconds show as 00:00:00 again. The
// modulo comes before the cast, which keeps large values within int.
QString clockText(uint64_t seconds) {
    return QString::asprintf("%02d:%02d:%02d", int((seconds / 3600) % 60), int((seconds / 60) % 60),
                             int(seconds % 60));
}

}  // namespace telvo::chatwin

using namespace telvo::chatwin;

namespace {

void* chatStart(ICQSession* session, TelvoWindow window) {
    return ICQChatStart(session, window);
}

void chatStop(ICQSession* session, void* handle) {
    ICQChatStop(session, handle);
}

}  // namespace

extern "C" {

int ICQChatInitialize(void*) {
    try {
        // the loop object must live on the interface thread
        telvo::platform::QtMessageLoop::instance();
        // Static, because the core is handed its address and the table has to outlive this call.
        static const ICQChatWindowInterface kInterface = {chatStart, chatStop, ICQOpenChatWin};
        ICQSetChatWindowInterface(&kInterface);
        ICQSetTransferWindowOpener(ICQOpenTransferWin);
    } catch (...) {
    }
    return 0;
}

void* ICQChatStart(ICQSession*, TelvoWindow) {
    try {
        return makeChatSystem();
    } catch (...) {
        return nullptr;
    }
}

// A null handle is accepted, as delete ignores it.
void ICQChatStop(ICQSession*, void* handle) {
    delete static_cast<ChatSystem*>(handle);
}

// Returns 0 for a missing chat or session, when the window can't be made, or when the interface
// thread doesn't start on it in time. The handle is stored in the chat before the caller gets it.
TelvoWindow ICQOpenChatWin(ICQChatSession* chat) {
    if (chat == nullptr || chat->session == nullptr)
        return 0;
    try {
        return onInterface([chat]() -> uint32_t {
            auto* window = new ChatWindow(chat);
            chat->window = window->handle();
            return window->handle();
        });
    } catch (...) {
        return 0;
    }
}

// The constructor ties the window to the transfer record, so the record has to stay valid until
// the window detaches from it. The placing and showing happen in the same job, before the handle
// is returned.
TelvoWindow ICQOpenTransferWin(ICQSession* session, ICQTransfer* transfer) {
    if (session == nullptr || transfer == nullptr)
        return 0;
    try {
        return onInterface([session, transfer]() -> uint32_t {
            auto* window = new TransferWindow(session, transfer);
            window->showPlaced();
            return window->handle();
        });
    } catch (...) {
        return 0;
    }
}

// Walks the application's top-level windows and closes those of either kind that belong to the
// session. Widgets are touched directly, without onInterface, so this has to be called on the
// interface thread.
void ICQChatCloseSession(ICQSession* session) {
    try {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* chat = dynamic_cast<ChatWindow*>(widget); chat && chat->session() == session)
                chat->close();
            else if (auto* file = dynamic_cast<TransferWindow*>(widget);
                     file && file->session() == session)
                file->close();
        }
    } catch (...) {
    }
}

int ICQLoadChatString(int id, int size, char* buffer) {
    if (buffer == nullptr || size <= 0)
        return 0;
    QByteArray text = chatText(id).toUtf8();
    // One byte is kept for the closing zero, and the loop then steps back so that no UTF-8
    // character is cut in half. With size 4 and a text of two letters plus a two-byte character,
    // length starts at 3, finds a continuation byte there and drops to 2. The returned length
    // leaves out the zero.
    int length = std::min<int>(text.size(), size - 1);
    while (length > 0 && length < text.size() && (uint8_t(text[length]) & 0xC0) == 0x80) --length;
    std::memcpy(buffer, text.constData(), size_t(length));
    buffer[length] = 0;
    return length;
}

}  // extern "C"
