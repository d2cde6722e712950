/*
 * Calls the loaded plug-ins for the core, walking the session's table in discovery order and
 * skipping entries without the function needed. initializePlugins must come before
 * ICQPAddMsgButtons, because it fills the captions that decide which plug-ins get a button;
 * ICQPAddMsgButtons in turn sets the button ids that ICQExecPluginOption looks up. The C functions
 * that call plug-ins catch exceptions, while the namespace functions let them through to the
 * caller.
 */
#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/extensions/pluginentry.h"
#include "platform/windowregistry.h"
#include "telvo/wm.h"

namespace telvo::plugins {

namespace {

// Shared by all sessions. While it is null, button ids are still handed out but no buttons are
// made.
std::atomic<ICQPButtonFactory> g_buttonFactory{nullptr};

// An empty string counts as no string, so callers test only for null.
const char* pluginString(const PluginEntry& entry, int id) {
    if (entry.queryString == nullptr)
        return nullptr;
    const char* text = entry.queryString(id);
    return text != nullptr && *text != 0 ? text : nullptr;
}

void sendMenuEntries(ICQSession* session, PluginEntry& entry, TelvoWindow mainWindow) {
    std::string icon;
    // An absolute icon path is used as it is; a bare name is looked for in the module's folder,
    // which ends with a slash.
    if (const char* file = pluginString(entry, ICQP_STRING_ICON))
        icon = file[0] == '/' ? std::string(file) : std::string(entry.folder) + file;
    // Each menu string the plug-in provides becomes one item; a gap is skipped, and the item keeps
    // its string id, so the third stays the third without a second.
    for (int id = ICQP_STRING_MENU1; id <= ICQP_STRING_MENU3; ++id) {
        const char* text = pluginString(entry, id);
        if (text == nullptr)
            continue;
        ICQPluginMenuEntry item{};
        item.icon = icon.empty() ? nullptr : icon.c_str();
        item.menu = static_cast<uint16_t>(id);
        item.plugin = entry.number;
        std::snprintf(item.text, sizeof item.text, "%s", text);
        // sent, not posted: the record lives on this stack only during the call
        platform::sendMessage(mainWindow, UM_PLUGINMENU, reinterpret_cast<TelvoParam>(&item), 0);
    }
    (void)session;
}

}  // namespace

void initializePlugins(ICQSession* session, TelvoWindow mainWindow) {
    forEachPlugin(session, [&](PluginEntry& entry) {
        if (entry.module == nullptr)
            return false;
        // Cleared first, so a plug-in that gives no caption this time gets no button.
        entry.caption[0] = 0;
        // Runs before any string is queried, so the plug-in can prepare its strings here.
        if (entry.initialize != nullptr)
            entry.initialize(session, mainWindow);
        if (entry.menu != nullptr && mainWindow != 0)
            sendMenuEntries(session, entry, mainWindow);
        // The alternative caption is asked for only when the normal one is missing, and only then
        // is the flag set that ICQQueryHistoryPlugin reports. A plug-in with both strings does not
        // set it.
        if (const char* caption = pluginString(entry, ICQP_STRING_CAPTION)) {
            std::snprintf(entry.caption, sizeof entry.caption, "%s", caption);
        } else if (const char* history = pluginString(entry, ICQP_STRING_ALTCAPTION)) {
            std::snprintf(entry.caption, sizeof entry.caption, "%s", history);
            session->flags.fetch_or(SF_PLUGIN_LOADED);
        }
        return false;
    });
}

// Plug-ins run one after another on the calling thread, so a slow one delays the rest and the
// caller.
void systemEvent(ICQSession* session, int event) {
    forEachPlugin(session, [&](PluginEntry& entry) {
        if (entry.module != nullptr && entry.systemEvent != nullptr)
            entry.systemEvent(session, event);
        return false;
    });
}

void userEvent(ICQSession* session, ICQUser* user, int event) {
    forEachPlugin(session, [&](PluginEntry& entry) {
        if (entry.module != nullptr && entry.userEvent != nullptr)
            entry.userEvent(session, user, event);
        return false;
    });
}

void messageReceived(ICQSession* session, uint32_t uin, ICQMessage* message) {
    forEachPlugin(session, [&](PluginEntry& entry) {
        if (entry.module != nullptr && entry.messageReceived != nullptr)
            entry.messageReceived(session, uin, message);
        return false;
    });
}

void messageChanged(ICQSession* session, uint32_t uin, ICQMessage* message) {
    forEachPlugin(session, [&](PluginEntry& entry) {
        if (entry.module != nullptr && entry.messageChanged != nullptr)
            entry.messageChanged(session, uin, message);
        return false;
    });
}

}  // namespace telvo::plugins

