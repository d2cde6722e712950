/*
 * Checks how script templates become shell commands, and how those commands are run. The first
 * tests call substitute() and buildCommandLine() directly with a fixed context. The others go
 * through a session, either calling ICQExecuteScript() with a template or letting runEventScript()
 * fetch one from the profile. Depending on the test, the command reaches a real shell that is
 * waited for, a runner that only records it, or the platform's own runner.
 */
#include "telvo/scripts.h"

#include "support/wait.h"

namespace fs = std::filesystem;

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "extfixture.h"
#include "shellrunner.h"

using telvo::scripts::buildCommandLine;
using telvo::scripts::ScriptContext;
using telvo::scripts::substitute;

namespace {

// Each field has its own value, so a code that picks the wrong field shows up in the output.
// Without a user, the user fields keep their defaults.
ScriptContext context(bool withUser) {
    ScriptContext c;
    c.ownEmail = "me@example.org";
    c.ownFirstName = "Mia";
    c.ownLastName = "Ode";
    c.ownNick = "mia";
    c.ownUin = 4711;
    // The lowest byte is the first part of the address: 7F 00 00 01 reads as 127.0.0.1.
    c.ownAddress = 0x0100007F;  // 127.0.0.1 in network order
    c.ownStatus = 0;
    c.event = 25;
    c.extra = "file.txt";
    c.programPath = "/opt/telvo/";
    if (withUser) {
        c.hasUser = true;
        c.userUin = 12345;
        c.userNick = "bob";
        c.userFirstName = "Bob";
        c.userLastName = "Ray";
        c.userEmail = "bob@example.org";
        c.userAddress = 0x0201A8C0;  // 192.168.1.2
        c.userStatus = 1;
        c.userDirect = true;
    }
    return c;
}

}  // namespace

TEST(ScriptSubstitution, EveryCode) {
    struct Case {
        const char* script;
        bool user;
        const char* expected;
    } cases[] = {
        {"%A %F %L %N %U %I %M", false, "me@example.org Mia Ode mia 4711 127.0.0.1 0"},
        {"%E%T%e%t %P", false, "25252525 file.txt"},
        {"%u %n %f %l %a %i %m %d", true, "12345 bob Bob Ray bob@example.org 192.168.1.2 1 1"},
        {"[%u%n%f%l%a%i%m] %d", false, "[] 0"},
        {"a%qb", false, "ab"},
        {"100% sure%", false, "100% sure%"},
    };
    // All four event codes give the event number, 25. Without a user the user codes vanish, except
    // %d, which gives 0. The unknown %q is dropped with its letter, while a percent sign before a
    // space or at the end stays.
    for (const Case& c : cases)
        EXPECT_EQ(substitute(c.script, context(c.user), 511), c.expected) << c.script;
}

TEST(ScriptSubstitution, InsertedValuesCannotReachTheShell) {
    ScriptContext c = context(true);
    // Holds characters with a meaning to the shell, including both kinds of quotes, a backslash
    // and a line break.
    c.userNick = "a&b;$(touch x)`id`|'q'\"\\\n";
    std::string out = substitute("%n", c, 511);
    EXPECT_EQ(out.find_first_of("&;$()`|'\"\\\n"), std::string::npos) << out;
    // The ampersand has become a space, so the words on either side stay apart.
    EXPECT_EQ(out.substr(0, 3), "a b");
    // With room for 4 characters, x and the first three of the cleaned nick fill it, and the y is
    // lost.
    EXPECT_EQ(substitute("x%ny", c, 4), "xa b");  // stops when the room is used up
}

TEST(ScriptCommandLine, Forms) {
    struct Case {
        const char* script;
        const char* expected;
    } cases[] = {
        {"/tools/run.sh %n", "cd '/tools' && '/tools/run.sh' bob"},
        {"C:\\tools\\run.cmd %n", "cd '/tools' && '/tools/run.cmd' bob"},
        {"  notify %u", "cd '/opt/telvo/Scripts' && '/opt/telvo/Scripts/notify' 12345"},
        {"start echo %n", "echo bob"},
        {"DETACH  echo hi", "echo hi"},
        {"startle %n", "cd '/opt/telvo/Scripts' && '/opt/telvo/Scripts/startle' bob"},
        {"/run.sh", "cd '/' && '/run.sh'"},
        {"/it's/x", "cd '/it'\\''s' && '/it'\\''s/x'"},
        {"", ""},
        {"   ", ""},
        {"C:", ""},
    };
    // A path is split into a quoted cd and a quoted program. A drive letter is dropped,
    // backslashes turn into slashes, and a bare name is looked up in Scripts below the program
    // path. After start or detach, in any case, the rest goes through without cd or quotes, but
    // "startle" is an ordinary name. A quote within a path closes the quoting, is escaped, and
    // reopens it.
    for (const Case& c : cases)
        EXPECT_EQ(buildCommandLine(c.script, context(true)), c.expected) << c.script;
}

TEST(ScriptCommandLine, LongTemplateIsCutAtTheCommandLine) {
    std::string script = "/tools/run.sh ";
    // 2560 repeats that each grow to "bob " would give 10240 characters, more than the command
    // line holds.
    for (int i = 0; i < 10240 / 4; ++i) script += "%n ";
    std::string command = buildCommandLine(script, context(true));
    EXPECT_EQ(command.size(), static_cast<size_t>(ICQ_SCRIPT_MAX_COMMAND - 1));
    EXPECT_EQ(command.rfind("cd '/tools' && '/tools/run.sh' bob bob", 0), 0u);

    // The folder appears twice in the command, once for cd and once for the program, so 600
    // characters become over 1200. A cut there would leave a quote open, so the result is empty
    // instead.
    std::string longFolder = "/" + std::string(600, 'd') + "/x %n";
    EXPECT_EQ(buildCommandLine(longFolder, context(true)), "");  // never a cut quote
}

