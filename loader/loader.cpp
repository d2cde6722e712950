#include "loader/loader.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>

#include "loader/commandline.h"
#include "loader/desktopobjects.h"
#include "loader/interface.h"
#include "loader/logondecision.h"
#include "loader/logondialog.h"
#include "loader/profilelocation.h"
#include "loader/stopsignals.h"
#include "platform/profile/profilestore.h"
#include "platform/translations.h"
#include "platform/windowregistry.h"
#include "telvo/core.h"
#include "telvo/protocol.h"
#ifdef TELVO_HAVE_QTDBUS
#include "platform/resumewatch.h"
#endif
#include "telvo/wm.h"

namespace telvo::loader {

namespace {

void writeFolder(platform::ProfileStore* store, const char* key, const std::string& folder) {
    store->write("MAIN", key, folder.data(), folder.size());
}

uint32_t uinNumber(const std::string& text) {
    // Parsing stops at the first non-digit, and text without leading digits gives 0.
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
}

// Qt ends the process when it finds no window system; the loader ends with -1.
bool windowSystemAvailable() {
    // One non-empty variable is enough; whether the display can be reached is not tested.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != 0)
            return true;
    }
    return false;
}

}  // namespace

int runLoader(int argc, char** argv) {
    if (!windowSystemAvailable()) {
        std::fprintf(stderr, "telvo: no window system (DISPLAY, WAYLAND_DISPLAY)\n");
        return -1;
    }
    QApplication application(argc, argv);
    std::vector<std::string> arguments(argv, argv + argc);
    // a signal closes the main window like Shutdown; before there is one it
    // ends whatever loop runs
    TelvoWindow main = 0;
    watchStopSignals([&main] {
        if (main == 0 || !platform::postMessage(main, TELVO_WM_CLOSE, 0, 0))
            QCoreApplication::exit(0);
    });

    std::string executable = ownExecutable();
    ProgramFolders folders = locateFolders(arguments, executable);
    std::string error;
    TelvoProfile profile = platform::openProfile(folders.profile, &error);
    platform::ProfileStore* store = profile != 0 ? platform::profileStore(profile) : nullptr;
    if (store == nullptr) {
        std::fprintf(stderr, "telvo: can't open the profile %s: %s\n", folders.profile.c_str(),
                     error.c_str());
    } else {
        writeFolder(store, "DataPath", folders.data);
        writeFolder(store, "ProgramPath", folders.program);
    }

    // the language is fixed for the run before the first window opens
    std::optional<std::string> language =
        store != nullptr ? store->read(platform::kLanguageApplication, platform::kLanguageKey)
                         : std::nullopt;
    const QString chosen = platform::chooseLanguage(
        QString::fromStdString(language.value_or(platform::kSystemLanguage)), [](const char* name) {
            const char* value = std::getenv(name);
            return std::string(value != nullptr ? value : "");
        });
    if (!platform::installTranslations(chosen))
        std::fprintf(stderr, "telvo: no %s translation in %s; the interface stays English\n",
                     chosen.toUtf8().constData(),
                     platform::translationsFolder().toUtf8().constData());

    CommandLineEffects effects;
    effects.beep = [] { QApplication::beep(); };
    effects.debugFiles = [] { openDebugFiles(); };
    applyCommandLine(arguments, store, effects);

    LogonParameters logon;
    if (!storedLogon(store, &logon)) {
        if (runLogonDialog(&logon) != 1 || logon.uin.empty() || stopRequested()) {
            if (profile != 0)
                platform::closeProfile(profile);
            return 0;
        }
        recordDialogLogon(store, logon);
    }
    makeDesktopObjects(store, executable);
    wireLibraries();
    watchDesktopLock();

    ICQSession* session = ICQStart(
        uinNumber(logon.uin), logon.password.empty() ? nullptr : logon.password.c_str(), profile);
    if (session != nullptr) {
#ifdef TELVO_HAVE_QTDBUS
        // the goodbye goes before a suspend, so the server holds no dead
        // session across it; after the wake-up the logon is at once
        auto resume = platform::watchResume([session] { ICQRetryNow(session); }, {},
                                            [session] { ICQPrepareForSleep(session); });
#endif
        if (registerInterfaceClasses() == 0 && initializeChatWindows() == 0) {
            main = createMainWindow(session, profile);
            // a stop that came before the main window ends the program here
            if (main != 0 && !stopRequested()) {
                QApplication::exec();
                ICQDeRegister(session, main);
            }
        }
        closeSessionWindows(session);
#ifdef TELVO_HAVE_QTDBUS
        resume.reset();
#endif
        ICQStop(session);
        if (main != 0)
            destroyMainWindow(main);
    }
    if (profile != 0)
        platform::closeProfile(profile);
    return 0;
}

}  // namespace telvo::loader
