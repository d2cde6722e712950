// This library's string table, and the one lookup over every string source.
#include "telvo/strings.h"

#include <algorithm>
#include <iterator>

#include <dlfcn.h>

#include "dialogs/dialogwindow.h"
#include "telvo/dialogs.h"
#include "telvo/kit.h"

namespace telvo::dialogs {

namespace {

constexpr uint32_t kModuleChat = 3;  // the chat window library's strings

// id is the key dialogText searches by; text is UTF-8 and may hold a caption and a status part
// joined by a dot, which splitTitle takes apart.
struct DialogString {
    int id;
    const char* text;
};

// Sorted by id.
constexpr DialogString kStrings[] = {
    {200, "Ask Authorization to %s (ICQ#%d)"},
    {201, "Reask Authorization to %s (ICQ#%d)"},
    {202, "Refuse Authorization to %s (ICQ#%d)"},
    {203, "Reject Chat from %s (ICQ#%d)"},
    {204, "Reject File from %s (ICQ#%d)"},
    {300, "Messages.The dialog library needs a newer core for this."},
    {301, "Not available yet.This window is not available yet."},
    {503, "%s's (ICQ# %d) Configuration"},
    {623, "Sounds.Event sounds"},
    {625, "Helpers.Event applications/scripts"},
    {626, "Auto-Open/Icons.Auto-Open/Icon-Change Configuration"},
    {4100, "January"},
    {4101, "February"},
    {4102, "March"},
    {4103, "April"},
    {4104, "May"},
    {4105, "June"},
    {4106, "July"},
    {4107, "August"},
    {4108, "September"},
    {4109, "October"},
    {4110, "November"},
    {4111, "December"},
    {4120, "Always"},
    {4121, "Authorize"},
    {4130, "Close"},
    {4131, "Refresh"},
    {4132, "Save"},
    {4133, "Delete"},
    {4134, "Message"},
    {4135, "URL"},
    {4136, "Chat"},
    {4137, "File"},
    {4151, "Options.User options"},
    {4153, "Options.Default user options"},
    {4154, "Address."},
    {4155, "About."},
    {4156, "Basic.Page 1/2"},
    {4157, "Occupation."},
    {4158, "Basic.Page 2/2"},
    {4159, "Homepage"},
    {8500, "HTTP/Nat.HTTP/Nat services"},
};

}  // namespace

QString dialogText(int id) {
    // The binary search needs kStrings in ascending id order; a misplaced row could no longer be
    // found. It yields the first entry not below id, so 302 lands on 503 and the test below turns
    // that near miss into an empty string.
    auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                               [](const DialogString& s, int value) { return s.id < value; });
    if (it == std::end(kStrings) || it->id != id)
        return {};
    return QString::fromUtf8(it->text);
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