using telvo::plugins::forEachPlugin;
using telvo::plugins::PluginEntry;

extern "C" {

// An exception from a plug-in ends the walk, so the entries after it are not called.
void ICQPAddConfigPage(ICQSession* session, TelvoWindow notebook) {
    try {
        forEachPlugin(session, [&](PluginEntry& entry) {
            if (entry.module != nullptr && entry.addConfigPage != nullptr)
                entry.addConfigPage(session, notebook);
            return false;
        });
    } catch (...) {
    }
}

void ICQPAddUserPage(ICQSession* session, ICQUser* user, TelvoWindow notebook) {
    try {
        forEachPlugin(session, [&](PluginEntry& entry) {
            if (entry.module != nullptr && entry.addUserPage != nullptr)
                entry.addUserPage(session, user, notebook);
            return false;
        });
    } catch (...) {
    }
}

void ICQPMessageReceived(ICQSession* session, uint32_t uin, ICQMessage* message) {
    try {
        telvo::plugins::messageReceived(session, uin, message);
    } catch (...) {
    }
}

void ICQPSetButtonFactory(ICQPButtonFactory factory) {
    telvo::plugins::g_buttonFactory.store(factory);
}

// Returns the next free id. With firstId 100 and captions on the first and third plug-in only,
// they get 100 and 101, and 102 comes back. Each entry holds one button id, so a call with another
// firstId replaces those of the call before.
int ICQPAddMsgButtons(ICQSession* session, TelvoWindow parent, int firstId) {
    int id = firstId;
    try {
        ICQPButtonFactory factory = telvo::plugins::g_buttonFactory.load();
        forEachPlugin(session, [&](PluginEntry& entry) {
            if (entry.module == nullptr || entry.caption[0] == 0)
                return false;
            if (factory != nullptr)
                factory(parent, id, entry.caption);
            // Stored one higher because 0 means no button. The field has 16 bits, so ids above
            // 65534 would not match in ICQExecPluginOption.
            entry.buttonId = static_cast<uint16_t>(id + 1);
            ++id;
            return false;
        });
    } catch (...) {
    }
    return id;
}

// For the two button commands key is a button id, otherwise a plug-in number. Returns 0 when
// nothing matches or the plug-in throws, else what its menu function returns.
intptr_t ICQExecPluginOption(ICQSession* session, ICQUser* user, int command, int key,
                             TelvoWindow window) {
    try {
        bool button = command == ICQP_COMMAND_BUTTON || command == ICQP_COMMAND_MSGWINDOW;
        PluginEntry* found = forEachPlugin(session, [&](PluginEntry& entry) {
            return button ? entry.buttonId != 0 && entry.buttonId == key + 1 : entry.number == key;
        });
        if (found == nullptr)
            return 0;
        // Without a menu function the entry's address is returned, which tells a match from the 0
        // of no match. Failed and unloaded entries keep their number, so they can end up here.
        if (found->menu == nullptr)
            return reinterpret_cast<intptr_t>(found);
        // Both button commands reach the plug-in as ICQP_COMMAND_BUTTON. The walk is over by now,
        // so the menu function does not run inside it.
        return found->menu(session, user, button ? ICQP_COMMAND_BUTTON : command, window);
    } catch (...) {
        return 0;
    }
}

int ICQQueryHistoryPlugin(ICQSession* session) {
    if (session == nullptr)
        return 0;
    return (session->flags.load() & SF_PLUGIN_LOADED) != 0 ? 1 : 0;
}

}  // extern "C"
