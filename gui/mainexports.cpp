#include "gui/contactlist.h"
#include "gui/mainwindow.h"
#include "telvo/gui.h"

extern "C" TelvoWindow ICQCreateMainWindow(ICQSession* session, TelvoProfile profile) {
    try {
        auto* window = new telvo::gui::MainWindow(session, profile);
        window->setUp();
        return window->handle();
    } catch (...) {
        return 0;
    }
}

extern "C" ICQUser* ICQQuerySelected(TelvoWindow window) {
    try {
        auto* w = telvo::gui::QtWindow::fromHandle(window);
        if (w == nullptr)
            return nullptr;
        auto* list = dynamic_cast<telvo::gui::ContactList*>(w->control(ICQ_ID_CONTACTLIST));
        return list != nullptr ? list->selectedUser() : nullptr;
    } catch (...) {
        return nullptr;
    }
}
