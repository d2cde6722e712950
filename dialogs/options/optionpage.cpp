/*
 * Connects the notebook's messages to the pages: arriving data leads to load(), and the save and
 * discard messages to the matching virtual methods. libraryPage() turns a dialog id into a page
 * and returns its handle.
 */
#include "dialogs/options/optionpage.h"

#include "telvo/wm.h"

namespace telvo::dialogs {

bool OptionPage::onMessage(uint32_t message, TelvoParam, TelvoParam, TelvoParam&) {
    switch (message) {
        case UM_PAGESAVE:
            // Without data load() never ran, so saving would overwrite the stored settings with
            // the controls' initial state. The message still counts as handled.
            if (m_data != nullptr)
                save();
            return true;
        case UM_PAGEDISCARD:
            if (m_data != nullptr)
                discard();
            return true;
        default:
            return false;
    }
}

void OptionPage::dataArrived() {
    if (m_data != nullptr)
        load();
}

TelvoWindow libraryPage(TelvoWindow notebook, int dialogId) {
    gui::QtWindow* parent = gui::QtWindow::fromHandle(notebook);
    if (parent == nullptr)
        return 0;
    OptionPage* page = nullptr;
    switch (dialogId) {
        case 600:
            page = makeServerPage(parent);
            break;
        case 601:
            page = makeNatPage(parent);
            break;
        case 607:
            page = makeLocalePage(parent);
            break;
        case 7500:
            page = makeUrlPage(parent);
            break;
        case 7510:
            page = makeAwayPage(parent);
            break;
        case 623:
            page = makeSoundsPage(parent);
            break;
        case 625:
            page = makeHelpersPage(parent);
            break;
        case 626:
            page = makeAutoOpenPage(parent);
            break;
        case 501:
            page = makeUserFlagsPage(parent);
            break;
        default:
            // ICQMntDialog takes the 0 as "no page" and adds no tab.
            return 0;
    }
    return page->handle();
}

}  // namespace telvo::dialogs
