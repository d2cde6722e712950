/*
 * Runs the telvo-ini program as a separate process and checks its exit status, its output and the
 * profile it leaves behind. Each test has its own temporary folder holding the profile and the
 * files that serve as the program's standard streams. run() starts the program and waits for it;
 * some tests then open the profile through the store library, so that the file is judged
 * independently of what the program prints. Status 1 means that something named was not found,
 * status 2 that the request was refused.
 */
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <stdlib.h>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/profile/profilestore.h"
#include "tools/passwordscramble.h"

namespace {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Reads in binary so that bytes are compared as written. A file that cannot be opened gives an
// empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TelvoIni : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "telvo-ini-XXXXXX").string();
        // A fatal failure in SetUp keeps the test body from running, so no test starts without a
        // folder and a tool path.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        m_folder = pattern;
        const char* bin = std::getenv("TELVO_TEST_BIN");
        ASSERT_TRUE(bin) << "TELVO_TEST_BIN is not set";
        m_tool = std::string(bin) + "/telvo-ini";
        m_profile = m_folder + "/Telvo.INI";
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Runs telvo-ini --profile <temp profile> args, feeding input on stdin.
    ToolRun run(std::vector<std::string> args, const std::string& input = {}) {
        // The program's path goes first because it becomes argv[0]; args is a copy, so the
        // caller's list stays as it was.
        args.insert(args.begin(), {m_tool, "--profile", m_profile});
        // The stream is closed by the end of the statement, so the input is on disk before the
        // child opens it.
        std::ofstream(m_folder + "/in", std::ios::binary) << input;
        pid_t child = fork();
        if (child == 0) {
            int in = open((m_folder + "/in").c_str(), O_RDONLY);
            int out = open((m_folder + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open((m_folder + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> argv;
            // The pointers refer to the strings in args, which live until execv replaces the
            // process image. execv needs the closing null pointer.
            for (std::string& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(m_tool.c_str(), argv.data());
            // Reached when execv fails. _exit avoids flushing buffers and running exit handlers
            // inherited from the test process, and 127 shows up as an unexpected status.
            _exit(127);
        }
        ToolRun result;
        int status = 0;
        // The output files are read after the child has ended, when they are complete.
        waitpid(child, &status, 0);
        // A child ended by a signal has no exit code and is reported as -1.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = slurp(m_folder + "/out");
        result.err = slurp(m_folder + "/err");
        return result;
    }

    std::string m_folder, m_tool, m_profile;
};

TEST_F(TelvoIni, RoundTripsTextNumbersAndBinary) {
    EXPECT_EQ(run({"set", "MAIN", "Version", "0.29 beta"}).status, 0);
    EXPECT_EQ(run({"set", "12345", "SRVPort", "-4000"}).status, 0);
    EXPECT_EQ(run({"set", "12345", "Blob", "00ff0a41", "--hex"}).status, 0);

    EXPECT_EQ(run({"get", "MAIN", "Version"}).out, "0.29 beta\n");
    EXPECT_EQ(run({"get", "12345", "SRVPort"}).out, "-4000\n");
    EXPECT_EQ(run({"get", "12345", "Blob", "--hex"}).out, "00ff0a41\n");

    std::string error;
    auto store = telvo::platform::openProfileStore(m_profile, &error);
    ASSERT_TRUE(store) << error;
    // The length 4 is needed because the value begins with a zero byte. The hex pairs 00 ff 0a 41
    // are zero, 0xff, a line feed and 'A'.
    EXPECT_EQ(store->read("12345", "Blob"), std::string("\0\xff\nA", 4));
    EXPECT_EQ(store->read("MAIN", "Version"), "0.29 beta");  // no terminating zero

    // The names come out sorted: MAIN was written first but is listed after 12345.
    EXPECT_EQ(run({"list"}).out, "12345\nMAIN\n");
    EXPECT_EQ(run({"list", "12345"}).out, "Blob\nSRVPort\n");
    EXPECT_EQ(run({"delete", "12345", "Blob"}).status, 0);
    EXPECT_EQ(run({"list", "12345"}).out, "SRVPort\n");
    // Without a key name, delete removes the whole application.
    EXPECT_EQ(run({"delete", "12345"}).status, 0);
    EXPECT_EQ(run({"list"}).out, "MAIN\n");
}

TEST_F(TelvoIni, MissingProfileApplicationOrKeyExitWithOne) {
    ToolRun none = run({"list"});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no profile"), std::string::npos) << none.err;
    EXPECT_FALSE(std::filesystem::exists(m_profile));  // reading never creates it

    // Creates the profile, so the cases below fail on the missing name and not on a missing file.
    ASSERT_EQ(run({"set", "MAIN", "UIN", "1"}).status, 0);
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {{{"list", "nope"}, "no application"},
                          {{"get", "nope", "UIN"}, "no application"},
                          {{"get", "MAIN", "nope"}, "no key"},
                          {{"delete", "MAIN", "nope"}, "no key"},
                          {{"delete", "nope"}, "no application"}};
    for (const Case& c : cases) {
        ToolRun result = run(c.args);
        // The message reads args[1], so a case needs at least two arguments.
        EXPECT_EQ(result.status, 1) << c.args[0] << " " << c.args[1];
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    EXPECT_EQ(run({"frobnicate"}).status, 2);
    EXPECT_EQ(run({"get", "MAIN"}).status, 2);
    ToolRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("password UIN"), std::string::npos);
}

TEST_F(TelvoIni, PasswordIsStoredScrambledAndNeverPrinted) {
    // The password arrives on standard input and its line end is not part of it.
    ToolRun stored = run({"password", "4711"}, "s3cr3t\n");
    ASSERT_EQ(stored.status, 0) << stored.err;
    EXPECT_EQ(stored.out.find("s3cr3t"), std::string::npos);

    std::string error;
    auto store = telvo::platform::openProfileStore(m_profile, &error);
    ASSERT_TRUE(store) << error;
    std::optional<std::string> value = store->read("4711", "PASSWORD");
    ASSERT_TRUE(value);
    ASSERT_EQ(value->size(), telvo::kStoredPasswordSize);
    EXPECT_EQ(value->find("s3cr3t"), std::string::npos);
    // Scrambling again with the same UIN restores the text in place, inside the string's own
    // buffer.
    telvo::scramblePassword(4711, reinterpret_cast<unsigned char*>(value->data()), value->size());
    EXPECT_EQ(std::string(value->c_str()), "s3cr3t");
    // "s3cr3t" fills bytes 0 to 5, so the search for a non-zero byte starts at 6.
    EXPECT_EQ(value->find_first_not_of('\0', 6), std::string::npos);  // zero-padded
    EXPECT_EQ(store->read("4711", "REMEMBERPW"), "1");

    // Reading the password entry is refused even in its scrambled form.
    ToolRun shown = run({"get", "4711", "PASSWORD", "--hex"});
    EXPECT_EQ(shown.status, 2);
    EXPECT_TRUE(shown.out.empty());

    // Empty input, a password of 19 characters and a UIN that is not a number are each refused.
    EXPECT_EQ(run({"password", "4711"}, "").status, 2);
    EXPECT_EQ(run({"password", "4711"}, "muchtoolongpassword\n").status, 2);
    EXPECT_EQ(run({"password", "abc"}, "x\n").status, 2);
}

}  // namespace
