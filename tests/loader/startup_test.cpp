#include <filesystem>
#include <fstream>

#include "loader/commandline.h"
#include "loader/desktopobjects.h"
#include "loader/logondecision.h"
#include "loader/profilelocation.h"
#include "loaderfixture.h"
#include "tools/passwordscramble.h"

namespace telvo::test {
namespace {

using loader::applyCommandLine;

// One command line and the profile it must leave. Each expected tuple is application, key and
// value, where "<absent>" stands for a key that is not there, as opposed to one that is there but
// empty.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;  // after the program name
    std::vector<std::tuple<std::string, std::string, std::string>> expected;
    int beeps;
};

class CommandLine : public LoaderTest {
  protected:
    // Puts the program name in front, since applyCommandLine gets the whole argument vector, and
    // returns how often the beep callback ran. The callback refers to the local counter, so
    // effects must not outlive this call.
    int run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "telvo");
        int beeps = 0;
        loader::CommandLineEffects effects;
        effects.beep = [&] { ++beeps; };
        applyCommandLine(arguments, m_store.get(), effects);
        return beeps;
    }
};

// Options act at once, on the UIN current at that moment. With "-u 1234 -r" MAIN/UIN is already
// 1234 when -r runs, so 1234 loses its password and 555 keeps it; with "-r -u 1234" it is the
// other way round.
TEST_F(CommandLine, OptionsApplyInOrder) {
    // An argument starting with a dash is not taken as a value: "-cNICK -x" stores an empty NICK
    // and then beeps for -x. Stray words without a dash are passed over silently, so "-z - plain
    // -q" gives three beeps, not four. A later -s empties the FORCEIP that -i has just set.
    const CommandLineCase cases[] = {
        {"u then r",
         {"-u", "1234", "-r"},
         {{"MAIN", "UIN", "1234"},
          {"1234", "REMEMBERPW", "0"},
          {"1234", "PASSWORD", "<absent>"},
          {"555", "PASSWORD", "stored"}},
         0},
        {"r then u",
         {"-r", "-u", "1234"},
         {{"MAIN", "UIN", "1234"},
          {"555", "REMEMBERPW", "0"},
          {"555", "PASSWORD", "<absent>"},
          {"1234", "PASSWORD", "stored"}},
         0},
        {"c with a dash value", {"-cNICK", "-x"}, {{"555", "NICK", ""}}, 1},
        {"c with a value", {"-cNICK", "Mona", "stray"}, {{"555", "NICK", "Mona"}}, 0},
        {"c without a key", {"-c", "value"}, {{"555", "value", "<absent>"}}, 0},
        {"s without a value", {"-s"}, {{"MAIN", "FORCEIP", ""}, {"555", "SERVER", ""}}, 0},
        {"s with a value",
         {"-i", "10.0.0.1", "-s", "srv.example"},
         {{"MAIN", "FORCEIP", ""}, {"555", "SERVER", "srv.example"}},
         0},
        {"i and o",
         {"-i", "10.0.0.1", "-o", "0"},
         {{"MAIN", "FORCEIP", "10.0.0.1"}, {"MAIN", "Create", "0"}},
         0},
        {"unknown letters beep", {"-z", "-", "plain", "-q"}, {{"MAIN", "UIN", "555"}}, 3},
        {"p is not applied", {"-p", "/somewhere/telvo"}, {{"MAIN", "UIN", "555"}}, 0},
    };
    // All cases run on one store, so the keys they touch are put back or deleted first; otherwise
    // a FORCEIP left by one case could decide the next.
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        put("MAIN", "UIN", "555");
        put("555", "PASSWORD", "stored");
        put("1234", "PASSWORD", "stored");
        put("555", "REMEMBERPW", "1");
        for (auto key : {"FORCEIP", "Create"}) m_store->deleteKey("MAIN", key);
        for (auto key : {"NICK", "SERVER"}) m_store->deleteKey("555", key);
        EXPECT_EQ(run(c.arguments), c.beeps);
        for (const auto& [application, key, value] : c.expected)
            EXPECT_EQ(get(application, key), value) << application << "/" << key;
    }
}

// A null profile is allowed: -u has nowhere to write and is skipped, while the unknown -y still
// beeps once.
TEST_F(CommandLine, WithoutProfileOnlyBeeps) {
    int beeps = 0;
    loader::CommandLineEffects effects;
    effects.beep = [&] { ++beeps; };
    applyCommandLine({"telvo", "-u", "1", "-y"}, nullptr, effects);
    EXPECT_EQ(beeps, 1);
}

