/*
 * Loads a small test library by module name and calls into it, then covers two neighbours, the
 * beep hook and the process-wide lock. The module folder and the beep hook are shared by the whole
 * process, so the tests that change them put them back.
 */
#include "platform/modules.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

#include "platform/beep.h"
#include "platform/processlock.h"

namespace telvo::platform {
namespace {

using Answer = int (*)(int);

TEST(Modules, NameMapsToLowerCaseLibraryFile) {
    EXPECT_EQ(moduleFileName("TELVOSND"), "libtelvosnd.so");
    EXPECT_EQ(moduleFileName("DCPlus"), "libdcplus.so");
    // Names with path parts, blanks or line breaks, and the empty name, yield no file name at all.
    for (const char* bad : {"", "../evil", "a/b", "x y", "..", "a\nb"})
        EXPECT_EQ(moduleFileName(bad), "") << bad;
}

TEST(Modules, LoadsByNameFromTheProgramsFolderAndResolvesSymbols) {
    std::string error;
    void* module = loadModule("TELVOTESTMODULE", &error);
    ASSERT_NE(module, nullptr) << error << " (folder " << moduleFolder() << ")";
    // The cast is unchecked: Answer has to match the library function's real signature.
    auto answer = reinterpret_cast<Answer>(moduleSymbol(module, "telvoTestAnswer", &error));
    ASSERT_NE(answer, nullptr) << error;
    EXPECT_EQ(answer(20), 41);
    EXPECT_EQ(moduleSymbol(module, "noSuchEntry", &error), nullptr);
    EXPECT_NE(error.find("noSuchEntry"), std::string::npos) << error;
    EXPECT_NE(modulePath(module).find("libtelvotestmodule.so"), std::string::npos);

    // the same file again by its absolute path is the same module
    void* again = loadModule(modulePath(module), &error);
    EXPECT_EQ(again, module);
    // Each successful load gets its own free, even though both returned the same handle.
    freeModule(again);
    freeModule(module);
    freeModule(nullptr);
}

TEST(Modules, MissingModuleOrBadNameGivesAReason) {
    std::string error;
    EXPECT_EQ(loadModule("TELVONOSUCHMODULE", &error), nullptr);
    EXPECT_NE(error.find("libtelvonosuchmodule.so"), std::string::npos) << error;
    // Cleared so that the text found below must come from the second failure.
    error.clear();
    EXPECT_EQ(loadModule("../etc", &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(Modules, FolderCanBePointedElsewhere) {
    std::string original = moduleFolder();
    EXPECT_EQ(original.back(), '/');
    setModuleFolder("/nonexistent-telvo");
    EXPECT_EQ(moduleFolder(), "/nonexistent-telvo/");
    // This module loads from the original folder, so a null result shows that the new folder is
    // the one searched.
    EXPECT_EQ(loadModule("TELVOTESTMODULE"), nullptr);
    setModuleFolder("");
    EXPECT_EQ(moduleFolder(), original);
}

int g_beeps = 0;
void countBeep(int frequency, int durationMs) {
    // A call with the right arguments adds 1 and any other adds 100, so a total of 1 means exactly
    // one correct call.
    g_beeps += frequency == 440 && durationMs == 5 ? 1 : 100;
}

TEST(Beep, GoesThroughTheHookWhenOneIsSet) {
    g_beeps = 0;
    setBeepHook(countBeep);
    beep(440, 5);
    setBeepHook(nullptr);
    EXPECT_EQ(g_beeps, 1);
    EXPECT_EQ(beepHook(), nullptr);
}

TEST(ProcessLock, IsOneLockThatItsHolderMayTakeAgain) {
    ProcessLock outer;
    ProcessLock inner;  // a nested critical section on the same thread
    // Starts as true, so the test passes only if the other thread really tried and was turned
    // away.
    bool otherGotIt = true;
    std::thread other([&] {
        // Tried from a second thread because the holder itself would get the lock again.
        otherGotIt = processMutex().try_lock();
        if (otherGotIt)
            processMutex().unlock();
    });
    other.join();
    EXPECT_FALSE(otherGotIt);
}

}  // namespace
}  // namespace telvo::platform
