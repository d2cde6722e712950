// Window positions ("swp:" keys), fonts, automatic opening and MouseOver.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "core/windows/kitcalls.h"
#include "core/windows/windowjobs.h"
#include "platform/profile/profilestore.h"
#include "telvo/windows.h"

namespace telvo::windows {

namespace {

constexpr uint32_t kPosFlags = 0x0003;  // move and size

// Writes the lowest byte first whatever the machine's own order: 0x0003 becomes 03 00 00 00.
void putLong(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

uint32_t getLong(const std::string& in, size_t at) {
    uint32_t value = 0;
    // The cast through uint8_t matters where char is signed: a byte such as 0x80 would otherwise
    // extend its sign over the higher bytes. The caller must make sure that four bytes exist from
    // at onward.
    for (int i = 0; i < 4; ++i) value |= uint32_t(uint8_t(in[at + i])) << (8 * i);
    return value;
}

// Names that agree in their first ICQ_WINDOW_NAME_MAX characters share one key.
std::string keyOf(const char* name) {
    return "swp:" + std::string(name, strnlen(name, ICQ_WINDOW_NAME_MAX));
}

// The uin is written as a signed number, so 4294967295 becomes "-1". Storing and restoring both go
// through here; a change would cut users off from their stored records.
std::string application(ICQSession* session) {
    return std::to_string(int32_t(session->uin));
}

}  // namespace

// Nine longs, 36 bytes in all. Height stands before width and y before x, an order decodeWindowPos
// must mirror; it does not read the four closing zeros.
std::string encodeWindowPos(const WindowPos& pos) {
    std::string out;
    putLong(out, pos.flags);
    putLong(out, uint32_t(pos.cy));
    putLong(out, uint32_t(pos.cx));
    putLong(out, uint32_t(pos.y));
    putLong(out, uint32_t(pos.x));
    for (int i = 0; i < 4; ++i) putLong(out, 0);
    return out;
}

// On a wrong size pos stays untouched. The size check also keeps the reads of getLong inside the
// string.
bool decodeWindowPos(const std::string& bytes, WindowPos& pos) {
    if (bytes.size() != ICQ_WINDOW_POS_SIZE)
        return false;
    pos.flags = getLong(bytes, 0);
    pos.cy = int32_t(getLong(bytes, 4));
    pos.cx = int32_t(getLong(bytes, 8));
    pos.y = int32_t(getLong(bytes, 12));
    pos.x = int32_t(getLong(bytes, 16));
    return true;
}

}  // namespace telvo::windows

using namespace telvo::windows;

extern "C" {

int ICQStoreWindowPos(ICQSession* session, TelvoWindow window, const char* name) {
    try {
        WindowHost& host = windowHost();
        if (session == nullptr || window == 0 || name == nullptr || !host.geometry ||
            session->profile == 0)
            return 0;
        WindowPos pos;
        bool visible = false;
        // A hidden window writes nothing, so the record from its last visible state survives.
        if (!host.geometry(window, pos.x, pos.y, pos.cx, pos.cy, visible) || !visible)
            return 0;
        pos.flags = kPosFlags;
        std::string bytes = encodeWindowPos(pos);
        telvo::platform::ProfileStore* store = telvo::platform::profileStore(session->profile);
        return store != nullptr &&
                       store->write(application(session), keyOf(name), bytes.data(), bytes.size())
                   ? 1
                   : 0;
    } catch (...) {
        // Exceptions end here because the function has C linkage; callers see the plain failure
        // value.
        return 0;
    }
}

// A stored record wins and gives 1. Otherwise the window is centred and the result is 0, which
// therefore does not mean that nothing happened. Width and height count average characters and
// lines, not pixels.
int ICQRestoreWindowPos(ICQSession* session, TelvoWindow window, const char* name, int width,
                        int height) {
    try {
        WindowHost& host = windowHost();
        if (session == nullptr || window == 0)
            return 0;
        WindowPos pos;
        std::optional<std::string> bytes;
        telvo::platform::ProfileStore* store =
            session->profile != 0 ? telvo::platform::profileStore(session->profile) : nullptr;
        if (name != nullptr && name[0] != 0 && store != nullptr)
            bytes = store->read(application(session), keyOf(name));
        // Only a record of the exact size is trusted; anything else is ignored.
        if (bytes && decodeWindowPos(*bytes, pos)) {
            // The stored size is passed along, but the flag is true only when the caller gave a
            // positive width and height.
            if (host.moveTo)
                host.moveTo(window, pos.x, pos.y, pos.cx, pos.cy, width > 0 && height > 0);
            if (host.show)
                host.show(window);
            return 1;
        }
        // Used as they stand when the host cannot tell the desktop size.
        int desktopX = 1024, desktopY = 768;
        if (host.desktopSize)
            host.desktopSize(desktopX, desktopY);
        int x = 0, y = 0, cx = 0, cy = 0;
        bool visible = false;
        if (host.geometry)
            host.geometry(window, x, y, cx, cy, visible);
        const bool sized = width > 0 && height > 0;
        if (sized) {
            int average = 7, em = 16;
            if (host.fontMetrics)
                host.fontMetrics(window, average, em);
            // With the default metrics, 40 by 10 gives 280 by 160 pixels, which on a 1024 by 768
            // desktop is placed at 372, 304.
            cx = width * average;
            cy = height * em;
        }
        if (host.moveTo)
            host.moveTo(window, (desktopX - cx) / 2, (desktopY - cy) / 2, cx, cy, sized);
        // Unlike a restored window, a centred one is shown only when a size was given.
        if (host.show && sized)
            host.show(window);
        return 0;
    } catch (...) {
        return 0;
    }
}

int ICQAutoOpen(ICQSession* session) {
    try {
        if (session == nullptr)
            return 0;
        return ICQQueryModeFlag(session, session->autoOpenModes.load()) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int MouseOver(TelvoWindow window) {
    try {
        WindowHost& host = windowHost();
        if (!host.geometry || !host.pointer)
            return 0;
        int x = 0, y = 0, cx = 0, cy = 0, px = 0, py = 0;
        bool visible = false;
        if (!host.geometry(window, x, y, cx, cy, visible))
            return 0;
        host.pointer(px, py);
        // Both edges count as inside: with x 10 and cx 100, px from 10 to 110 matches.
        return (px >= x && px <= x + cx && py >= y && py <= y + cy) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// The profile entry, such as "font:0012" for id 12, comes before the built-in text of the same id.
// When both are empty the font stays as it is and the result is 0.
int ICQSetFont(TelvoWindow window, ICQSession* session, int fontId) {
    try {
        char key[16];
        std::snprintf(key, sizeof key, "font:%04d", fontId);
        char name[41] = {};
        if (session != nullptr)
            ICQLoadString(session, key, sizeof name, name, "");
        if (name[0] == 0)
            ICQLoadMsg(nullptr, fontId, sizeof name, name);
        if (name[0] == 0 || !windowHost().setFont)
            return 0;
        windowHost().setFont(window, name);
        return 1;
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
