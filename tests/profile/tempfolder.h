#pragma once

#include <filesystem>
#include <stdlib.h>
#include <string>

// A fresh folder per test, removed afterwards, so tests may run in parallel.
class ProfileTempFolder {
  public:
    ProfileTempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "telvo-prf-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ProfileTempFolder() {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    const std::string& path() const { return m_path; }

  private:
    std::string m_path;
};
