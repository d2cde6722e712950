// The one QApplication of a Qt test process (offscreen unless the environment
// names a platform), event pumping and the screenshot folder.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include "platform/translations.h"
#include "support/wait.h"

namespace telvo::test {

inline QApplication& application() {
    static int argc = 1;
    static char name[] = "telvo-qt-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (std::getenv("QT_QPA_PLATFORM") == nullptr)
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        auto* created = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        // TELVO_TEST_LANGUAGE=de shows the windows in German (for screenshots and layouts)
        if (const char* language = std::getenv("TELVO_TEST_LANGUAGE"))
            platform::installTranslations(QString::fromUtf8(language));
        return created;
    }();
    return *app;
}

// Runs the event loop until predicate holds (bounded).
inline bool pumpUntil(const std::function<bool()>& predicate,
                      std::chrono::milliseconds timeout = support::kLongWait) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (predicate())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return predicate();
}

inline void pump(int rounds = 5) {
    for (int i = 0; i < rounds; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// build/screenshots beside build/bin; build/screenshots/de for TELVO_TEST_LANGUAGE=de.
inline std::filesystem::path screenshotFolder() {
    const char* bin = std::getenv("TELVO_TEST_BIN");
    const char* language = std::getenv("TELVO_TEST_LANGUAGE");
    std::filesystem::path folder = std::filesystem::path(bin != nullptr ? bin : ".") / ".." /
                                   "screenshots" / (language != nullptr ? language : "");
    std::filesystem::create_directories(folder);
    return std::filesystem::weakly_canonical(folder);
}

// A picture of the widget as name (PNG) in the screenshot folder.
inline void saveScreenshot(QWidget* widget, const std::string& name) {
    const std::filesystem::path file = screenshotFolder() / name;
    EXPECT_TRUE(widget->grab().save(QString::fromStdString(file.string()), "PNG")) << file;
}

}  // namespace telvo::test