using LogonDecision = LoaderTest;

// Walks one profile through the conditions for a logon without the dialog: REMEMBERPW set, and a
// PASSWORD of the full 256 bytes that does not decode to an empty one.
TEST_F(LogonDecision, StoredPasswordMustBeWhole) {
    put("MAIN", "UIN", "4321");
    put("4321", "REMEMBERPW", "1");
    loader::LogonParameters parameters;
    // A refusal still fills in the UIN, so that it is known even when the password has to be asked
    // for.
    EXPECT_FALSE(loader::storedLogon(m_store.get(), &parameters));  // no PASSWORD
    EXPECT_EQ(parameters.uin, "4321");
    // One byte short of the full length is refused.
    put("4321", "PASSWORD", std::string(255, 'x'));
    EXPECT_FALSE(loader::storedLogon(m_store.get(), &parameters));
    // a whole value that decodes to an empty password asks again
    std::string empty(256, '\0');
    // Scrambles in place with the UIN as key. The number must be the UIN of the section written
    // below, or the value would not decode to an empty password.
    scramblePassword(4321, reinterpret_cast<unsigned char*>(empty.data()), empty.size());
    put("4321", "PASSWORD", empty);
    EXPECT_FALSE(loader::storedLogon(m_store.get(), &parameters));
    put("4321", "PASSWORD", std::string(256, 'x'));
    EXPECT_TRUE(loader::storedLogon(m_store.get(), &parameters));
    // An accepted logon leaves the password field empty, so callers must go by the return value
    // and not by this field.
    EXPECT_TRUE(parameters.password.empty());
    // The complete password is still stored here; REMEMBERPW alone turns the logon down.
    put("4321", "REMEMBERPW", "0");
    EXPECT_FALSE(loader::storedLogon(m_store.get(), &parameters));
    EXPECT_FALSE(loader::storedLogon(nullptr, &parameters));
}

// The second call clears only savePassword, to show that the "0" is written over the earlier "1"
// and not just left out.
TEST_F(LogonDecision, DialogResultIsRecorded) {
    loader::LogonParameters parameters;
    parameters.uin = "777";
    parameters.savePassword = true;
    parameters.password = "typed";
    loader::recordDialogLogon(m_store.get(), parameters);
    EXPECT_EQ(get("MAIN", "UIN"), "777");
    EXPECT_EQ(get("777", "REMEMBERPW"), "1");
    EXPECT_EQ(get("777", "PASSWORD"), "<absent>");  // the core stores it, not the loader
    parameters.savePassword = false;
    loader::recordDialogLogon(m_store.get(), parameters);
    EXPECT_EQ(get("777", "REMEMBERPW"), "0");
}

using ProfileLocation = LoaderTest;

// The folder is everything up to and including the last slash of the path, taken from -p if given
// and else from the program's own path.
TEST_F(ProfileLocation, ProgramPathAndDashP) {
    using loader::locateFolders;
    auto own = locateFolders({"telvo"}, "/opt/x/bin/telvo");
    EXPECT_EQ(own.program, "/opt/x/bin/");
    // a folder that cannot be written keeps its data under XDG_DATA_HOME
    EXPECT_EQ(own.data, (m_folder / "data" / "telvo").string() + "/");
    // The last -p wins, and its folder then serves as both program and data folder.
    auto given = locateFolders({"telvo", "-p", "/tmp/a/telvo", "-p", "/tmp/b/telvo"}, "/x/telvo");
    EXPECT_EQ(given.program, "/tmp/b/");
    EXPECT_EQ(given.data, "/tmp/b/");
    EXPECT_EQ(given.profile, "/tmp/b/Telvo.INI");
    // Unlike the value of -c, the value of -p may start with a dash.
    auto dash = locateFolders({"telvo", "-p", "-odd/telvo"}, "/x/telvo");
    EXPECT_EQ(dash.program, "-odd/");
    // A -p at the end has no value, so the program's own path is used.
    auto last = locateFolders({"telvo", "-p"}, "/tmp/telvo");
    EXPECT_EQ(last.program, "/tmp/");
    // A path without a slash gives an empty folder, which makes the profile name a relative one.
    auto bare = locateFolders({"telvo", "-p", "telvo"}, "/x/telvo");
    EXPECT_EQ(bare.program, "");
    EXPECT_EQ(bare.profile, "Telvo.INI");
}

