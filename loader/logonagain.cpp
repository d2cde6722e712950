/*
 * Asks for a refused password again without blocking the caller. Everything after the dialog opens
 * happens in its finished handler, which stores the choice, hands over the password and sets the
 * status. Any path that does not get that far ends in a close message to the main window.
 */
#include "loader/logonagain.h"

#include <memory>
#include <string>

#include "loader/logondialog.h"
#include "platform/profile/profilestore.h"
#include "platform/windowregistry.h"
#include "telvo/core.h"
#include "telvo/kit.h"
#include "telvo/protocol.h"
#include "telvo/session.h"
#include "telvo/wm.h"

namespace telvo::loader {

namespace {

constexpr int kReasonBytes = 160;

// With wantedMode -1 the stored "MODE" decides, and if that is -1 too the result is 0, so the
// logon never asks for the offline value.
int32_t statusToLogOnWith(ICQSession* session) {
    int32_t wanted = session->wantedMode.load();
    if (wanted == -1 && session->profile != 0)
        wanted = ICQLoadLong(session, "MODE", 0);
    return wanted == -1 ? 0 : wanted;
}

}  // namespace

void logonAgain(ICQSession* session) {
    // The dialog keeps only a raw pointer to these parameters; the handler's captured copy holds
    // them until the dialog deletes itself.
    auto parameters = std::make_shared<LogonParameters>();
    parameters->uin = std::to_string(session->uin);
    auto* dialog = new LogonDialog(parameters.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    char reason[kReasonBytes] = {};
    ICQConnectionText(session, reason, sizeof reason);
    dialog->askAgain(QString::fromUtf8(reason));
    QObject::connect(dialog, &QDialog::finished, [session, parameters](int result) {
        if (result == 1 && !parameters->password.empty()) {
            recordDialogLogon(platform::profileStore(session->profile), *parameters);
            if (ICQSetPassword(session, parameters->password.c_str()) != 0) {
                ICQSetMode(session, statusToLogOnWith(session));
                return;
            }
        }
        // Reached on Cancel and also when ICQSetPassword returns 0.
        platform::postMessage(session->mainWindow.load(), TELVO_WM_CLOSE, 0, 0);
    });
    dialog->open();
}

}  // namespace telvo::loader
