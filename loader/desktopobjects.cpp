#include "loader/desktopobjects.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QCoreApplication>
#include <sys/stat.h>

#include "platform/profile/profilestore.h"
#include "tools/profilepath.h"

namespace telvo::loader {

namespace {

namespace fs = std::filesystem;

// Launchers are named in the interface language of the start that made them.
std::string launcherName(const char* english) {
    return QCoreApplication::translate("DesktopObjects", english).toStdString();
}

constexpr const char* kFolderEntry = "telvo.directory";
constexpr const char* kStartEntry = "telvo-start.desktop";
constexpr const char* kResetEntry = "telvo-reset.desktop";
constexpr const char* kVersion = "0.29";
constexpr const char* kShadows[] = {"Scripts", "Sounds",  "Plugins",    "Received",
                                    "Logs",    "Read.ME", "History.txt"};

std::string dataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored in favour of the HOME default; without HOME the entries
    // go below the current folder.
    if (xdg != nullptr && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : ".") + "/.local/share";
}

// Desktop Entry value escaping; control characters are dropped.
std::string escapeValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        // The cast keeps UTF-8 bytes from 0x80 up, which would compare as negative where char is
        // signed.
        if (static_cast<unsigned char>(c) < 0x20)
            continue;
        if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// An Exec argument quoted the way the Desktop Entry format reads it.
std::string quoteExec(const std::string& text) {
    // Two layers of escaping apply, first the Exec quoting, then the general value escaping. A "$"
    // becomes "\$" here and "\\$" in the file; one backslash ends up as four.
    std::string out = "\"";
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20)
            continue;
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        // A single "%" would start a field code in Exec, so it is doubled.
        if (c == '%')
            out += '%';
        out += c;
    }
    out += '"';
    return escapeValue(out);
}

void writeEntry(const std::string& path, const std::string& body) {
    std::error_code ignored;
    fs::create_directories(fs::path(path).parent_path(), ignored);
    // The temporary file lies in the same folder, so the rename replaces the entry in one step and
    // a reader never finds it half written. The inner block closes the stream first, which flushes
    // the text before the rename. A failed rename is not reported.
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "[Desktop Entry]\n" << body;
    }
    fs::rename(temporary, path, ignored);
}

void writeProgram(const std::string& file, const std::string& title, const std::string& executable,
                  const std::string& parameters, const std::string& folder) {
    // Only the executable is quoted; parameters go in unchanged and must already be valid Exec
    // text.
    std::string exec = quoteExec(executable);
    if (!parameters.empty())
        exec += " " + parameters;
    writeEntry(launcherFolder() + file, "Type=Application\nName=" + escapeValue(title) +
                                            "\nExec=" + exec + "\nPath=" + escapeValue(folder) +
                                            "\nCategories=Network;InstantMessaging;\n");
}

std::string readText(platform::ProfileStore* profile, const char* application, const char* key,
                     const std::string& fallback, size_t maxLength) {
    // The fallback stands for an absent key only. A stored empty value comes back empty, which for
    // Create counts as 0.
    auto value = profile->read(application, key);
    if (!value)
        return fallback;
    std::string text = value->substr(0, value->find('\0'));
    if (text.size() > maxLength)
        text.resize(maxLength);
    return text;
}

void writeText(platform::ProfileStore* profile, const std::string& application, const char* key,
               const std::string& text) {
    profile->write(application, key, text.data(), text.size());
}

std::string shadowEntry(const char* name) {
    std::string file = std::string("telvo-shadow-") + name + ".desktop";
    for (char& c : file)
        if (c == ' ')
            c = '_';
    return file;
}

// The system's launcher entry stands for an installed copy; entries an earlier
// run from a build folder wrote would show twice in the menu.
void removeUserEntries() {
    std::error_code ignored;
    fs::remove(launcherFolder() + kStartEntry, ignored);
    fs::remove(launcherFolder() + kResetEntry, ignored);
    for (const char* name : kShadows) fs::remove(launcherFolder() + shadowEntry(name), ignored);
    fs::remove(directoryFolder() + kFolderEntry, ignored);
}

// Keeps the trailing slash: "/opt/telvo/telvo" gives "/opt/telvo/", and a bare name gives an empty
// string.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool sameFolder(const std::string& a, const std::string& b) {
    std::error_code error;
    fs::path first = fs::weakly_canonical(fs::absolute(a.empty() ? "." : a), error);
    fs::path second = fs::weakly_canonical(fs::absolute(b.empty() ? "." : b), error);
    return !error && first == second;
}

}  // namespace

std::string launcherFolder() {
    return dataHome() + "/applications/";
}
std::string directoryFolder() {
    return dataHome() + "/desktop-directories/";
}

void makeDesktopObjects(platform::ProfileStore* profile, const std::string& executable) {
    if (profile == nullptr)
        return;
    if (!installedDataFolder(folderOf(executable)).empty()) {
        removeUserEntries();
        return;
    }
    std::string uin = readText(profile, "MAIN", "UIN", "", 39);
    std::string folder = readText(profile, "MAIN", "ProgramPath", "./", 255);
    // the entries start the program on its own folder's profile: a profile
    // elsewhere (-p, as the demo and the tests use) gets none, nor its UIN's
    if (!sameFolder(folder, folderOf(executable))) {
        if (!uin.empty())
            writeText(profile, uin, "OBJECT", "0");
        return;
    }

    bool folderExists = fs::exists(directoryFolder() + kFolderEntry);
    bool create = true;
    if (folderExists)
        create = std::atoi(readText(profile, "MAIN", "Create", "1", 20).c_str()) != 0;

    if (create) {
        if (!uin.empty())
            writeText(profile, uin, "OBJECT", "1");
        writeEntry(directoryFolder() + kFolderEntry, "Type=Directory\nName=Telvo\n");
        writeText(profile, "MAIN", "Version", kVersion);
    }
    if (create || !fs::exists(launcherFolder() + kResetEntry))
        writeProgram(kResetEntry,
                     launcherName(QT_TRANSLATE_NOOP("DesktopObjects", "Ask for UIN/password")),
                     executable, "-r", folder);
    if (fs::exists(launcherFolder() + kStartEntry) && !create)
        return;
    writeProgram(kStartEntry,
                 launcherName(QT_TRANSLATE_NOOP("DesktopObjects", "Telvo Main program")),
                 executable, "", folder);
    if (!create)
        return;
    for (const char* name : kShadows) {
        fs::path target = fs::path(folder) / name;
        if (!fs::exists(target))
            continue;
        writeEntry(launcherFolder() + shadowEntry(name),
                   "Type=Link\nName=" + escapeValue(name) + "\nURL=file://" +
                       escapeValue(fs::absolute(target).string()) + "\nNoDisplay=true\n");
    }
    writeText(profile, "MAIN", "Create", "0");
}

}  // namespace telvo::loader
