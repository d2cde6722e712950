#include "chatwin/chatwindow.h"

#include <cstring>
#include <thread>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <dlfcn.h>

#include "chatwin/library.h"
#include "gui/codepagechoice.h"
#include "gui/imagebutton.h"
#include "gui/windowkeys.h"
#include "platform/windowregistry.h"
#include "telvo/contacts.h"
#include "telvo/kit.h"
#include "telvo/scripts.h"
#include "telvo/session.h"
#include "telvo/windows.h"
#include "telvo/wm.h"

namespace telvo::chatwin {

namespace {

constexpr uint32_t kScriptOutput = 4115;  // worker's captured output (owned copy)
constexpr int kMaxEntry = 256;
constexpr int kMaxNotice = 79;
constexpr int kScriptBuffer = 512;
constexpr int kTitleBackground = 1204;
constexpr int kTitleForeground = 1205;
constexpr uint32_t kScriptsMenu = 4108;

// Counts up for the windowThread field of the records, so the first window gets 1 and later ones
// get different numbers.
std::atomic<int32_t> g_nextToken{0};

// The selector is looked up by name at run time among the loaded libraries. If it is not there the
// result is 0 and no colour window opens.
int selectColour(TelvoWindow owner, ICQSession* session, uint32_t message) {
    using Select = int(TelvoWindow, ICQSession*, uint32_t);
    auto* select = reinterpret_cast<Select*>(dlsym(RTLD_DEFAULT, "ICQSelectColor"));
    return select != nullptr ? select(owner, session, message) : 0;
}

// 0x112233 becomes 0x332211. The top byte is dropped, and a second call gives the 24-bit value
// back, so colourProtocol uses it in both directions.
uint32_t swapRedBlue(uint32_t value) {
    return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
}

QString noticeFormat(int id, const char* fallback, const QString& nick) {
    // The limit applies to the format before the nick goes in, so the nick itself is not cut. A
    // plain text replacement is used, so other percent signs in the text have no effect.
    QString format = coreText(id, fallback).left(kMaxNotice);
    return format.replace(QLatin1String("%s"), nick);
}

}  // namespace

ChatWindow* chatWindowOf(TelvoWindow window) {
    return dynamic_cast<ChatWindow*>(gui::QtWindow::fromHandle(window));
}

ChatWindow::ChatWindow(ICQChatSession* chat) : gui::QtWindow(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Chat Window"));
    m_chat = chat;
    m_session = chat->session;
    chat->frame = handle();
    chat->windowThread = ++g_nextToken;
    setFont(gui::settingFont(m_session, 6253));

    m_entry = new QLineEdit(this);
    gui::setControlId(m_entry, CHATWIN_ENTRY);
    m_entry->setMaxLength(kMaxEntry);
    m_entry->setAccessibleName(QCoreApplication::translate("ChatWindow", "Your line"));
    gui::closeWithKeys(this);
    connect(m_entry, &QLineEdit::returnPressed, this, [this] { sendLine(); });
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    gui::setControlId(m_scrollBar, CHATWIN_SCROLL);
    m_scrollBar->hide();
    m_view = new ChatView(this, m_scrollBar);
    m_view->setFont(gui::settingFont(m_session, 6254));
    m_view->attach(chat, ChatView::kCapacity);
    // the colour buttons, the entry and three lines of the view always fit
    {
        const int em = QFontMetrics(font()).height();
        const int lines = 3 * QFontMetrics(m_view->font()).height();
        setMinimumSize(std::max(200, 90 + 2 * em), em + 2 * (em / 2) + 7 + lines + em / 2 + 28);
    }
    connect(m_scrollBar, &QScrollBar::actionTriggered, this, [this](int action) {
        switch (action) {
            case QAbstractSlider::SliderSingleStepSub:
                m_view->scroll(0, ChatView::LineUp);
                break;
            case QAbstractSlider::SliderSingleStepAdd:
                m_view->scroll(0, ChatView::LineDown);
                break;
            case QAbstractSlider::SliderPageStepSub:
                m_view->scroll(0, ChatView::PageUp);
                break;
            case QAbstractSlider::SliderPageStepAdd:
                m_view->scroll(0, ChatView::PageDown);
                break;
            case QAbstractSlider::SliderMove:
                m_view->scroll(m_scrollBar->sliderPosition(), 0);
                break;
            default:
                break;
        }
        // the view has set the bar; keep Qt from moving it again
        m_scrollBar->setSliderPosition(m_view->bottom() + 1);
    });
    resize(640, 400);
    setTitle();
    layout();
}

ChatWindow::~ChatWindow() {
    // Detaching needs the handle and the child widgets, so it comes before the handle is released.
    // It does nothing if closeEvent has already done it.
    detach();
    releaseHandle();
}

void ChatWindow::detach() {
    ICQChatSession* chat = m_chat;
    if (chat == nullptr)
        return;
    // the colour windows still speak the protocol with the record
    for (auto* field : {&chat->backgroundColourWindow, &chat->textColourWindow}) {
        // Taking the handle and clearing the field in one step means that each colour window is
        // told to close once. m_chat must still be set here, since colourProtocol answers 0
        // without it.
        TelvoWindow colour = field->exchange(0);
        if (colour != 0)
            platform::sendMessage(colour, TELVO_WM_CLOSE, 0, 0);
    }
    // The window and the view drop their pointers before the core is told, so a call that comes
    // back in from there finds no record to use.
    m_chat = nullptr;
    m_view->attach(nullptr);
    m_entry->setEnabled(false);
    chat->frame = 0;
    // the record may be freed inside this call
    if (core().windowClosed != nullptr)
        core().windowClosed(chat);
}

void ChatWindow::layout() {
    if (m_chat != nullptr) {
        // The record keeps the size in 16 bits, so larger values are held at 65535.
        m_chat->clientWidth = uint16_t(std::min(width(), 0xFFFF));
        m_chat->clientHeight = uint16_t(std::min(height(), 0xFFFF));
    }
    const int cx = width();
    const int cy = height();
    const int em = QFontMetrics(font()).height();
    const int half = em / 2;
    // the table's y runs upwards from the bottom edge
    auto place = [cy](QWidget* w, int x, int y, int width, int height) {
        if (w == nullptr)
            return;
        if (width <= 0 || height <= 0) {
            w->hide();
            return;
        }
        // Converts from the bottom-based y to Qt's top-based one. With a height of 400 and em 16
        // the entry (y 3, height 28) gets top 369, and the view (y 39, height 325) gets top 36,
        // below the buttons, which cover 3 to 27.
        w->setGeometry(x, cy - y - height, width, height);
        w->show();
    };
    const int entryHeight = em + half;
    place(m_entry, 3, 3, cx - 6, entryHeight + 4);
    const int y0 = em + half + half + 3 + 4;
    const int viewHeight = cy - y0 - half - 22 - 6;
    place(m_view, 0, y0, cx - 16, viewHeight);
    place(m_scrollBar, cx - 15, y0, 15, viewHeight);
    const int x[3] = {0, 31, 57};
    for (int i = 0; i < 3; ++i) place(m_buttons[i], x[i] + 3, cy - 27, 24, 24);
}

void ChatWindow::resizeEvent(QResizeEvent*) {
    layout();
}

void ChatWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(204, 204, 204));
}

