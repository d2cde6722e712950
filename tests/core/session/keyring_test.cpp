// The remembered password in a real Secret Service provider on a private bus
// (a keyring daemon of the test's own, unlocked with a test password, its
// files in a temporary home): stored, found, migrated, forgotten, and the
// scrambled profile value when no provider answers.
#include "platform/desktop/keyring.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include <unistd.h>

#include "core/session/sessionthreads.h"
#include "platform/profile/profilestore.h"
#include "support/privatebus.h"
#include "support/tempfolder.h"
#include "tools/passwordscramble.h"

namespace telvo::test {
namespace {

using platform::KeyringResult;

// Has to match the section name "4711" that get() and the telvo-ini command line spell out.
constexpr uint32_t kUin = 4711;
constexpr char kDaemon[] = "/usr/bin/gnome-keyring-daemon";

#if defined(__SANITIZE_THREAD__)
// A constant rather than an #if around the tests, so they are still compiled under the thread
// sanitizer and only skipped at run time.
constexpr bool kUninstrumentedGlib = true;
#else
constexpr bool kUninstrumentedGlib = false;
#endif

// The bus, the home and the daemon are shared by the whole suite, while each test opens a profile
// in a folder of its own. Secrets therefore outlive a test in the daemon, so a test that stores
// one also forgets it.
class KeyringTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Every early return leaves s_ready false, which SetUp turns into a skip instead of a
        // failure.
        if (kUninstrumentedGlib || ::access(kDaemon, X_OK) != 0)
            return;
        s_bus = new PrivateBus;
        if (s_bus->address().empty())
            return;
        // The order matters: the daemon started below inherits the session bus and both home
        // variables, so they must be in place before the command runs.
        s_home = new support::TempFolder("telvo-keyring-home");
        s_bus->becomeSessionBus();
        ::setenv("HOME", s_home->path().c_str(), 1);
        ::setenv("XDG_DATA_HOME", (s_home->path() + "/data").c_str(), 1);
        ::unsetenv("TELVO_KEYRING");
        // the daemon leaves with the bus; its login keyring is made and unlocked here
        std::string command = "printf 'test-keyring' | " + std::string(kDaemon) +
                              " --unlock --components=secrets >/dev/null 2>&1";
        // A zero exit status alone is not enough: a probe secret must also be stored before the
        // tests may run. The probe is tried only if the command succeeded.
        s_ready = std::system(command.c_str()) == 0 &&
                  platform::keyringStore(1, "/probe", "probe") == KeyringResult::Done;
        platform::keyringForget(1, "/probe");
    }
    static void TearDownTestSuite() {
        // The bus goes first because the daemon leaves with it; only then is the home that holds
        // its files removed.
        delete s_bus;
        delete s_home;
        s_bus = nullptr;
        s_home = nullptr;
    }
    void SetUp() override {
        if (kUninstrumentedGlib)
            GTEST_SKIP() << "GLib's bus threads under the thread sanitizer";
        if (!s_ready)
            GTEST_SKIP() << "no keyring provider (install gnome-keyring and dbus-daemon)";
        ::setenv("TELVO_KEYRING", "1", 1);
        std::string error;
        m_profile = platform::openProfile(m_folder.file("Telvo.INI"), &error);
        ASSERT_NE(m_profile, 0u) << error;
    }
    void TearDown() override {
        // TearDown also runs after a skip in SetUp, when no profile was opened and the handle is
        // still 0.
        if (m_profile != 0)
            platform::closeProfile(m_profile);
    }
    platform::ProfileStore* store() { return platform::profileStore(m_profile); }
    std::optional<std::string> get(const char* key) { return store()->read("4711", key); }
    std::string path() { return store()->path(); }
    // Asks the provider directly, past the session code, so a test can tell where a password
    // really lies. Without an argument it looks under this test's profile; a secret that is not
    // found comes back empty.
    std::string inKeyring(const std::string& profilePath = {}) {
        std::string secret;
        platform::keyringLookup(kUin, profilePath.empty() ? path() : profilePath, &secret);
        return secret;
    }
    // The way a session reads the password. The zeroed buffer makes the result an empty string
    // when nothing is written to it.
    std::string read() {
        char back[32] = {};
        session::readStoredPassword(m_profile, kUin, back, sizeof back);
        return back;
    }

