/*
 * Checks the two helpers that decide how a password is kept and where the profile file lies. The
 * scrambler runs on a fixed-size array and must undo itself, while the path functions run against
 * real temporary folders. Those tests steer the fallback through XDG_DATA_HOME, which belongs to
 * the whole process, so they unset it before they end.
 */
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>

#include <unistd.h>

#include "tools/passwordscramble.h"
#include "tools/profilepath.h"

namespace {

TEST(PasswordScramble, RoundTripSeededByUinLastByteKept) {
    std::array<unsigned char, telvo::kStoredPasswordSize> plain{};
    std::memcpy(plain.data(), "secret1", 7);
    // Sets the last byte to a non-zero marker, since a zero could not show that scrambling leaves
    // it alone.
    plain[255] = 0xAB;
    auto value = plain;
    telvo::scramblePassword(1234, value.data());
    EXPECT_NE(value, plain);
    EXPECT_EQ(value[255], 0xAB);
    auto other = plain;
    telvo::scramblePassword(1235, other.data());
    EXPECT_NE(other, value);
    // The same call with the same UIN is also the way back: there is no separate unscramble
    // function.
    telvo::scramblePassword(1234, value.data());
    EXPECT_EQ(value, plain);
}

TEST(ProfilePath, ProgramFolderWhenWritableElseXdgData) {
    // mkdtemp replaces the X characters in place, so base names the real folder afterwards.
    std::string base = (std::filesystem::temp_directory_path() / "telvo-path-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(base.data()));
    EXPECT_EQ(telvo::defaultProfilePath(base), base + "/Telvo.INI");

    std::string data = base + "/xdg";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // The program folder does not exist, so the path falls back to XDG_DATA_HOME, and the call
    // creates the telvo folder there.
    EXPECT_EQ(telvo::defaultProfilePath(base + "/not-there/"), data + "/telvo/Telvo.INI");
    EXPECT_TRUE(std::filesystem::is_directory(data + "/telvo"));
    unsetenv("XDG_DATA_HOME");

    std::string program = telvo::programFolder();
    EXPECT_EQ(program.back(), '/');
    EXPECT_EQ(access((program + "tools_kit_test").c_str(), X_OK), 0) << program;
    std::filesystem::remove_all(base);
}

// An installed copy is known by share/telvo/countries.ini beside its bin/:
// its data goes to the XDG folder even when root can write bin/.
TEST(ProfilePath, InstalledCopyKeepsItsDataInXdgData) {
    std::string base = (std::filesystem::temp_directory_path() / "telvo-path-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(base.data()));
    std::filesystem::create_directories(base + "/usr/bin");
    std::filesystem::create_directories(base + "/usr/share/telvo");
    std::string data = base + "/xdg";
    setenv("XDG_DATA_HOME", data.c_str(), 1);

    // without the countries list it is a portable copy
    EXPECT_EQ(telvo::installedDataFolder(base + "/usr/bin/"), "");
    EXPECT_EQ(telvo::defaultProfilePath(base + "/usr/bin"), base + "/usr/bin/Telvo.INI");

    { std::ofstream(base + "/usr/share/telvo/countries.ini") << "1\tUSA\n"; }
    // The folder is accepted with or without its closing slash, but the result ends in one.
    for (const std::string& bin : {base + "/usr/bin/", base + "/usr/bin"})
        EXPECT_EQ(telvo::installedDataFolder(bin), base + "/usr/share/telvo/") << bin;
    EXPECT_EQ(telvo::defaultProfilePath(base + "/usr/bin/"), data + "/telvo/Telvo.INI");
    EXPECT_EQ(telvo::installedDataFolder(base + "/usr/share/telvo/"), "");
    EXPECT_EQ(telvo::installedDataFolder(""), "");
    unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(base);
}

}  // namespace
