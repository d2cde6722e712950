// Message counter: counts the messages each contact sent during this session.
// Its message-window button and its menu entry answer with the count of the
// user shown (or of all users), so another program or a test can read it.
#include <cstdint>
#include <map>
#include <mutex>

#include "telvo/plugin.h"
#include "telvo/user.h"

namespace {

struct Counts {
    std::mutex lock;
    std::map<uint32_t, intptr_t> perUser;
    intptr_t total = 0;
    TelvoWindow mainWindow = 0;
};

Counts& counts() {
    static Counts state;
    return state;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int ICQPInterfaceVersion(void) {
    return TELVO_PLUGIN_INTERFACE;
}

__attribute__((visibility("default"))) int ICQPConfigure(ICQSession*, void*) {
    return 0;
}

__attribute__((visibility("default"))) void ICQPInitialize(ICQSession*, TelvoWindow mainWindow) {
    std::lock_guard<std::mutex> lock(counts().lock);
    counts().mainWindow = mainWindow;
}

__attribute__((visibility("default"))) void ICQPTerminate(ICQSession*) {
    std::lock_guard<std::mutex> lock(counts().lock);
    counts().perUser.clear();
    counts().total = 0;
    counts().mainWindow = 0;
}

__attribute__((visibility("default"))) void ICQPMessageReceived(ICQSession*, uint32_t uin,
                                                                ICQMessage*) {
    std::lock_guard<std::mutex> lock(counts().lock);
    ++counts().perUser[uin];
    ++counts().total;
}

// The button and the menu entry: the count of the user given, or the total.
__attribute__((visibility("default"))) intptr_t ICQPMenu(ICQSession*, ICQUser* user, int,
                                                         TelvoWindow) {
    std::lock_guard<std::mutex> lock(counts().lock);
    if (user == nullptr)
        return counts().total;
    auto found = counts().perUser.find(user->uin.load());
    return found != counts().perUser.end() ? found->second : 0;
}

__attribute__((visibility("default"))) const char* ICQPQueryString(int id) {
    switch (id) {
        case ICQP_STRING_MENU1:
            return "Message counter";
        case ICQP_STRING_CAPTION:
            return "Count";
        case ICQP_STRING_ICON:
            return "counter.svg";
        default:
            return nullptr;
    }
}

}  // extern "C"
