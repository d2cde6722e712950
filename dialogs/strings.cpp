// This library's string table, and the one lookup over every string source.
#include "telvo/strings.h"

#include <iterator>

#include <dlfcn.h>

#include "dialogs/dialogwindow.h"
#include "platform/texttranslator.h"
#include "telvo/dialogs.h"
#include "telvo/kit.h"

namespace telvo::dialogs {

namespace {

constexpr uint32_t kModuleChat = 3;  // the chat window library's strings

// Sorted by id.
constexpr TableEntry kStrings[] = {
    //: title of the query window; %s is the nick, %d the ICQ number
    {200, QT_TRANSLATE_NOOP3("DialogStrings", "Ask Authorization to %s (ICQ# %d)", "200")},
    //: title of the query window; %s is the nick, %d the ICQ number
    {201, QT_TRANSLATE_NOOP3("DialogStrings", "Re-Ask Authorization to %s (ICQ# %d)", "201")},
    //: title of the query window; %s is the nick, %d the ICQ number
    {202, QT_TRANSLATE_NOOP3("DialogStrings", "Refuse Authorization to %s (ICQ# %d)", "202")},
    //: title of the query window; %s is the nick, %d the ICQ number
    {203, QT_TRANSLATE_NOOP3("DialogStrings", "Reject Chat from %s (ICQ# %d)", "203")},
    //: title of the query window; %s is the nick, %d the ICQ number
    {204, QT_TRANSLATE_NOOP3("DialogStrings", "Reject File from %s (ICQ# %d)", "204")},
    //: message box: caption, full stop, text
    {300, QT_TRANSLATE_NOOP3("DialogStrings",
                             "Messages.The dialog library needs a newer core for this.", "300")},
    //: message box: caption, full stop, text
    {301, QT_TRANSLATE_NOOP3("DialogStrings", "Not available yet.This window is not available yet.",
                             "301")},
    //: title of the user options notebook
    {503, QT_TRANSLATE_NOOP3("DialogStrings", "%s's (ICQ# %d) Configuration", "503")},
    //: notebook: tab text, full stop, page title
    {623, QT_TRANSLATE_NOOP3("DialogStrings", "Sounds.Event sounds", "623")},
    //: notebook: tab text, full stop, page title
    {625, QT_TRANSLATE_NOOP3("DialogStrings", "Helpers.Event applications/scripts", "625")},
    //: notebook: tab text, full stop, page title
    {626, QT_TRANSLATE_NOOP3("DialogStrings", "Auto-Open/Icons.Auto-Open/Icon-Change Configuration",
                             "626")},
    //: month name in the birthday field
    {4100, QT_TRANSLATE_NOOP3("DialogStrings", "January", "4100")},
    //: month name in the birthday field
    {4101, QT_TRANSLATE_NOOP3("DialogStrings", "February", "4101")},
    //: month name in the birthday field
    {4102, QT_TRANSLATE_NOOP3("DialogStrings", "March", "4102")},
    //: month name in the birthday field
    {4103, QT_TRANSLATE_NOOP3("DialogStrings", "April", "4103")},
    //: month name in the birthday field
    {4104, QT_TRANSLATE_NOOP3("DialogStrings", "May", "4104")},
    //: month name in the birthday field
    {4105, QT_TRANSLATE_NOOP3("DialogStrings", "June", "4105")},
    //: month name in the birthday field
    {4106, QT_TRANSLATE_NOOP3("DialogStrings", "July", "4106")},
    //: month name in the birthday field
    {4107, QT_TRANSLATE_NOOP3("DialogStrings", "August", "4107")},
    //: month name in the birthday field
    {4108, QT_TRANSLATE_NOOP3("DialogStrings", "September", "4108")},
    //: month name in the birthday field
    {4109, QT_TRANSLATE_NOOP3("DialogStrings", "October", "4109")},
    //: month name in the birthday field
    {4110, QT_TRANSLATE_NOOP3("DialogStrings", "November", "4110")},
    //: month name in the birthday field
    {4111, QT_TRANSLATE_NOOP3("DialogStrings", "December", "4111")},
    //: authorization column of the search results
    {4120, QT_TRANSLATE_NOOP3("DialogStrings", "Always", "4120")},
    //: authorization column of the search results
    {4121, QT_TRANSLATE_NOOP3("DialogStrings", "Authorize", "4121")},
    //: button of the user information window
    {4130, QT_TRANSLATE_NOOP3("DialogStrings", "Close", "4130")},
    //: button of the user information window
    {4131, QT_TRANSLATE_NOOP3("DialogStrings", "Refresh", "4131")},
    //: button of the user information window
    {4132, QT_TRANSLATE_NOOP3("DialogStrings", "Save", "4132")},
    //: button of the user information window
    {4133, QT_TRANSLATE_NOOP3("DialogStrings", "Delete", "4133")},
    //: button of the user information window
    {4134, QT_TRANSLATE_NOOP3("DialogStrings", "Message", "4134")},
    //: button of the user information window
    {4135, QT_TRANSLATE_NOOP3("DialogStrings", "URL", "4135")},
    //: button of the user information window
    {4136, QT_TRANSLATE_NOOP3("DialogStrings", "Chat", "4136")},
    //: button of the user information window
    {4137, QT_TRANSLATE_NOOP3("DialogStrings", "File", "4137")},
    //: notebook: tab text, full stop, page title
    {4151, QT_TRANSLATE_NOOP3("DialogStrings", "Options.User options", "4151")},
    //: title of the user information notebook; %s is the nick, %d the ICQ number
    {4152, QT_TRANSLATE_NOOP3("DialogStrings", "%s's (ICQ# %d) information", "4152")},
    //: notebook: tab text, full stop, page title
    {4153, QT_TRANSLATE_NOOP3("DialogStrings", "Options.Default user options", "4153")},
    //: notebook: tab text, full stop, page title
    {4154, QT_TRANSLATE_NOOP3("DialogStrings", "Address.", "4154")},
    //: notebook: tab text, full stop, page title
    {4155, QT_TRANSLATE_NOOP3("DialogStrings", "About.", "4155")},
    //: notebook: tab text, full stop, page title
    {4156, QT_TRANSLATE_NOOP3("DialogStrings", "Basic.Page 1/2", "4156")},
    //: notebook: tab text, full stop, page title
    {4157, QT_TRANSLATE_NOOP3("DialogStrings", "Occupation.", "4157")},
    //: notebook: tab text, full stop, page title
    {4158, QT_TRANSLATE_NOOP3("DialogStrings", "Basic.Page 2/2", "4158")},
    //: user information notebook tab
    {4159, QT_TRANSLATE_NOOP3("DialogStrings", "Homepage", "4159")},
    //: notebook: tab text, full stop, page title
    {8500, QT_TRANSLATE_NOOP3("DialogStrings", "HTTP/Nat.HTTP/Nat services", "8500")},
};
static_assert(wellFormedTable(kStrings), "string ids must ascend and match their entries");

}  // namespace

QString dialogText(int id) {
    const TableEntry* entry = platform::findEntry(std::begin(kStrings), std::end(kStrings), id);
    if (entry == nullptr)
        return {};
    return QString::fromStdString(platform::translatedText("DialogStrings", entry->text));
}

std::string moduleString(uint32_t module, int id) {
    // Zero-filled, so a loader that writes nothing still leaves a valid empty string to return.
    char text[256] = {};
    switch (module) {
        case ICQ_MODULE_CORE:
            ICQLoadMsg(nullptr, id, sizeof text, text);
            return text;
        case ICQ_MODULE_KIT:
            ICQLoadKitString(id, sizeof text, text);
            return text;
        case ICQ_MODULE_DIALOGS:
            // The cut counts QString units, not bytes, so text outside ASCII can come back longer
            // than 255 bytes.
            return dialogText(id).left(255).toStdString();
        case kModuleChat: {
            // The chat window library builds after this one; it is found by name.
            using Load = int(int, int, char*);
            // The symbol is looked up on each call, so the library may be loaded later; until it
            // is there, the result is empty.
            if (auto* load = reinterpret_cast<Load*>(dlsym(RTLD_DEFAULT, "ICQLoadChatString")))
                load(id, sizeof text, text);
            return text;
        }
        default:
            return {};
    }
}

// The first dot divides: "Basic.Page 1/2" gives "Basic" and "Page 1/2", while "Address." gives
// "Address" and an empty text. caption is written before text is cut out of title, so caption must
// not be the same string as title.
void splitTitle(const std::string& title, std::string& caption, std::string& text) {
    const size_t dot = title.find('.');
    if (dot == std::string::npos) {
        caption = title;
        text.clear();
        return;
    }
    caption = title.substr(0, dot);
    text = title.substr(dot + 1);
}

}  // namespace telvo::dialogs
