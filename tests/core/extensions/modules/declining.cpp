// Test plug-in: asks to be unloaded at once.
#include "telvo/plugin.h"

extern "C" __attribute__((visibility("default"))) int ICQPConfigure(ICQSession*, void*) {
    return 1;
}
extern "C" __attribute__((visibility("default"))) void ICQPInitialize(ICQSession*, TelvoWindow) {
    __builtin_trap();  // never initialized
}
