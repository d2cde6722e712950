/*
 * Judges from the environment and the file system alone whether a session bus is there, without
 * connecting to it.
 */
#include "platform/desktop/sessionbus.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

namespace telvo::platform {

namespace {
bool isSocket(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}
}  // namespace

bool sessionBusNamed() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr || address[0] == 0) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        return runtime != nullptr && isSocket(std::string(runtime) + "/bus");
    }
    constexpr char kPath[] = "unix:path=";
    if (std::strncmp(address, kPath, sizeof kPath - 1) != 0)
        return true;
    // Drops further keys: "unix:path=/tmp/b,guid=1" tests /tmp/b. Without a comma, find gives npos
    // and the whole rest is kept.
    std::string path(address + sizeof kPath - 1);
    return isSocket(path.substr(0, path.find(',')));
}

}  // namespace telvo::platform