void ChatWindow::closeEvent(QCloseEvent* event) {
    if (!m_closing) {
        // The flag is set first so that a repeated close does not store the position or detach
        // again. The position is stored before detach, as this depends on m_chat.
        m_closing = true;
        if (m_session != nullptr && m_chat != nullptr)
            ICQStoreWindowPos(m_session, handle(), "chat");
        detach();
    }
    event->accept();
}

void ChatWindow::mouseReleaseEvent(QMouseEvent* event) {
    // button 2 asks the main window for its scripts menu
    if (event->button() == Qt::RightButton && m_session != nullptr)
        ICQPostMessage(m_session, kScriptsMenu, 8, TelvoParam(handle()));
    QWidget::mouseReleaseEvent(event);
}

void ChatWindow::setTitle() {
    if (m_chat == nullptr)
        return;
    // If the user is not found, the present title stays.
    ICQUser* user = ICQQueryUser(m_session, m_chat->peerUin);
    if (user == nullptr)
        return;
    const char* nick = ICQQueryUserNick(user);
    setWindowTitle(QStringLiteral("%1 (ICQ# %2)")
                       .arg(QString::fromUtf8(nick != nullptr ? nick : ""))
                       .arg(m_chat->peerUin));
}

void ChatWindow::readOptions() {
    if (m_chat == nullptr)
        return;
    // Just the three stored options are replaced; other bits, such as the one for a window hidden
    // by the tick, keep their state.
    uint32_t options =
        m_chat->windowOptions & ~(CHATWIN_OPT_OVERRIDE | CHATWIN_OPT_TOP | CHATWIN_OPT_HIDE);
    if (ICQLoadLong(m_session, "Chat:Over", 0) != 0)
        options |= CHATWIN_OPT_OVERRIDE;
    if (ICQLoadLong(m_session, "Chat:top", 0) != 0)
        options |= CHATWIN_OPT_TOP;
    if (ICQLoadLong(m_session, "Chat:hide", 0) != 0)
        options |= CHATWIN_OPT_HIDE;
    m_chat->windowOptions = options;
    // The settings can be read before the buttons exist. makeButtons sets the check mark from the
    // same option later.
    if (m_buttons[0] != nullptr)
        m_buttons[0]->setCheck((options & CHATWIN_OPT_OVERRIDE) != 0);
    m_view->update();
}

