// Stand-ins for the core's entry points that the tools library looks up in
// the running process.
#include "tools/fakecore.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// The core's string table and status pictures, as the running program has
// them; the tools library finds them in the process.
extern "C" int ICQLoadMsg(void*, int id, int size, char* buffer) {
    const char* text = id == 3003   ? "Connecting"
                       : id == 1005 ? "Online"
                       : id == 1006 ? "Away"
                       : id == 1007 ? "Offline"
                       : id == 1042 ? "DND"
                                    : "";
    std::snprintf(buffer, static_cast<size_t>(size), "%s", text);
    return static_cast<int>(std::strlen(buffer));
}

extern "C" int ICQQueryModeBitmap(int32_t mode) {
    switch (mode == -1 ? -1 : mode & 0x1FF) {
        case -1:
            return 10;
        case 0:
            return 5;
        case 1:
            return 6;
        case 0x13:
            return 42;
        default:
            return 39;
    }
}

std::vector<std::pair<ICQSession*, int32_t>> g_setModeCalls;
std::vector<std::string> g_sysLogLines;

extern "C" int ICQSetMode(ICQSession* session, int32_t mode) {
    g_setModeCalls.emplace_back(session, mode);
    return 0;
}

extern "C" void ICQWriteSysLog(ICQSession*, const char* format, ...) {
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    g_sysLogLines.emplace_back(line);
}
