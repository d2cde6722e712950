// The modal confirmation of the text sent with an authorization request or a
// refusal. One at a time for the whole process.
#include <cstdio>
#include <cstring>
#include <mutex>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QThread>
#include <QVBoxLayout>

#include "dialogs/dialogwindow.h"
#include "dialogs/widgets.h"
#include "gui/awaytextedit.h"
#include "gui/standardbuttons.h"
#include "telvo/dialogs.h"
#include "telvo/kit.h"
#include "telvo/session.h"
#include "telvo/windows.h"

namespace telvo::dialogs {

namespace {

// Types 0 to 4 have a title text of their own, numbered 200 to 204.
constexpr int kQueryTypes = 5;

// Guards the two variables below. It is held only to read or change them, never while the box is
// open, so that a second caller can get in and find it busy.
std::mutex g_queryMutex;
bool g_queryBusy = false;
// The box lives on the stack of runQuery(); a QPointer turns null by itself once it is destroyed.
QPointer<QDialog> g_queryWindow;

class QueryDialog final : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(QueryDialog)

  public:
    QueryDialog(ICQSession* session, uint32_t uin, int type, const char* nick, int size,
                const char* text)
        : QDialog(nullptr), m_session(session), m_size(size) {
        std::snprintf(m_placeKey, sizeof m_placeKey, "qry%04x", unsigned(type) & 0xFFFF);
        // The place is kept by handle: an empty registered child stands for the box.
        m_place = new DialogWindow(this);
        m_place->setFixedSize(0, 0);
        setWindowTitle(tr("Confirm operation"));
        setObjectName("queryWindow");
        auto* form = makeForm();
        m_uin = makeEdit(251, 15, true);
        m_nick = makeEdit(250, 40, true);
        m_uin->setText(QString::number(uin));
        m_nick->setText(QString::fromUtf8(nick != nullptr ? nick : ""));
        form->addRow(tr("ICQ#:"), m_uin);
        form->addRow(tr("Nick:"), m_nick);
        m_text = tagged(new gui::AwayTextEdit, 255);
        m_text->setObjectName("text");
        m_text->setAccessibleName(QCoreApplication::translate("QueryDialog", "Text"));
        m_text->setKeptText(QString::fromUtf8(text));
        m_text->setReadOnly(true);
        m_save = makeCheck(125, tr("Save Text"));
        m_save->setObjectName("saveText");
        m_save->setChecked(text[0] == 0);
        if (type >= 0 && type < kQueryTypes) {
            setWindowTitle(dialogText(200 + type)
                               .replace("%s", QString::fromUtf8(nick != nullptr ? nick : ""))
                               .replace("%d", QString::number(uin)));
            m_text->setReadOnly(false);
        }
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(m_save);
        buttons->addStretch();
        QPushButton* ok = makeButton(113, gui::standardButtonText(QDialogButtonBox::Ok));
        ok->setObjectName("ok");
        QPushButton* cancel = makeButton(110, gui::standardButtonText(QDialogButtonBox::Cancel));
        cancel->setObjectName("cancel");
        ok->setDefault(true);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addWidget(m_text, 1);
        layout->addLayout(buttons);
        resize(440, 260);
    }

    // The text as the caller's buffer takes it, cut at a character boundary.
    std::string result() const {
        // One byte of the buffer is reserved for the null. With size 5 and "abc" followed by a
        // two-byte character, n starts at 4, on that character's second byte, and steps back to 3,
        // leaving "abc". Size 1 gives an empty string.
        const QByteArray bytes = m_text->toPlainText().toUtf8();
        int n = std::min<int>(int(bytes.size()), m_size - 1);
        while (n > 0 && n < bytes.size() && (uint8_t(bytes[n]) & 0xC0) == 0x80) --n;
        return std::string(bytes.constData(), size_t(std::max(n, 0)));
    }
    bool saveText() const { return m_save->isChecked(); }
    void restorePlace() { ICQRestoreWindowPos(m_session, m_place->handle(), m_placeKey, 0, 0); }