void ChatWindow::activate() {
    if (m_chat == nullptr)
        return;
    // without a stored position the window is centred on the screen
    ICQRestoreWindowPos(m_session, handle(), "chat", 90, 23);
    layout();
    show();
    m_entry->setFocus();
    if (m_chat->greeting == 0)
        m_chat->greeting = CHAT_GREETING_ENTERS;
    const int id = m_chat->greeting;
    const char* fallback =
        id == CHAT_GREETING_BAD_HANDSHAKE  ? "Warning: Bad handshake received from %s"
        : id == CHAT_GREETING_NO_HANDSHAKE ? "Warning: Error receiving handshake from %s"
                                           : "%s enters the chat";
    ICQUser* user = ICQQueryUser(m_session, m_chat->peerUin);
    const char* nick = user != nullptr ? ICQQueryUserNick(user) : nullptr;
    addLine(
        ChatView::Notice,
        noticeFormat(id, fallback, (nick != nullptr ? QString::fromUtf8(nick) : tr("Anonymous"))));
}

void ChatWindow::addLine(ChatView::Kind kind, const QString& text) {
    // The view takes the line even after the record is gone; the rest depends on the record's
    // options.
    m_view->addLine(kind, text);
    if (m_chat == nullptr)
        return;
    // A new line brings back a window that the tick has hidden. Clearing the bit lets a later tick
    // hide it again.
    if (m_chat->windowOptions & CHATWIN_OPT_HIDDEN) {
        show();
        m_chat->windowOptions &= ~uint32_t(CHATWIN_OPT_HIDDEN);
    }
    if (m_chat->windowOptions & CHATWIN_OPT_TOP) {
        show();
        raise();
        activateWindow();
    }
}

