// The program itself: one process per UIN, driven by telvo-ctl.
#include <chrono>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "core/session/sessionthreads.h"
#include "loaderfixture.h"

// Handed to the children started by spawn, which so inherit the private XDG folders set by
// LoaderTest.
extern char** environ;

namespace telvo::test {
namespace {

// Used as the profile section and as the first argument of telvo-ctl, so both mean the same
// account.
constexpr uint32_t kUin = 31337;
// A first Qt start under a sanitizer can spend long building its font cache.
constexpr int kLimitMs = 60000;

// The programs are looked for in TELVO_TEST_BIN, or in the current folder when it is not set.
std::string binary(const char* name) {
    const char* folder = std::getenv("TELVO_TEST_BIN");
    return std::string(folder != nullptr ? folder : ".") + "/" + name;
}

// Starts a program with its output thrown away, on request in another folder and with its standard
// error in a file. Gives the process id, or -1 if the start failed. The caller has to collect the
// process with waitExit.
pid_t spawn(const std::vector<std::string>& arguments, const std::string& folder = {},
            const std::string& errors = {}) {
    // These pointers lead into the strings of arguments, which stay alive until posix_spawn has
    // returned. The list must end in a null pointer.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The actions run in the order they were added, so a relative errors path would be taken from
    // the new folder.
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (!errors.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT, 0600);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status, or -1000 when the process did not end within the limit.
int waitExit(pid_t pid, int limitMs = kLimitMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        // A normal exit gives 0 to 255. Death by a signal gives -100 less its number, such as -109
        // for SIGKILL (9), which can be mistaken neither for an exit status nor for -1000.
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -100 - WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1000;
}

int run(const std::vector<std::string>& arguments) {
    return waitExit(spawn(arguments));
}

// Sends the signal and returns the exit status; a process still running
// after the limit is killed and reaped, and the result is -1000.
int stopWith(pid_t pid, int number, int limitMs = 20000) {
    ::kill(pid, number);
    int status = waitExit(pid, limitMs);
    if (status == -1000) {
        ::kill(pid, SIGKILL);
        waitExit(pid);
    }
    return status;
}

// Prepares a profile with a UIN and a stored password, so the program can start without asking for
// them.
class Program : public LoaderTest {
  protected:
    void SetUp() override {
        LoaderTest::SetUp();
        const std::string uin = std::to_string(kUin);
        put("MAIN", "UIN", uin);
        put(uin, "REMEMBERPW", "1");
        put(uin, "Configure", "2");
        put(uin, "MMOS2", "0");
        put(uin, "LogFile", logPath());
        // The fixture's store is released before the profile is opened in another way and later
        // used by the program. From here on put and get have no store to work on.
        m_store.reset();
        std::string error;
        TelvoProfile profile = platform::openProfile(profilePath(), &error);
        ASSERT_NE(profile, 0u) << error;
        ASSERT_TRUE(session::storePassword(profile, kUin, "pw"));
        // Closed before any test starts the program, which opens the same file itself.
        platform::closeProfile(profile);
    }
    // A process still noted in m_first is killed and collected before its folder is removed.
    void TearDown() override {
        if (m_first > 0 && waitExit(m_first, 0) == -1000) {
            ::kill(m_first, SIGKILL);
            waitExit(m_first);
        }
        LoaderTest::TearDown();
    }

    std::string logPath() const { return (m_folder / "system.log").string(); }
    // Reads the file anew on each call, and gives an empty text while it does not exist yet.
    std::string log() const {
        std::ifstream in(logPath());
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // Finds the text anywhere in the log, so lines written before the call count too.
    bool waitForLog(const std::string& text) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
        while (std::chrono::steady_clock::now() < end) {
            if (log().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // The folder part of the -p path is where the program looks for Telvo.INI, so the unreadable
    // profile below needs nothing but another path.
    std::vector<std::string> telvo() const {
        return {binary("telvo"), "-p", (m_folder / "telvo").string()};
    }
    // Both are inserted at the front, the program last, which gives telvo-ctl, the UIN and then
    // the command.
    std::vector<std::string> ctl(std::vector<std::string> command) const {
        command.insert(command.begin(), std::to_string(kUin));
        command.insert(command.begin(), binary("telvo-ctl"));
        return command;
    }

    // The process TearDown has to end. A test sets it back to -1 once the process is collected, so
    // no signal goes to an id the system may have given to another.
    pid_t m_first = -1;
};

TEST_F(Program, OneProcessPerUinAndCloseEndsIt) {
    m_first = spawn(telvo());
    ASSERT_GT(m_first, 0);
    // the session answers once its channel is up
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
    // telvo-ctl fails while nobody answers for the UIN, so it is run again until it succeeds or
    // the time is up.
    while (run(ctl({"session"})) != 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The loop also ends when time runs out, so success is asserted on its own.
    ASSERT_EQ(run(ctl({"session"})), 0);

    EXPECT_EQ(run(telvo()), 0);  // the second start ends at once
#ifdef TELVO_TEMPORARY_MAIN_WINDOW
    // the temporary main window notes each 5357 it gets
    EXPECT_TRUE(waitForLog("Main window shown"));
#endif
    EXPECT_EQ(waitExit(m_first, 0), -1000);  // the first still runs

    EXPECT_EQ(run(ctl({"close"})), 0);
    int status = waitExit(m_first);
    EXPECT_EQ(status, 0);
    if (status != -1000)
        m_first = -1;  // else TearDown kills it
    // Read after the process has ended, when the log is complete: the stop must be noted, and
    // neither complaint about a stop that did not work.
    std::string text = log();
    EXPECT_NE(text.find("Stopped"), std::string::npos);
    EXPECT_EQ(text.find("Can't stop"), std::string::npos);
    EXPECT_EQ(text.find("still running"), std::string::npos);
    // nobody is left to answer
    EXPECT_EQ(run(ctl({"session"})), 2);
}

TEST_F(Program, DebugFilesInTheCurrentFolder) {
    // A folder of its own, so the debug files found there can only come from the program's current
    // folder and not from the profile's.
    std::filesystem::path here = m_folder / "cwd";
    std::filesystem::create_directories(here);
    std::vector<std::string> arguments = telvo();
    arguments.push_back("-d");
    m_first = spawn(arguments, here.string());
    ASSERT_GT(m_first, 0);
    // Waits until the session answers, by which time the debug files must exist.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
    while (run(ctl({"session"})) != 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(std::filesystem::exists(here / "Telvo.dbg"));
    EXPECT_TRUE(std::filesystem::exists(here / "Telvo.out"));
    EXPECT_EQ(run(ctl({"close"})), 0);
    int status = waitExit(m_first);
    EXPECT_EQ(status, 0);
    if (status != 0) {
        // the program's standard error went to the file: show what it said
        std::ifstream debug(here / "Telvo.dbg");
        std::stringstream said;
        said << debug.rdbuf();
        ADD_FAILURE() << "Telvo.dbg:\n" << said.str();
    }
    if (status != -1000)
        m_first = -1;  // else TearDown kills it
}

// Starts the program without the variables that lead Qt to a display or to a chosen platform
// plugin.
TEST_F(Program, NoWindowSystemEndsWithMinusOne) {
    std::vector<std::string> keep;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        // rfind from position 0 tests whether the entry begins with the name, so a variable that
        // merely contains it is kept.
        if (text.rfind("QT_QPA_PLATFORM=", 0) != 0 && text.rfind("DISPLAY=", 0) != 0 &&
            text.rfind("WAYLAND_DISPLAY=", 0) != 0)
            keep.push_back(text);
    }
    // Filled only after keep is complete, because a growing vector moves its strings and would
    // leave these pointers behind.
    std::vector<char*> env;
    for (std::string& text : keep) env.push_back(text.data());
    env.push_back(nullptr);
    std::vector<std::string> arguments = telvo();
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // Called directly, since spawn would pass on the unchanged environment.
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), env.data()), 0);
    // The system keeps only the low eight bits of an exit status, so -1 arrives as 255.
    EXPECT_EQ(waitExit(pid), 255);
    // nothing else happened: the folders were not written
    std::string error;
    auto store = platform::openProfileStore(profilePath(), &error);
    ASSERT_TRUE(store) << error;
    EXPECT_FALSE(store->read("MAIN", "DataPath"));
}

TEST_F(Program, UnreadableProfileIsReportedAndTheLoaderGoesOn) {
    std::filesystem::path odd = m_folder / "odd";
    std::filesystem::create_directories(odd);
    std::ofstream(odd / "Telvo.INI") << "this is not a profile";
    std::string errors = (m_folder / "errors.txt").string();
    pid_t pid = spawn({binary("telvo"), "-p", (odd / "telvo").string()}, {}, errors);
    ASSERT_GT(pid, 0);
    // without a profile the loader goes on to ask for UIN and password
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
    std::string text;
    while (text.find("can't open the profile") == std::string::npos &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(errors);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(text.find("can't open the profile"), std::string::npos) << text;
    EXPECT_EQ(waitExit(pid, 0), -1000);  // still running, not crashed
    // the logon dialog is open: the signal cancels it
    EXPECT_EQ(stopWith(pid, SIGTERM), 0);
    std::ifstream still(odd / "Telvo.INI");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(still), {}), "this is not a profile");
}

TEST_F(Program, StopSignalsEndTheLogonDialogAndTheRunningProgram) {
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        // no stored logon: the dialog asks for one; the profile exists once
        // the signals are watched
        std::filesystem::path fresh = m_folder / ("fresh" + std::to_string(number));
        std::filesystem::create_directories(fresh);
        pid_t dialog = spawn({binary("telvo"), "-p", (fresh / "telvo").string()});
        ASSERT_GT(dialog, 0);
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
        while (!std::filesystem::exists(fresh / "Telvo.INI") &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(stopWith(dialog, number), 0);

        m_first = spawn(telvo());
        ASSERT_GT(m_first, 0);
        end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
        while (run(ctl({"session"})) != 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(run(ctl({"session"})), 0);
        EXPECT_EQ(stopWith(m_first, number), 0);
        m_first = -1;
    }
    EXPECT_NE(log().find("Stopped"), std::string::npos);
}

// The exit status tells the two failures apart: 1 for a command line that is not understood, 2 for
// a proper command to a UIN where no session answers.
TEST_F(Program, CtlUsageAndUnknownUin) {
    EXPECT_EQ(run({binary("telvo-ctl")}), 1);
    EXPECT_EQ(run({binary("telvo-ctl"), "12", "dance"}), 1);
    EXPECT_EQ(run({binary("telvo-ctl"), "12", "status", "sleepy"}), 1);
    EXPECT_EQ(run({binary("telvo-ctl"), "4000000", "session"}), 2);
}

}  // namespace
}  // namespace telvo::test
