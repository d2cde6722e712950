// A temporary folder with a real profile and private XDG folders.
#pragma once

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/profile/profilestore.h"

namespace telvo::test {

// Gives each test its own folder with an open, empty profile store. Derived fixtures write keys
// with put and may release the store to let another process use the file.
class LoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // The process id keeps test programs running side by side apart, the counter the tests
        // within one program.
        m_folder = std::filesystem::temp_directory_path() /
                   ("telvo-loader-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(m_folder / "data");
        // The runtime folder is open to its owner only, as the XDG rules ask.
        std::filesystem::create_directories(m_folder / "run");
        ::chmod((m_folder / "run").c_str(), 0700);
        ::setenv("XDG_DATA_HOME", (m_folder / "data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (m_folder / "run").c_str(), 1);
        ::unsetenv("TELVO_RUNTIME_DIR");  // it would share one channel folder
        std::string error;
        m_store = platform::openProfileStore(profilePath(), &error);
        ASSERT_TRUE(m_store) << error;
    }
    void TearDown() override {
        // The store is released before the folder that holds its file is removed.
        m_store.reset();
        // With an error code remove_all does not throw, so a failed removal does not fail the
        // test.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::string profilePath() const { return (m_folder / "Telvo.INI").string(); }
    std::string folder() const { return m_folder.string() + "/"; }

    void put(const std::string& application, const std::string& key, const std::string& value) {
        m_store->write(application, key, value.data(), value.size());
    }
    // The value is cut at its first NUL, or returned whole if it has none. A missing key reads as
    // "<absent>", which keeps it apart from an empty value.
    std::string get(const std::string& application, const std::string& key) {
        auto value = m_store->read(application, key);
        return value ? value->substr(0, value->find('\0')) : "<absent>";
    }

    std::filesystem::path m_folder;
    std::unique_ptr<platform::ProfileStore> m_store;
};

}  // namespace telvo::test