void ChatWindow::sendLine() {
    if (m_chat == nullptr || core().sendLine == nullptr)
        return;
    QByteArray typed = m_entry->text().toUtf8();
    // characters the contact's code page lacks: the user picks one that carries them
    QPointer<ChatWindow> self(this);
    // (a stranger keeps no choice: its lines go as UTF-8 where the code page lacks a character)
    if (m_session != nullptr && ICQQueryUser(m_session, m_chat->peerUin) != nullptr &&
        gui::askForCarryingCodepage(this, m_session, m_chat->peerUin, typed.toStdString(),
                                    [self](int) {
                                        if (self)
                                            self->sendLine();
                                    }))
        return;
    char text[kMaxEntry] = {};
    // at most 255 bytes, cut at a character boundary
    int length = std::min<int>(typed.size(), kMaxEntry - 1);
    while (length > 0 && length < typed.size() && (uint8_t(typed[length]) & 0xC0) == 0x80) --length;
    std::memcpy(text, typed.constData(), size_t(length));
    if (core().sendLine(m_chat, text) == 0)
        return;  // the text stays for another try
    // the send translated its copy; the view shows what was typed
    addLine(ChatView::Own, QString::fromUtf8(typed.constData(), length));
    m_entry->clear();
}

void ChatWindow::makeButtons(void* handle) {
    if (handle == nullptr) {
        platform::postMessage(this->handle(), TELVO_WM_CLOSE, 0, 0);
        return;
    }
    auto* system = static_cast<ChatSystem*>(handle);
    for (int i = 0; i < 3; ++i) {
        if (m_buttons[i] == nullptr)
            m_buttons[i] =
                new gui::ImageButton(this, CHATWIN_OVERRIDE + i, this->handle(), QString(), true);
        m_buttons[i]->setImage(QPixmap::fromImage(system->bitmaps[i]));
    }
    setWindowIcon(QIcon(QPixmap::fromImage(system->bitmaps[0])));
    m_buttons[0]->setToolTip(tr("Show the peer's lines in my colours"));
    m_buttons[1]->setToolTip(coreText(kTitleBackground, "Select background"));
    m_buttons[2]->setToolTip(coreText(kTitleForeground, "Select foreground"));
    if (m_chat != nullptr)
        m_buttons[0]->setCheck((m_chat->windowOptions & CHATWIN_OPT_OVERRIDE) != 0);
    layout();
}

void ChatWindow::command(int id) {
    if (m_chat == nullptr)
        return;
    switch (id) {
        case CHATWIN_OVERRIDE: {
            // The toggle changes the record and the stored setting together, so a later
            // readOptions does not undo it.
            uint32_t options = m_chat->windowOptions ^ CHATWIN_OPT_OVERRIDE;
            m_chat->windowOptions = options;
            const bool on = (options & CHATWIN_OPT_OVERRIDE) != 0;
            if (m_buttons[0] != nullptr)
                m_buttons[0]->setCheck(on);
            ICQSaveLong(m_session, "Chat:Over", on ? 1 : 0);
            m_view->update();
            break;
        }
        case CHATWIN_BACKGROUND:
            openColourWindow(true);
            break;
        case CHATWIN_FOREGROUND:
            openColourWindow(false);
            break;
        default:
            break;
    }
}

void ChatWindow::openColourWindow(bool background) {
    // One window per colour: if the record names one that is still open, that one comes to the
    // front.
    TelvoWindow open =
        background ? m_chat->backgroundColourWindow.load() : m_chat->textColourWindow.load();
    if (gui::QtWindow* window = gui::QtWindow::fromHandle(open)) {
        window->window()->show();
        window->window()->raise();
        window->window()->activateWindow();
        return;
    }
    selectColour(handle(), m_session, background ? CHATWIN_BGCOLOUR : CHATWIN_FGCOLOUR);
}

