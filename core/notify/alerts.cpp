/*
 * Posts warnings, errors, fatal errors and network errors to a window, with place and string
 * number packed into the first parameter and a tag or socket error in the second.
 */
#include "telvo/alerts.h"

#include "platform/windowregistry.h"
#include "telvo/wm.h"

namespace {

// Location fills the upper 16 bits and the string number the lower: location 2 and string 5 give
// 0x00020005. The mask keeps a negative string number from overwriting the location.
TelvoParam alertCode(int stringId, int location) {
    return static_cast<TelvoParam>((static_cast<uint32_t>(location) << 16) |
                                   (static_cast<uint32_t>(stringId) & 0xFFFF));
}

void postAlert(TelvoWindow window, uint32_t message, int stringId, int location,
               TelvoParam second) {
    telvo::platform::postMessage(window, message, alertCode(stringId, location), second);
}

}  // namespace

extern "C" {

// The tag travels as a bare pointer, so its text must stay valid until the window has handled the
// message.
void ICQPostWarning(TelvoWindow window, int stringId, int location, const char* tag) {
    postAlert(window, UM_WARNING, stringId, location, reinterpret_cast<TelvoParam>(tag));
}

void ICQPostError(TelvoWindow window, int stringId, int location, const char* tag) {
    postAlert(window, UM_ERROR, stringId, location, reinterpret_cast<TelvoParam>(tag));
}

void ICQPostFatal(TelvoWindow window, int stringId, int location, const char* tag) {
    postAlert(window, UM_FATAL, stringId, location, reinterpret_cast<TelvoParam>(tag));
}

void ICQPostNetError(TelvoWindow window, int stringId, int location, int socketError) {
    postAlert(window, UM_NETERROR, stringId, location, socketError);
}

}  // extern "C"