  protected:
    // Ok and Cancel both keep the place, while the box is still shown.
    void done(int result) override {
        ICQStoreWindowPos(m_session, m_place->handle(), m_placeKey);
        QDialog::done(result);
    }

  private:
    ICQSession* m_session;
    DialogWindow* m_place = nullptr;
    char m_placeKey[12] = {};
    int m_size;
    QLineEdit* m_uin = nullptr;
    QLineEdit* m_nick = nullptr;
    gui::AwayTextEdit* m_text = nullptr;
    QCheckBox* m_save = nullptr;
};

// Runs the box and returns 1 for Ok, 0 for Cancel. It creates widgets, so it must run in the
// application's thread. The buffer first receives the text stored for the type and at the end what
// the box holds, after Cancel as well; only the return value tells the two apart.
int runQuery(ICQSession* session, uint32_t uin, int type, const char* nick, int size,
             char* buffer) {
    char key[24];
    std::snprintf(key, sizeof key, "qry%04x.text", unsigned(type) & 0xFFFF);
    ICQLoadString(session, key, size, buffer, "");
    QueryDialog dialog(session, uin, type, nick, size, buffer);
    dialog.restorePlace();
    {
        std::lock_guard lock(g_queryMutex);
        g_queryWindow = &dialog;
    }
    const bool ok = dialog.exec() == QDialog::Accepted;
    const std::string text = dialog.result();
    // result() is at most size - 1 bytes long, so the text and its null fit the caller's buffer.
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    // Stored under the type's key, which makes it the starting text of the next query of that
    // type.
    if (ok && dialog.saveText())
        ICQSaveString(session, key, buffer);
    {
        std::lock_guard lock(g_queryMutex);
        g_queryWindow = nullptr;
    }
    return ok ? 1 : 0;
}

}  // namespace

}  // namespace telvo::dialogs

extern "C" int ICQDlgOpenQueryWindow(ICQSession* session, uint32_t uin, TelvoWindow, int type,
                                     const char* nick, int size, char* buffer) {
    using namespace telvo::dialogs;
    try {
        if (session == nullptr || buffer == nullptr || size <= 0)
            return 0;
        {
            std::lock_guard lock(g_queryMutex);
            // A second request does not wait for the first: it brings the open box to the front
            // and gives up with 0.
            if (g_queryBusy) {
                QPointer<QDialog> open = g_queryWindow;
                if (open)
                    QMetaObject::invokeMethod(open, [open] {
                        // Checked again because the box may have closed between the posting of
                        // this call and its run in the box's thread.
                        if (open) {
                            open->raise();
                            open->activateWindow();
                        }
                    });
                return 0;
            }
            // Claimed under the same lock as the test above, so two threads cannot both pass.
            // Until runQuery() sets g_queryWindow, another caller finds no window and just returns
            // 0.
            g_queryBusy = true;
        }
        int result = 0;
        // Widgets belong to the application's thread. There the box is run directly, since a
        // blocking call to one's own thread would deadlock. Another thread waits until the box is
        // closed, which keeps the captured references valid. Without an application the result
        // stays 0.
        QCoreApplication* app = QCoreApplication::instance();
        if (app != nullptr && QThread::currentThread() == app->thread())
            result = runQuery(session, uin, type, nick, size, buffer);
        else if (app != nullptr)
            QMetaObject::invokeMethod(
                app, [&] { result = runQuery(session, uin, type, nick, size, buffer); },
                Qt::BlockingQueuedConnection);
        std::lock_guard lock(g_queryMutex);
        g_queryBusy = false;
        return result;
    } catch (...) {
        // Clears the flag after a failure too, or later queries would be refused.
        std::lock_guard lock(g_queryMutex);
        g_queryBusy = false;
        return 0;
    }
}
