// Set-up of the library, and the windows that are not there yet.
#include <QMessageBox>

#include "dialogs/dialogwindow.h"
#include "telvo/dialogs.h"
#include "telvo/session.h"

namespace telvo::dialogs {

// Tells the user plainly that a window is missing, without blocking.
void notAvailable(ICQSession* session, const char* what) {
    QWidget* owner = nullptr;
    if (session != nullptr)
        if (gui::QtWindow* main = gui::QtWindow::fromHandle(session->mainWindow.load()))
            owner = main->window();
    auto* box = new QMessageBox(QMessageBox::Information, QString::fromUtf8(what),
                                QString("%1 is not available yet.").arg(QString::fromUtf8(what)),
                                QMessageBox::Ok, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName("notAvailable");
    box->open();
}

}  // namespace telvo::dialogs

extern "C" {

uint32_t ICQDlgInitialize(ICQSession*, void*) {
    // Qt's widgets need no classes registered; a non-zero handle says we are here.
    return 1;
}

void ICQDlgTerminate(ICQSession*, uint32_t) {}

}  // extern "C"
