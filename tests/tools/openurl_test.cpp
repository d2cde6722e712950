/*
 * Checks that ICQOpenURL hands a URL to the browser as plain data and refuses one that looks like
 * an option or holds control characters. The fixture sets a shell script as the browser, which
 * writes its argument count and arguments to a file that the tests compare. The browser runs
 * detached, so a test waits for the file before reading it.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <sys/stat.h>

#include "tools/browserlaunch.h"
#include "tools/kitfixture.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits (bounded, generously) for the detached browser to write its file.
bool waitForFile(const std::string& path) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::filesystem::exists(path);
}

class OpenUrl : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        // a "browser" that writes how many arguments it got and each one
        m_browser = file("browser.sh");
        // The script writes to "tmp" and then renames it to "args". A rename within one folder is
        // a single step, so once "args" exists it is complete and waitForFile cannot see it half
        // written.
        std::ofstream(m_browser) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << file("tmp")
                                 << "\"\nmv \"" << file("tmp") << "\" \"" << file("args") << "\"\n";
        chmod(m_browser.c_str(), 0700);
        put("12345", "url:BROWSER", m_browser);
    }
    std::string m_browser;
};

TEST_F(OpenUrl, UrlReachesTheBrowserAsOneWordOfData) {
    put("12345", "url:PARMS", "\"%s\"");
    // The quote in the URL would close the one in the template if the text were pasted into a
    // shell command, and the touch would then create "pwned".
    std::string url = "http://a.test/?q=\"; touch " + file("pwned") + "; echo '$(id)`id`&|<>";
    ASSERT_EQ(ICQOpenURL(&m_session, url.c_str()), 0);
    ASSERT_TRUE(waitForFile(file("args")));
    EXPECT_EQ(slurp(file("args")), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(file("pwned")));
}

TEST_F(OpenUrl, TemplateWordsStaySeparate) {
    put("12345", "url:PARMS", "--new-window 'x y' %s");
    ASSERT_EQ(ICQOpenURL(&m_session, "http://b.test/ z"), 0);
    ASSERT_TRUE(waitForFile(file("args")));
    // The first line is the argument count. The space in the URL adds no fourth word, because the
    // template is split before the URL is put in.
    EXPECT_EQ(slurp(file("args")), "3\n--new-window\nx y\nhttp://b.test/ z\n");
}

TEST_F(OpenUrl, OptionsAndControlCharactersAreRefused) {
    for (const char* url : {"-e", "--help", "http://a\n--x", "http://a\tb", "", "http://\x7f"}) {
        EXPECT_EQ(ICQOpenURL(&m_session, url), ICQ_URL_REFUSED) << url;
    }
    EXPECT_EQ(ICQOpenURL(&m_session, nullptr), ICQ_URL_REFUSED);
    EXPECT_FALSE(std::filesystem::exists(file("args")));
}

TEST(BrowserArguments, SplitThenFill) {
    using telvo::kit::browserArguments;
    EXPECT_EQ(browserArguments("%s", "u v"), std::vector<std::string>{"u v"});
    // Quotes group text and are removed: "%s"x becomes ux, and '' still counts as an empty
    // argument.
    EXPECT_EQ(browserArguments("  -a  \"%s\"x '' ", "u"),
              (std::vector<std::string>{"-a", "ux", ""}));
    // The URL is put in once and not searched again, so a %s inside it stays as it is.
    EXPECT_EQ(browserArguments("--url=%s", "%s"), std::vector<std::string>{"--url=%s"});
    // Inside single quotes an apostrophe is written by closing the quote, adding an escaped one
    // and opening the quote again.
    EXPECT_EQ(telvo::kit::quotedCommand("b r", {"it's"}), "exec 'b r' 'it'\\''s'");
}

}  // namespace
