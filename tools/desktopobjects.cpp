// URL objects on the desktop and the per-user launcher.
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "telvo/kit.h"
#include "telvo/session.h"
#include "tools/desktopentry.h"
#include "tools/kitinternal.h"

using namespace telvo::kit;

namespace {

constexpr int kSettingSize = 256;  // at most 255 characters
constexpr int kNickSize = 20;      // at most 19 characters
constexpr char kDesktopFolderSetting[] = "<WP_DESKTOP>";
// At 10 ms each, about one second in all.
constexpr int kFolderWaits = 101;

// Eight random letters give about 209 billion names, so objects for the same URL get files of
// their own. Whether a name is already taken is not checked.
std::string randomName() {
    std::random_device source;
    std::uniform_int_distribution<int> letter('A', 'Z');
    std::string name;
    for (int i = 0; i < 8; ++i) name += static_cast<char>(letter(source));
    return name;
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string runningProgram() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without the link the bare name is used, which leaves the lookup to the search path.
    return error ? std::string("telvo") : exe.string();
}

}  // namespace

extern "C" {

int ICQCreateURLObject(ICQSession* session, const char* url, char* description) {
    return guarded<int>(0, [&] {
        if (!url || !url[0])
            return 0;
        if (description) {
            // Changes the caller's own buffer, so description must be writable; the title below is
            // taken from the changed text.
            for (char* c = description; *c; ++c) {
                if (*c == ';')
                    *c = ',';
            }
        }
        char folder[kSettingSize];
        ICQLoadString(session, "url:FOLDER", sizeof folder, folder, kDesktopFolderSetting);
        std::string target = folder;
        // An empty setting and the marker both mean the user's desktop folder, which already ends
        // in a slash. Any other folder gets one here, because the file name is appended directly.
        if (target.empty() || target == kDesktopFolderSetting) {
            target = desktopFolder();
        } else if (target.back() != '/') {
            target += '/';
        }
        // A missing folder is not created; the call fails instead.
        if (!isFolder(target))
            return 0;
        std::string title = description && description[0] ? description : url;
        std::string body = "Type=Link\nName=" + desktopValue(title) + "\nURL=" + desktopValue(url) +
                           "\nIcon=text-html\n";
        return writeDesktopFile(target + randomName() + ".desktop", body) ? 1 : 0;
    });
}

int ICQCreateObject(ICQSession* session) {
    return guarded<int>(0, [&] {
        if (!session)
            return 0;
        std::string folder = launcherFolder();
        // the loader makes the folder at start; give it a moment
        for (int wait = 0; wait < kFolderWaits && !isFolder(folder); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!isFolder(folder))
            return 0;

        const int32_t uin = static_cast<int32_t>(session->uin);
        char nick[kNickSize];
        ICQLoadString(session, "NICK", sizeof nick, nick, "");
        // With the nick Ana and the number 12345 the title is "Ana (ICQ#12345)", without a nick
        // just "12345".
        std::string title =
            nick[0] ? std::string(nick) + " (ICQ#" + decimal(uin) + ")" : decimal(uin);
        std::string program = runningProgram();
        // Keeps the folder with its slash. For a bare program name rfind finds nothing, npos + 1
        // wraps to 0 and the folder is empty.
        std::string start = program.substr(0, program.rfind('/') + 1);
        std::string body = "Type=Application\nName=" + desktopValue(title) +
                           "\nExec=" + desktopExecArgument(program) + " -u " + decimal(uin) +
                           "\nPath=" + desktopValue(start) + "\nIcon=telvo\nTerminal=false\n" +
                           "Categories=Network;InstantMessaging;\n";
        // The name depends on the number alone, so a repeated call replaces that user's launcher
        // instead of adding one.
        if (!writeDesktopFile(folder + "telvo-" + decimal(uin) + ".desktop", body))
            return 0;
        // Reached only after the file is in place; after a failure the setting keeps its value.
        ICQSaveLong(session, "OBJECT", 0);
        return 1;
    });
}

uint32_t ICQQueryLocalCodepage(ICQSession* session) {
    // The relaxed load gives this one value and does not order any other session field for the
    // caller.
    return session ? session->localCodepage.load(std::memory_order_relaxed) : 1208;
}

}  // extern "C"