class DesktopObjects : public LoaderTest {
  protected:
    std::string entry(const std::string& file) {
        std::ifstream in(loader::launcherFolder() + file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& path) { return std::filesystem::exists(path); }
    // the program of the profile's own folder, as a run without -p has it
    std::string program() { return folder() + "/telvo"; }
};

TEST_F(DesktopObjects, FirstStartMakesEverything) {
    put("MAIN", "UIN", "99");
    put("MAIN", "ProgramPath", folder());
    std::filesystem::create_directories(m_folder / "Scripts");
    loader::makeDesktopObjects(m_store.get(), program());
    EXPECT_TRUE(exists(loader::directoryFolder() + "telvo.directory"));
    EXPECT_NE(entry("telvo-reset.desktop").find("Exec=\"" + program() + "\" -r\n"),
              std::string::npos);
    EXPECT_NE(entry("telvo-reset.desktop").find("Name=Ask for UIN/password"), std::string::npos);
    EXPECT_NE(entry("telvo-start.desktop").find("Name=Telvo Main program"), std::string::npos);
    EXPECT_NE(entry("telvo-shadow-Scripts.desktop").find("Type=Link"), std::string::npos);
    EXPECT_FALSE(exists(loader::launcherFolder() + "telvo-shadow-Logs.desktop"));
    EXPECT_EQ(get("MAIN", "Create"), "0");
    EXPECT_EQ(get("MAIN", "Version"), "0.29");
    EXPECT_EQ(get("99", "OBJECT"), "1");
}

TEST_F(DesktopObjects, AProfileOutsideTheProgramsFolderGetsNone) {
    // -p elsewhere, as make run and the tests start it: the entries would
    // start the program on another profile
    put("MAIN", "UIN", "99");
    put("MAIN", "ProgramPath", folder());
    loader::makeDesktopObjects(m_store.get(), "/opt/telvo/telvo");
    EXPECT_FALSE(exists(loader::directoryFolder() + "telvo.directory"));
    EXPECT_FALSE(exists(loader::launcherFolder() + "telvo-start.desktop"));
    EXPECT_FALSE(exists(loader::launcherFolder() + "telvo-reset.desktop"));
    EXPECT_EQ(get("99", "OBJECT"), "0");
}

TEST_F(DesktopObjects, PresentObjectsWithCreateZeroStayUntouched) {
    put("MAIN", "UIN", "99");
    put("MAIN", "ProgramPath", folder());
    loader::makeDesktopObjects(m_store.get(), program());
    // marks that a rewrite would remove
    for (auto file : {"telvo-reset.desktop", "telvo-start.desktop"})
        std::ofstream(loader::launcherFolder() + file, std::ios::app) << "X-Mark=1\n";
    put("99", "OBJECT", "0");
    loader::makeDesktopObjects(m_store.get(), program());
    EXPECT_NE(entry("telvo-reset.desktop").find("X-Mark=1"), std::string::npos);
    EXPECT_NE(entry("telvo-start.desktop").find("X-Mark=1"), std::string::npos);
    EXPECT_EQ(get("99", "OBJECT"), "0");

    // the folder gone: everything is made again
    std::filesystem::remove(loader::directoryFolder() + "telvo.directory");
    loader::makeDesktopObjects(m_store.get(), program());
    EXPECT_TRUE(exists(loader::directoryFolder() + "telvo.directory"));
    EXPECT_EQ(entry("telvo-start.desktop").find("X-Mark=1"), std::string::npos);
    EXPECT_EQ(get("99", "OBJECT"), "1");
}

TEST_F(DesktopObjects, ProgramPathCannotAddKeys) {
    put("MAIN", "UIN", "99");
    put("MAIN", "ProgramPath", "/opt/te\nExec=evil/");
    loader::makeDesktopObjects(m_store.get(), "/opt/te\nExec=evil/telvo");
    ASSERT_TRUE(exists(loader::launcherFolder() + "telvo-start.desktop"));
    std::string text = entry("telvo-start.desktop");
    EXPECT_EQ(text.find("\nExec=evil"), std::string::npos);
}

}  // namespace
}  // namespace telvo::test