    static inline PrivateBus* s_bus = nullptr;
    static inline support::TempFolder* s_home = nullptr;
    static inline bool s_ready = false;
    support::TempFolder m_folder{"telvo-keyring"};
    TelvoProfile m_profile = 0;
};

TEST_F(KeyringTest, StoredInTheKeyringTheProfileKeepsAMarker) {
    ASSERT_TRUE(session::storePassword(m_profile, kUin, "hunter2"));
    EXPECT_FALSE(get("PASSWORD"));
    EXPECT_EQ(get(platform::kKeyringMarkerKey), "1");
    EXPECT_EQ(inKeyring(), "hunter2");
    EXPECT_EQ(read(), "hunter2");
    // another profile with the same UIN never sees it
    EXPECT_EQ(inKeyring(m_folder.file("Other.INI")), "");
    // A second secret for the same UIN under another profile path. It must neither replace the
    // first nor disappear when the first is forgotten below.
    EXPECT_EQ(platform::keyringStore(kUin, m_folder.file("Other.INI"), "other"),
              KeyringResult::Done);
    EXPECT_EQ(read(), "hunter2");

    session::forgetPassword(m_profile, kUin);
    EXPECT_EQ(inKeyring(), "");
    EXPECT_FALSE(get(platform::kKeyringMarkerKey));
    EXPECT_EQ(read(), "");
    EXPECT_EQ(inKeyring(m_folder.file("Other.INI")), "other");
    platform::keyringForget(kUin, m_folder.file("Other.INI"));
}

TEST_F(KeyringTest, ScrambledValueIsMigratedOnTheFirstRead) {
    // The plain password followed by zeros, scrambled in place with the UIN and written straight
    // to the profile, as if it had been stored without a keyring.
    unsigned char value[kStoredPasswordSize] = {'o', 'l', 'd', 'p', 'w'};
    scramblePassword(kUin, value, sizeof value);
    store()->write("4711", "PASSWORD", value, sizeof value);
    // This one read does both: it returns the old password and moves it, which the next two checks
    // confirm.
    EXPECT_EQ(read(), "oldpw");
    EXPECT_FALSE(get("PASSWORD")) << "moved out of the profile";
    EXPECT_EQ(inKeyring(), "oldpw");
    session::forgetPassword(m_profile, kUin);
}

TEST_F(KeyringTest, WithoutAProviderTheScrambledValueServes) {
    ::setenv("TELVO_KEYRING", "0", 1);
    ASSERT_TRUE(session::storePassword(m_profile, kUin, "plain"));
    EXPECT_TRUE(get("PASSWORD"));
    EXPECT_FALSE(get(platform::kKeyringMarkerKey));
    EXPECT_EQ(read(), "plain");
    ::setenv("TELVO_KEYRING", "1", 1);
    // The variable is set back to 1 first, so that the empty answer comes from the running
    // provider and not from a keyring that is switched off.
    EXPECT_EQ(inKeyring(), "") << "nothing reached the keyring";
}

TEST_F(KeyringTest, TelvoIniWritesTheNamedProfileUnlessAskedForTheKeyring) {
    // Pipes the password into the real telvo-ini and returns its output, errors included. The
    // program's folder comes from TELVO_TEST_BIN, which the test run has to set.
    auto run = [&](const std::string& extra, const char* password) {
        std::string command = "printf '" + std::string(password) + "\\n' | " +
                              std::getenv("TELVO_TEST_BIN") + "/telvo-ini --profile " + path() +
                              " password 4711 " + extra + " 2>&1";
        std::string out;
        // If the pipe can't be opened the output stays empty, and the searches for a text in it
        // then fail the test.
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
            ::pclose(pipe);
        }
        return out;
    };
    EXPECT_NE(run("", "inprofile").find("(scrambled)"), std::string::npos);
    EXPECT_EQ(inKeyring(), "");
    EXPECT_TRUE(get("PASSWORD"));

    // The second run must also clear what the first left: the scrambled value goes and the marker
    // takes its place.
    EXPECT_NE(run("--keyring", "inkeyring").find("desktop keyring"), std::string::npos);
    EXPECT_EQ(inKeyring(), "inkeyring");
    EXPECT_FALSE(get("PASSWORD"));
    EXPECT_EQ(get(platform::kKeyringMarkerKey), "1");
    session::forgetPassword(m_profile, kUin);
}

}  // namespace
}  // namespace telvo::test