// The dialogue with a colour window goes by code: 1 asks for the title's text id, 2 for the colour
// as stored, 3 registers the window's handle, 4 finishes, and 5 and 6 read and set the colour with
// red and blue exchanged. A change by code 6 reaches the record and the view at once, but is saved
// and sent to the peer with code 4.
TelvoParam ChatWindow::colourProtocol(bool background, int code, TelvoParam value) {
    if (m_chat == nullptr)
        return 0;
    auto& colour = background ? m_chat->background : m_chat->foreground;
    auto& window = background ? m_chat->backgroundColourWindow : m_chat->textColourWindow;
    const int title = background ? kTitleBackground : kTitleForeground;
    switch (code) {
        case 1:
            return title;
        case 2:
            return TelvoParam(colour.load());
        case 3:
            window = uint32_t(value);
            return 0;
        case 4: {
            char key[16];
            // The title id doubles as the setting's name: the background is kept under
            // "Chat:1204", the foreground under "Chat:1205".
            std::snprintf(key, sizeof key, "Chat:%04d", title);
            // The colour is read once, so the saved value and the one sent to the peer are the
            // same.
            const uint32_t stored = colour;
            ICQSaveLong(m_session, key, int32_t(stored));
            window = 0;
            if (m_chat->socket.load() > 0 && core().sendBytes != nullptr) {
                // A control byte and the colour, lowest byte first: 0x00112233 goes out as 33 22
                // 11 00 after the control byte, so red comes first.
                const uint8_t change[5] = {
                    uint8_t(background ? CHAT_CTRL_BACKGROUND : CHAT_CTRL_FOREGROUND),
                    uint8_t(stored), uint8_t(stored >> 8), uint8_t(stored >> 16),
                    uint8_t(stored >> 24)};
                core().sendBytes(m_chat, change, sizeof change);
            }
            return 0;
        }
        case 5:
            return TelvoParam(swapRedBlue(colour));
        case 6:
            colour = swapRedBlue(uint32_t(value));
            m_view->reloadColours();
            return 0;
        default:
            return 0;
    }
}

void ChatWindow::runScript(const char* name, TelvoProfile profile) {
    if (m_chat == nullptr || name == nullptr)
        return;
    char parameters[256] = {};
    ICQQueryPrfString(profile, "Interface", "Script:tparms", "%u %n %t %i %N", parameters,
                      sizeof parameters);
    // The name, a blank and the parameters must fit the 512-byte buffer with the closing zero,
    // hence the limit of 511. A name of 255 and parameters of 255 characters just reach it.
    std::string text = std::string(name).substr(0, 255) + " " + parameters;
    if (text.size() >= kScriptBuffer)
        text.resize(kScriptBuffer - 1);
    // The worker may outlive the window and the record, so it gets copies of the UIN, the handle
    // and the text instead of this or m_chat, and looks the user up again by the UIN.
    ICQSession* session = m_session;
    const uint32_t uin = m_chat->peerUin;
    const TelvoWindow self = handle();
    // the script's output is captured on a worker; the lines come back posted
    std::thread([session, uin, self, text] {
        std::string buffer(kScriptBuffer, '\0');
        std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
        ICQUser* user = ICQQueryUser(session, uin);
        // A result of 0 ends the worker without a message, so the window sees nothing of that run.
        if (ICQExecuteScript(0, session, user, 0, text.c_str(), kScriptBuffer, buffer.data()) == 0)
            return;
        // The message owns this copy and releases it with free, so it has to come from strdup and
        // not from new.
        char* copy = strdup(buffer.c_str());
        if (copy != nullptr)
            platform::postOwnedMessage(self, kScriptOutput, 0, copy, free);
    }).detach();
}

