// What the message window's buttons do, and the window factory.
#include <cerrno>
#include <cstring>
#include <thread>

#include <QCheckBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

#include "gui/coreapi.h"
#include "gui/msgwindow.h"
#include "gui/texts.h"
#include "platform/iconvtext.h"
#include "telvo/dialogdata.h"
#include "telvo/gui.h"

namespace telvo::gui {

namespace {
// Quoted text is held to 1023 bytes, and whole lines are added only up to 1020; the bytes between
// can be taken up by the '>' marks of lines left out.
constexpr int kQuoteBuffer = 1024;
constexpr int kQuoteFits = 1020;
constexpr int kScriptBuffer = 512;

QByteArray utf8(const QString& text, int max) {
    return boundedUtf8(text, max);
}

struct ScriptJob {
    QByteArray text;
};
}  // namespace

// Runs one button by its control id, for the built-in buttons and for those made by
// createPluginButton. A control may not exist in this kind of window, so each lookup is checked
// for null.
void MessageWindow::command(int id) {
    auto disable = [this](int button) {
        if (QWidget* w = control(button))
            w->setEnabled(false);
    };
    // Refuse and Authorize answer the same request, so they are switched together: once one is
    // under way, the other must not be sent as well.
    auto enableBoth = [this](bool on) {
        for (int button : {kBtnRefuse, kBtnAuthorize})
            if (QWidget* w = control(button))
                w->setEnabled(on);
    };
    switch (id) {
        case kBtnReadNext:
            ICQReadNext(m_session, m_user, handle());
            break;
        case kBtnClose:
            close();
            break;
        case kBtnAddToList:
            disable(kBtnAddToList);
            // The window goes on with the record returned here, so later commands act on the new
            // contact. The temporary byte arrays live until the call ends, which keeps their
            // pointers valid during it.
            m_user = ICQAddNewUser(m_session, m_uin, utf8(fieldText(kFieldNick), 127).constData(),
                                   utf8(fieldText(kFieldEmail), 255).constData(), nullptr, nullptr);
            break;
        case kBtnRefuse:
            // Disabled before the call so that a second click cannot answer twice, and enabled
            // again if the call returns 0, so the user can retry.
            enableBoth(false);
            if (ICQRefuse(m_session, handle(), m_uin,
                          utf8(fieldText(kFieldNick), 79).constData()) == 0)
                enableBoth(true);
            break;
        case kBtnAuthorize:
            enableBoth(false);
            if (ICQAuthorize(m_session, handle(), m_uin) == 0)
                enableBoth(true);
            break;
        case kBtnSendServer:
            send(true);
            break;
        case kBtnSend:
            send(false);
            break;
        case kBtnReply:
            // The fields are emptied only if the call succeeds; otherwise the text stays as it
            // was. The window itself remains open.
            if (ICQDeleteMessage(m_session, m_user, handle(), m_message, 0xFE01)) {
                setFieldText(kFieldSecond, {});
                setFieldText(kFieldText, {});
            }
            break;
        case kBtnCreateObject:
            createUrlObject();
            break;
        case kBtnOpen: {
            QByteArray url = utf8(fieldText(kFieldSecond), 1023);
            ICQOpenURL(m_session, url.constData());
            break;
        }
        case kBtnAuthorizeMe: {
            QString subject = fieldText(kFieldSubject);
            int space = subject.indexOf(QRegularExpression("\\s"));
            QByteArray firstWord = utf8(space < 0 ? subject : subject.left(space), 255);
            QByteArray rest = utf8(space < 0 ? QString() : subject.mid(space + 1), 255);
            int result = ICQRequestAut(m_session, handle(), m_uin,
                                       utf8(fieldText(kFieldNick), 79).constData(),
                                       utf8(fieldText(kFieldEmail), 255).constData(),
                                       firstWord.constData(), rest.constData());
            if (QWidget* w = control(kBtnAuthorizeMe))
                w->setEnabled(result != 0);
            break;
        }
        case kBtnAccept:
            // A zero result leaves the window open with the request still in it.
            if (ICQAcceptRequest(m_user, m_message) != 0)
                close();
            break;
        case kBtnReject:
            reject();
            break;
        case kBtnSelectFile:
            selectFile();
            break;
        default:
            // Ids from kFirstPluginButton upwards belong to plugins; a lower id that no case
            // handles is ignored.
            if (id >= kFirstPluginButton)
                ICQExecPluginOption(m_session, m_user, 99, id, handle());
            break;
    }
}

void MessageWindow::send(bool server) {
    sendIn(server, -1);
}

void MessageWindow::sendIn(bool server, int codepage) {
    const uint32_t uin = fieldText(kFieldUin).left(39).trimmed().toUInt();
    if (uin == 0)
        return;
    if (roomLeft(server) < 0 && (m_type & 0xF) != 3) {
        // Refuse openly rather than cut the text.
        const int over = -roomLeft(server);
        auto* box = new QMessageBox(
            QMessageBox::Warning, "Telvo",
            server ? tr("The message is %n byte(s) too long to send through the server.", "", over)
                   : tr("The message is %n byte(s) too long to send directly.", "", over),
            QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    auto* urgentBox = dynamic_cast<QCheckBox*>(control(kCheckUrgent));
    const uint16_t urgency = (!server && urgentBox != nullptr && urgentBox->isChecked()) ? 0x40 : 0;
    const QByteArray body = fieldText(kFieldText).toUtf8();
    const QByteArray second = fieldText(kFieldSecond).toUtf8();
    if (codepage == -1 && (m_type & 0xF) != 3 && askForCodepage(server, body, second))
        return;
    int result = 0;
    switch (m_type & 0xF) {
        case 3:
            result = ICQRequestFile(m_session, handle(), uin, body.constData(), second.constData());
            break;
        case 4:
            if (server)
                result = ICQMsgServerIn(m_session, handle(), uin, 4, body.constData(),
                                        second.constData(), codepage);
            else
                result = ICQMsgDirectIn(m_session, handle(), uin, 4, body.constData(),
                                        second.constData(), urgency, codepage);
            break;
        default: {
            const uint16_t type = uint16_t(m_type & 0xF);
            if (server)
                result = ICQMsgServerIn(m_session, handle(), uin, type, body.constData(), nullptr,
                                        codepage);
            else
                result = ICQMsgDirectIn(m_session, handle(), uin, type, body.constData(), nullptr,
                                        urgency, codepage);
            break;
        }
    }
    if (result != 0 && server && (m_type & 0xF) != 3)
        rememberSent(uin, body);
    if (result != 0)
        close();
}

void MessageWindow::noFileMatches(int error) {
    QString text = tr("No file matches \"%1\".").arg(fieldText(kFieldSecond));
    if (error != 0 && error != ENOENT)
        text += QString("\n%1").arg(QString::fromLocal8Bit(std::strerror(error)));
    text += "\n" + tr("Choose files that exist and send the request again.");
    // the window and its text stay, so the user can correct the pattern
    auto* box = new QMessageBox(QMessageBox::Warning, "Telvo", text, QMessageBox::Ok, this);
    box->setObjectName("noFileMatches");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// Gives text as UTF-8 of at most maxBytes, cut between characters. "aé" takes 3 bytes, so a limit
// of 2 leaves just "a", not half a character.
QByteArray boundedUtf8(const QString& text, int maxBytes) {
    QByteArray bytes = text.toUtf8();
    // A negative limit would turn into a huge one when cast to size_t, and nothing would be cut.
    if (maxBytes < 0)
        maxBytes = 0;
    bytes.truncate(qsizetype(platform::utf8Boundary(
        std::string_view(bytes.constData(), size_t(bytes.size())), size_t(maxBytes))));
    return bytes;
}

// Puts '>' before each line and ends it with a newline, so "a\nb" becomes ">a\n>b\n". Empty text
// gives ">\n", and a newline at the end of the text adds one more empty quoted line.
QByteArray quoteLines(const QByteArray& text) {
    QByteArray quoted;
    int start = 0;
    while (quoted.size() < kQuoteBuffer) {
        int end = text.indexOf('\n', start);
        // The last line has no newline after it, so it runs to the end of the text; the same
        // position later ends the loop.
        if (end < 0)
            end = int(text.size());
        const QByteArray line = text.mid(start, end - start);
        quoted += '>';
        // A line that does not fit is left out; its '>' stays.
        if (quoted.size() + line.size() + 1 <= kQuoteFits)
            quoted += line + '\n';
        if (end >= text.size())
            break;
        start = end + 1;
    }
    return quoted.left(kQuoteBuffer - 1);
}

// Replaces the text with its quoted form, within the size limit of quoteLines, and empties the
// second field.
void MessageWindow::quoteText() {
    setFieldText(kFieldText, QString::fromUtf8(quoteLines(fieldText(kFieldText).toUtf8())));
    setFieldText(kFieldSecond, {});
}

void MessageWindow::reject() {
    using QueryWindow = int(ICQSession*, uint32_t, TelvoWindow, int, const char*, int, char*);
    char reason[256] = {};
    if (auto* query = lookup<QueryWindow>("ICQDlgOpenQueryWindow")) {
        QByteArray nick = fieldText(kFieldNick).toUtf8();
        if (query(m_session, m_uin, handle(), m_type == 3 ? 4 : 3, nick.constData(), 256, reason) !=
                0 &&
            ICQRejectRequest(m_user, m_message, reason) != 0)
            close();
        return;
    }
    // Without the dialog library: ask in place, without a nested loop.
    auto* dialog = new QInputDialog(this);
    dialog->setWindowTitle("Telvo");
    dialog->setLabelText(tr("Reason for rejecting the request:"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<MessageWindow> self(this);
    QObject::connect(dialog, &QInputDialog::textValueSelected, this, [self](const QString& text) {
        if (!self)
            return;
        QByteArray value = text.left(255).toUtf8();
        if (ICQRejectRequest(self->m_user, self->m_message, value.constData()) != 0)
            self->close();
    });
    dialog->open();
}

void MessageWindow::selectFile() {
    using SelectFile = int(TelvoWindow, int, ICQDialogData*, const char*, const char*);
    if (auto* select = lookup<SelectFile>("ICQSelectFile")) {
        // Filled with zeros first, so that strncpy with one byte less than the field leaves a
        // terminating zero even after a cut.
        ICQDialogData data{};
        data.session = m_session;
        // The purpose under which the file dialog remembers its last folder.
        std::strncpy(data.windowName, "msgWin", sizeof data.windowName - 1);
        // The title is held to 19 characters, which the fallback text "Select file to send" fills
        // exactly.
        QByteArray title = coreText(6053, "Select file to send").left(19).toUtf8();
        std::strncpy(data.buffer, title.constData(), sizeof data.buffer - 1);
        // The dialog is given this window and the field that is to receive the file name, so no
        // result is handled here.
        select(handle(), kFieldSecond, &data, "*.*", data.buffer);
        return;
    }
    auto* dialog = new QFileDialog(this, coreText(6053, "Select file to send").left(19));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<MessageWindow> self(this);
    // The name goes into the same field as with the library's dialog, so send() need not know
    // which dialog was used.
    QObject::connect(dialog, &QFileDialog::fileSelected, this, [self](const QString& file) {
        if (self)
            self->setFieldText(kFieldSecond, file);
    });
    dialog->open();
}

void MessageWindow::createUrlObject() {
    QByteArray url = fieldText(kFieldSecond).toUtf8();
    QString title = fieldText(kFieldText).left(255);
    if (title.size() < 128) {
        title += "\n(";
        if (m_user != nullptr)
            title += QString::fromUtf8(ICQQueryUserNick(m_user));
        if (title.size() < 128)
            title += QString(" ICQ# %1").arg(m_uin);
        title += ")";
    }
    QByteArray description = title.toUtf8();
    ICQCreateURLObject(m_session, url.constData(), description.data());
}

// The command file runs on a worker thread; its output comes back as a posted
// message, so the window never waits for a script.
void MessageWindow::runCommandFile(const char* name, TelvoProfile profile) {
    if (name == nullptr)
        return;
    char parameters[256] = {};
    // The placeholders are not filled in here; they go to ICQExecuteScript as part of the command,
    // together with the contact and the message type.
    ICQQueryPrfString(profile, "Interface", "Script:tparms", "%u %n %t %i %N", parameters,
                      sizeof parameters);
    // At most 255 + 1 + 255 = 511 bytes, which leaves one byte of the script buffer for the
    // terminating zero.
    QByteArray text = QByteArray(name).left(255) + ' ' + parameters;
    text.truncate(kScriptBuffer - 1);
    // All the thread needs is copied into locals, since the window may be closed and deleted while
    // the script still runs. The thread must not use this object.
    const TelvoWindow window = handle();
    ICQSession* session = m_session;
    ICQUser* user = m_user;
    const int type = m_type;
    std::thread([window, session, user, type, text] {
        // The parentheses fill the buffer with zeros, which terminates the text copied into it
        // below.
        auto* buffer = new char[kScriptBuffer]();
        std::memcpy(buffer, text.constData(), size_t(text.size()));
        // The same buffer carries the command in and the output back, so the command text must not
        // be needed after the call.
        ICQExecuteScript(int(window), session, user, type, buffer, kScriptBuffer, buffer);
        // The buffer now belongs to the message. Its deleter travels with it and uses delete[], to
        // match the new[] above; the thread must not touch the buffer afterwards.
        platform::postOwnedMessage(window, kMsgScriptOutput, 0, buffer,
                                   [](void* block) { delete[] static_cast<char*>(block); });
    }).detach();
}

// Adds a plugin's button to a window and returns 1, or 0 if the handle is not one of these
// windows. The button is a child of the window, which therefore deletes it, and it starts hidden.
int createPluginButton(TelvoWindow parent, int id, const char* caption) {
    auto* window = QtWindow::fromHandle(parent);
    if (window == nullptr)
        return 0;
    auto* b = new QPushButton(QString::fromUtf8(caption != nullptr ? caption : ""), window);
    setControlId(b, id);
    // The button can be reached with Tab, but a click does not take the focus away from the text
    // being written.
    b->setFocusPolicy(Qt::TabFocus);
    b->hide();
    // In a window of another kind the cast gives null; the button is still made, but clicking it
    // does nothing.
    auto* msg = dynamic_cast<MessageWindow*>(window);
    QObject::connect(b, &QPushButton::clicked, window, [msg, id] {
        if (msg != nullptr)
            msg->command(id);
    });
    return 1;
}

}  // namespace telvo::gui

// Creates a message window for the core and hands back its handle, or 0 on failure. Exceptions end
// here because the caller uses a C interface and must not have them pass through it.
extern "C" TelvoWindow ICQCreateMsgWindow(ICQSession* session, int type, void*) {
    try {
        static bool factorySet = false;
        // The factory is set once, before the first window is built, so it is in place while that
        // window's constructor runs.
        if (!factorySet) {
            ICQPSetButtonFactory(telvo::gui::createPluginButton);
            factorySet = true;
        }
        auto* window = new telvo::gui::MessageWindow(session, type);
        return window->handle();
    } catch (...) {
        return 0;
    }
}
