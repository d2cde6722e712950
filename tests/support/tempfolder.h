#pragma once

#include <string>

namespace telvo::support {

// A fresh folder under the system's temporary folder, removed with all its
// contents when the object goes. Unique per object, so parallel tests never meet.
class TempFolder {
  public:
    explicit TempFolder(const std::string& prefix = "telvo-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Without a trailing "/".
    const std::string& path() const { return m_path; }
    // path() + "/" + name.
    std::string file(const std::string& name) const;
    // Writes (replaces) a file in the folder and returns its path.
    std::string write(const std::string& name, const std::string& content) const;
    // The whole content of a file, or empty when it cannot be read.
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Points the command channel (TELVO_RUNTIME_DIR, "run", mode 0700) and the
    // user data folder (XDG_DATA_HOME, "data") of this process and its children
    // into the folder, so programs started by parallel tests never meet.
    void usePrivateSessionFolders() const;

  private:
    std::string m_path;
};

}  // namespace telvo::support