using telvo::exttest::SessionTest;

class ScriptRunTest : public SessionTest {};

TEST_F(ScriptRunTest, NickWithShellCharactersRunsOnceAsPlainText) {
    telvo::exttest::ShellRunner shell;
    telvo::exttest::RunnerScope scope(&shell);
    std::filesystem::path script = m_folder / "args.sh";
    {
        std::ofstream out(script);
        // The script prints the number of its arguments and then the arguments, and adds a line to
        // runs.txt for each run. That file lands beside the script because the command changes to
        // its folder first.
        out << "#!/bin/sh\necho run >> runs.txt\necho \"$#:$*\"\n";
    }
    ::chmod(script.c_str(), 0700);
    ICQUser* user = addUser(12345, "a&b;$(touch x)", UF_SCRIPTS);
    ASSERT_NE(user, nullptr);

    char output[128] = {};
    std::string templ = script.string() + " %n";
    ASSERT_EQ(ICQExecuteScript(0, m_session, user, 1, templ.c_str(), sizeof output, output), 1);
    // The special characters of the nick became spaces, and the shell split the rest into four
    // plain arguments: a, b, touch and x.
    EXPECT_STREQ(output, "4:a b touch x\n");
    EXPECT_EQ(telvo::exttest::fileText(m_folder / "runs.txt"), "run\n");
    // If the nick had been run as a command, the file x would exist in the script's folder or in
    // the test's working directory.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "x"));
    EXPECT_FALSE(std::filesystem::exists("x"));

    // the output buffer is never overrun
    char small[4] = {'z', 'z', 'z', 'z'};
    ASSERT_EQ(ICQExecuteScript(0, m_session, user, 1, templ.c_str(), 3, small), 1);
    // A size of 3 leaves room for two characters and the terminator; the fourth byte keeps its z.
    EXPECT_STREQ(small, "4:");
    EXPECT_EQ(small[3], 'z');
}

TEST_F(ScriptRunTest, EventScriptFromTheProfile) {
    telvo::exttest::RecordingRunner runner;
    telvo::exttest::RunnerScope scope(&runner);
    ICQUser* user = addUser(12345, "bob", UF_SCRIPTS);
    // The key is built from the kind letter and the event number in four digits, so 'u' with event
    // 1 reads "Rexx:u0001".
    setKey("Rexx:u0001", "/tools/note.sh %u %n %E");

    EXPECT_TRUE(telvo::scripts::runEventScript(m_session, 'u', 1, user));
    EXPECT_FALSE(telvo::scripts::runEventScript(m_session, 'u', 4, user));  // no key
    // The event without a key started nothing, so only the first command is recorded.
    ASSERT_EQ(runner.commands().size(), 1u);
    EXPECT_EQ(runner.commands()[0], "cd '/tools' && '/tools/note.sh' 12345 bob 1");
    EXPECT_EQ(systemLog(), "");

    // A template of blanks yields an empty command, and the call answers 0 without starting
    // anything.
    EXPECT_EQ(ICQExecuteScript(0, m_session, nullptr, 0, "  ", 0, nullptr), 0);

    // a 10 KB template from the profile is cut at the command line
    setKey("Rexx:S0005", "/tools/long.sh " + std::string(10240, 'y'));
    EXPECT_TRUE(telvo::scripts::runEventScript(m_session, 'S', 5, nullptr));
    ASSERT_EQ(runner.commands().size(), 2u);
    EXPECT_EQ(runner.commands()[1].size(), static_cast<size_t>(ICQ_SCRIPT_MAX_COMMAND - 1));
}

TEST_F(ScriptRunTest, FailedStartIsLogged) {
    telvo::exttest::RecordingRunner runner;
    // The runner's error number shows up in the log in four digits, as SYS0002, next to the
    // command and the reason the runner gave.
    runner.m_fail = 2;
    telvo::exttest::RunnerScope scope(&runner);
    EXPECT_EQ(ICQExecuteScript(0, m_session, nullptr, 0, "/nowhere/x", 0, nullptr), 0);
    std::string log = systemLog();
    EXPECT_NE(log.find(": cd '/nowhere' && '/nowhere/x'\n"), std::string::npos) << log;
    EXPECT_NE(log.find(": no such program\n"), std::string::npos) << log;
    EXPECT_NE(log.find(": Error SYS0002 starting session\n"), std::string::npos) << log;
}

// Through the platform's own spawn, as the program runs them.
TEST_F(ScriptRunTest, PlatformRunsDetachedAndCaptured) {
    ICQUser* user = addUser(12345, "a&b;$(touch x)", UF_SCRIPTS);
    char output[64] = {};
    // No RunnerScope is set here, so the platform's runner is used. With an output buffer the call
    // captures what the command prints.
    ASSERT_EQ(ICQExecuteScript(0, m_session, user, 7, "START echo %n %E", sizeof output, output),
              1);
    EXPECT_STREQ(output, "a b touch x 7\n");  // plain words for echo

    fs::path made = m_folder / "made";
    std::string templ = "START touch " + made.string();
    ASSERT_EQ(ICQExecuteScript(0, m_session, nullptr, 1, templ.c_str(), 0, nullptr), 1);
    // Without a buffer the command runs detached and the call may return before the file exists,
    // hence the wait.
    EXPECT_TRUE(telvo::support::waitUntil([&] { return fs::exists(made); }));
    EXPECT_FALSE(fs::exists(m_folder / "x"));
}
