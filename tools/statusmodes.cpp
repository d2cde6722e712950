// The ordered table of status modes and the enabled-modes flag words.
#include <cstdio>

#include "platform/controls.h"
#include "telvo/kit.h"
#include "telvo/session.h"
#include "tools/coreentries.h"
#include "tools/kitinternal.h"

using namespace telvo::kit;

namespace {

// A mode's position here is also its bit number in the flag words and its offset from
// kModeNameBase. Reordering the entries would change the meaning of flags already saved. The loops
// below stop at -1, so it must stay last.
constexpr int32_t kModes[ICQ_MODE_COUNT + 1] = {0x0000, 0x0100, 0x0013, 0x0011, 0x0005, 0x0001,
                                                0x0020, 0x0004, 0x0010, 0x0002, -1};
constexpr int kModeNameBase = 7600;
constexpr int kCoreConnectingText = 3003;
constexpr int kCoreModeTextBase = 1000;
constexpr int kPageNameSize = 20;  // at most 19 bytes
constexpr char kInterfaceApplication[] = "Interface";

std::string modeKey(int32_t mode) {
    char key[16];
    // Mode 0x13 gives "mode:0013". Four digits are a minimum: -1 gives "mode:ffffffff", 13
    // characters, which still fits.
    std::snprintf(key, sizeof key, "mode:%04x", static_cast<unsigned>(mode));
    return key;
}

// A mode that is not in the table, -1 included, gives the position of the terminator. That is 10,
// and 7600 + 10 is the id of "Offline".
int modePosition(int32_t mode) {
    int position = 0;
    while (kModes[position] != -1 && kModes[position] != mode) ++position;
    return position;
}

int32_t currentMode(const ICQSession* session) {
    // A null session reads as -1, the same value the callers treat as having no mode. The relaxed
    // load gives the mode alone and orders no other field.
    return session ? session->mode.load(std::memory_order_relaxed) : -1;
}

}  // namespace

extern "C" {

const int32_t* ICQQueryModes(void) {
    return kModes;
}

int ICQQueryModeName(ICQSession* session, int size, char* buffer) {
    return guarded<int>(ICQ_ICON_CONNECTING, [&] {
        if (buffer && size > 0)
            buffer[0] = 0;
        // Connecting takes precedence over whatever mode the session holds, and a custom name is
        // not looked up.
        if (session && (session->flags.load(std::memory_order_relaxed) & SF_CONNECTING)) {
            loadCoreString(kCoreConnectingText, size, buffer);
            return ICQ_ICON_CONNECTING;
        }
        int icon = ICQ_ICON_CONNECTING;
        int32_t mode = currentMode(session);
        if (mode != -1) {
            ModeBitmapEntry bitmap = coreModeBitmap();
            // Bits outside the status mask are dropped for both the icon and the name key. Without
            // a bitmap function the connecting icon stays.
            icon = bitmap ? bitmap(mode & ICQ_STATUS_MASK) : icon;
            if (buffer && size > 0) {
                readText(sessionProfile(session), kInterfaceApplication,
                         modeKey(mode & ICQ_STATUS_MASK), buffer, size);
            }
        }
        // Still empty when there is no mode, no stored name or a stored empty one; the core's text
        // for the icon fills in.
        if (buffer && size > 0 && buffer[0] == 0) {
            loadCoreString(kCoreModeTextBase + icon, size, buffer);
        }
        return icon;
    });
}

int ICQQueryModeFlag(ICQSession* session, int32_t flags) {
    return guarded<int>(0, [&] {
        int32_t mode = currentMode(session);
        // Offline is no entry of the table, so it has a flag bit of its own.
        if (mode == -1)
            return (flags & ICQ_MODE_OFFLINE_BIT) ? 1 : 0;
        int32_t masked = mode & ICQ_STATUS_MASK;
        // The bit moves along with the position: mode 0x0013 is at position 2, so bit value 4 is
        // tested. A mode missing from the table answers 0.
        uint32_t bit = 1;
        for (int position = 0; kModes[position] != -1; ++position, bit <<= 1) {
            if (kModes[position] == masked)
                return (static_cast<uint32_t>(flags) & bit) ? 1 : 0;
        }
        return 0;
    });
}

char* ICQQueryModeText(ICQSession* session, int32_t mode, int size, char* buffer) {
    return guarded<char*>(buffer, [&] {
        if (!buffer || size <= 0)
            return buffer;
        int limit = size < kPageNameSize ? size : kPageNameSize;
        buffer[0] = 0;
        readText(sessionProfile(session), kInterfaceApplication, modeKey(mode), buffer, limit);
        // the stored name keeps its limit; a translated built-in name may need the whole buffer
        if (buffer[0] == 0)
            ICQLoadKitString(kModeNameBase + modePosition(mode), size, buffer);
        return buffer;
    });
}

void ICQLoadModeFlags(TelvoWindow dialog, int firstId, int offlineId, const char* key,
                      int32_t defaultValue, ICQDialogData* data) {
    guardedVoid([&] {
        if (!data)
            return;
        namespace controls = telvo::platform;
        uint32_t flags = static_cast<uint32_t>(ICQLoadLong(data->session, key, defaultValue));
        for (int position = 0; position < ICQ_MODE_PAGE_COUNT; ++position) {
            // The dialog's shared buffer serves as scratch space here, so its earlier content is
            // lost.
            ICQQueryModeText(data->session, kModes[position], sizeof data->buffer, data->buffer);
            controls::setControlText(dialog, firstId + position, data->buffer);
            // The controls must have consecutive ids from firstId on, in table order.
            controls::setControlChecked(dialog, firstId + position, flags & (1u << position));
        }
        if (offlineId) {
            controls::setControlChecked(dialog, offlineId, flags & ICQ_MODE_OFFLINE_BIT);
        }
    });
}

int32_t ICQSaveModeFlags(TelvoWindow dialog, int firstId, int offlineId, const char* key,
                         ICQDialogData* data) {
    return guarded<int32_t>(0, [&] {
        namespace controls = telvo::platform;
        // The word is built from zero, so a bit without a control on the page is cleared by
        // saving.
        uint32_t flags = 0;
        for (int position = 0; position < ICQ_MODE_PAGE_COUNT; ++position) {
            if (controls::controlChecked(dialog, firstId + position))
                flags |= 1u << position;
        }
        if (offlineId && controls::controlChecked(dialog, offlineId)) {
            flags |= ICQ_MODE_OFFLINE_BIT;
        }
        int32_t word = static_cast<int32_t>(flags);
        // Without dialog data the word is still returned, just not stored.
        if (data)
            ICQSaveLong(data->session, key, word);
        return word;
    });
}

}  // extern "C"
