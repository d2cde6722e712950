// Default handling of character messages and of the core's alerts. The boxes
// open modal and return at once: the interface thread keeps running and no
// core thread ever waits for the user. A fatal alert ends the program only
// once the user has read it.
#include <atomic>
#include <cstdio>

#include <QCoreApplication>
#include <QMessageBox>

#include "gui/coreapi.h"
#include "gui/qtwindow.h"
#include "telvo/gui.h"
#include "telvo/wm.h"

namespace telvo::gui {

namespace {
constexpr uint32_t kWmChar = 0x007A;
constexpr int kRefusedPassword = 7502;

std::atomic<ICQLogonAgainHook> g_logonAgain{nullptr};

// The string is a format for one insert; only the first %s or %d takes it, so a
// stray conversion in a table entry can never read past the arguments.
QString fillInsert(const QString& format, const QString& insert) {
    QString text = format;
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        QChar next = text[i + 1];
        if (next == '%') {
            text.remove(i, 1);
            continue;
        }
        if (next == 's' || next == 'd' || next == 'u' || next == 'i') {
            text.replace(i, 2, insert);
            break;
        }
    }
    return text;
}
}  // namespace

QString alertTitle(const char* tag, int messageId, int location) {
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "%s[%04d:%04d]", tag, messageId, location);
    return QCoreApplication::translate("Alerts", "Telvo alert (%1)")
        .arg(QString::fromUtf8(numbers));
}

QString alertText(int messageId, const QString& insert) {
    char buffer[128] = {};
    ICQLoadMsg(nullptr, messageId, sizeof buffer, buffer);
    if (buffer[0] != 0)
        return fillInsert(QString::fromUtf8(buffer), insert);
    return QCoreApplication::translate("Alerts", "Can't load message %1:%2")
        .arg(messageId)
        .arg(insert);
}

QMessageBox* showAlert(TelvoWindow window, uint32_t message, TelvoParam first, TelvoParam second) {
    const int messageId = int(first & 0xFFFF);
    const int location = int((uint32_t(first) >> 16) & 0xFFFF);
    QString insert;
    QByteArray tag;
    if (message == UM_NETERROR) {
        insert = QString::number(long(second));
        tag = "NET";
    } else {
        const char* text = reinterpret_cast<const char*>(second);
        tag = text != nullptr ? QByteArray(text, int(strnlen(text, 32))) : QByteArray();
    }
    // A fatal alert outlives the main window it closes, so it has no owner.
    QWidget* owner = message == UM_FATAL ? nullptr : QtWindow::fromHandle(window);
    auto* box =
        new QMessageBox(message == UM_WARNING ? QMessageBox::Warning : QMessageBox::Critical,
                        alertTitle(tag.constData(), messageId, location),
                        alertText(messageId, insert), QMessageBox::Ok, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setProperty("telvoAlert", messageId);
    box->open();
    return box;
}

void showFatal(ICQSession* session, TelvoWindow window, TelvoParam first, TelvoParam second) {
    QMessageBox* box = showAlert(window, UM_FATAL, first, second);
    const bool again = int(first & 0xFFFF) == kRefusedPassword;
    QObject::connect(box, &QMessageBox::finished, [session, again] {
        if (session == nullptr)
            return;
        ICQLogonAgainHook hook = g_logonAgain.load();
        if (again && hook != nullptr)
            hook(session);
        else
            platform::postMessage(session->mainWindow.load(), TELVO_WM_CLOSE, 0, 0);
    });
}

}  // namespace telvo::gui

extern "C" void ICQSetLogonAgainHook(ICQLogonAgainHook hook) {
    telvo::gui::g_logonAgain.store(hook);
}

extern "C" int ICQDefMsgProc(ICQSession* session, TelvoWindow window, uint32_t message,
                             TelvoParam first, TelvoParam second) {
    try {
        switch (message) {
            case telvo::gui::kWmChar: {
                using Check = int(ICQSession*, TelvoWindow, int);
                auto* check = telvo::gui::lookup<Check>("ICQChkKbrd");
                if (session != nullptr && check != nullptr && (first & 0x40))
                    check(session, window, int(second & 0xFFFF));
                return 1;
            }
            case UM_WARNING:
            case UM_ERROR:
            case UM_NETERROR:
                telvo::gui::showAlert(window, message, first, second);
                return 1;
            case UM_FATAL:
                telvo::gui::showFatal(session, window, first, second);
                return 1;
            default:
                return 0;
        }
    } catch (...) {
        return 0;
    }
}