void ChatWindow::sendScriptOutput(const std::string& output) {
    size_t start = 0;
    // Each newline ends one line, so "one\r\ntwo\n" gives "one" and "two". The record is tested on
    // every pass, because the chat can end while lines are being sent.
    for (size_t end = output.find('\n'); end != std::string::npos && m_chat != nullptr;
         start = end + 1, end = output.find('\n', start)) {
        std::string line = output.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > size_t(kMaxNotice))
            line.resize(kMaxNotice);
        // The send gets its own buffer, as in sendLine, since it may rewrite the text; the view
        // shows the untouched line. The first failed send ends the loop.
        char text[kMaxEntry] = {};
        std::memcpy(text, line.data(), line.size());
        if (core().sendLine == nullptr || core().sendLine(m_chat, text) == 0)
            break;
        addLine(ChatView::Own, QString::fromUtf8(line.data(), int(line.size())));
    }
}

TelvoParam ChatWindow::receive(uint32_t message, TelvoParam first, TelvoParam second) {
    // This reading of the second parameter holds for just some of the messages. It is compared
    // with m_chat and not dereferenced, so other contents do no harm here.
    auto* record = reinterpret_cast<ICQChatSession*>(second);
    switch (message) {
        case UM_CHATLINE: {
            // (record, line copy): the registry frees the copy
            auto* chat = reinterpret_cast<ICQChatSession*>(first);
            // A message can still arrive after detach or name another record; it is then ignored.
            // The pointer is compared before anything is read through it.
            if (m_chat == nullptr || chat != m_chat)
                return 0;
            const char* line = reinterpret_cast<const char*>(second);
            addLine(ChatView::Peer, QString::fromUtf8(line != nullptr ? line : ""));
            // Set after the view has made its own string of the line.
            chat->lineTaken = true;
            return 0;
        }
        case UM_CHATEND:
            // The end of the connection keeps the window and its record, so the text can still be
            // read; just the entry is closed.
            if (m_chat != nullptr && record == m_chat) {
                addLine(ChatView::Notice, coreText(1200, "User disconnected").left(kMaxNotice));
                m_entry->setEnabled(false);
            }
            return 0;
        case UM_CHATCHANGE:
            if (m_chat != nullptr && record == m_chat)
                m_view->reloadColours();
            return 0;
        case UM_CHATBYTE:
            if (m_chat != nullptr && record == m_chat && first == CHAT_CTRL_BEEP)
                QApplication::beep();
            return 0;
        case UM_CHATSYSTEM:
            if (m_chat != nullptr)
                makeButtons(reinterpret_cast<void*>(first));
            return 0;
        case UM_CONFIG:
            readOptions();
            return 0;
        case UM_USERCHANGED:
            setTitle();
            return 0;
        case UM_CHATTICK:
            if (m_chat != nullptr) {
                const uint32_t options = m_chat->windowOptions;
                // The stored limit must be below the tick's value: with a limit of 2, a tick of 2
                // leaves the window open and a tick of 3 hides it. The hidden bit keeps later
                // ticks from hiding it again until addLine clears it.
                if ((options & CHATWIN_OPT_HIDE) && !(options & CHATWIN_OPT_HIDDEN) &&
                    ICQLoadLong(m_session, "Chat:hide", 2) < int32_t(first)) {
                    hide();
                    m_chat->windowOptions |= CHATWIN_OPT_HIDDEN;
                }
            }
            return 0;
        case UM_ACTIVATE:
            activate();
            return 0;
        case CHATWIN_RUNSCRIPT:
            runScript(reinterpret_cast<const char*>(first), TelvoProfile(second));
            return 0;
        case kScriptOutput:
            sendScriptOutput(reinterpret_cast<const char*>(second));
            return 0;
        case CHATWIN_BGCOLOUR:
        case CHATWIN_FGCOLOUR:
            return colourProtocol(message == CHATWIN_BGCOLOUR, int(first), second);
        case gui::kWmCommand:
            // The control's id is in the low 16 bits.
            command(int(first & 0xFFFF));
            return 0;
        case TELVO_WM_CLOSE:
            // This leads to closeEvent, which detaches. Qt defers the deletion that follows, so
            // this call can still return normally.
            close();
            return 0;
        default:
            return 0;
    }
}

}  // namespace telvo::chatwin
