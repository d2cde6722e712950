// The plug-in table of a session: one entry per module found, in the
// session's plug-in list, in discovery order.
#pragma once

#include <cstdint>
#include <string>

#include "telvo/plugin.h"
#include "telvo/session.h"

namespace telvo::plugins {

struct PluginEntry {
    void* module;  // null when loading failed, the plug-in declined, or after unloading
    uint32_t reserved;
    uint16_t number;    // 1-based discovery position, failed modules counted
    uint16_t buttonId;  // message-window button id + 1; 0 no button
    ICQPAddConfigPageEntry addConfigPage;
    ICQPAddUserPageEntry addUserPage;
    ICQPOpenEntry open;
    ICQPMessageReceivedEntry messageReceived;
    ICQPSystemEventEntry systemEvent;
    ICQPUserEventEntry userEvent;
    ICQPMenuEntry menu;
    ICQPMessageChangedEntry messageChanged;
    ICQPInitializeEntry initialize;
    ICQPTerminateEntry terminate;
    ICQPQueryStringEntry queryString;
    char caption[ICQP_CAPTION_SIZE];
    char folder[256];  // the module's folder, for its icon file
};

// Calls fn for every entry in list order; fn returns true to stop.
template <typename Fn>
PluginEntry* forEachPlugin(ICQSession* session, Fn fn);

}  // namespace telvo::plugins

#include "common/lockedlist.h"

namespace telvo::plugins {

template <typename Fn>
PluginEntry* forEachPlugin(ICQSession* session, Fn fn) {
    if (session == nullptr || session->plugins == nullptr)
        return nullptr;
    ListWalk walk(session->plugins);
    for (void* at = listFirst(session->plugins); at != nullptr;
         at = listNext(session->plugins, at)) {
        PluginEntry* entry = static_cast<PluginEntry*>(at);
        if (fn(*entry))
            return entry;
    }
    return nullptr;
}

}  // namespace telvo::plugins
