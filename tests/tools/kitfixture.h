/*
 * Gives each test a session on a real profile in a folder of its own, and builds user records with
 * their string block behind them. SetUp makes the folder, opens the profile and sets the UIN to
 * 12345, which tests pass as the section name to put() and get(). A derived fixture calls this
 * SetUp first and this TearDown last, because file(), put() and get() work only between the two.
 */
#pragma once

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <stdlib.h>
#include <string>

#include "platform/profile/profilestore.h"
#include "telvo/kit.h"
#include "telvo/session.h"
#include "telvo/user.h"

// A session record on a real profile file in a fresh folder.
class KitFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "telvo-kit-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        m_folder = pattern;
        std::string error;
        m_session.profile = telvo::platform::openProfile(file("Telvo.INI"), &error);
        ASSERT_NE(m_session.profile, 0u) << error;
        m_session.uin = 12345;
    }
    void TearDown() override {
        telvo::platform::closeProfile(m_session.profile);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::string file(const std::string& name) const { return m_folder + "/" + name; }
    telvo::platform::ProfileStore& store() {
        return *telvo::platform::profileStore(m_session.profile);
    }
    void put(const std::string& app, const std::string& key, const std::string& value) {
        ASSERT_TRUE(store().write(app, key, value.data(), value.size()));
    }
    std::optional<std::string> get(const std::string& app, const std::string& key) {
        return store().read(app, key);
    }

    std::string m_folder;
    ICQSession m_session;
};

// A user record followed by its string block, as the contact list makes them.
struct UserDeleter {
    // The record sits in raw memory larger than its type, so the destructor is called by hand and
    // the memory goes back through the matching ::operator delete.
    void operator()(ICQUser* user) const {
        user->~ICQUser();
        ::operator delete(user);
    }
};
using UserPtr = std::unique_ptr<ICQUser, UserDeleter>;

inline UserPtr makeUser(ICQSession* session, uint32_t uin, const std::string& block) {
    // Two bytes more than the block: for a block of 3 bytes, index 3 holds the 'X' marker and
    // index 4 the closing zero.
    void* memory = ::operator new(sizeof(ICQUser) + block.size() + 2);
    ICQUser* user = new (memory) ICQUser;
    user->session = session;
    // The length field has 16 bits, so a block must not be longer than 65535 bytes.
    user->stringsLength = static_cast<uint16_t>(block.size());
    std::memcpy(user->strings, block.data(), block.size());
    // bytes past the block that must never show up in a result
    user->strings[block.size()] = 'X';
    user->strings[block.size() + 1] = 0;
    user->uin = uin;
    return UserPtr(user);
}
