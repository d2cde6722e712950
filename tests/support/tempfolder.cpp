/*
 * Makes a uniquely named folder on construction, builds paths and does small file operations
 * inside it, and deletes the whole tree on destruction. The constructor either sets m_path or
 * throws, so the other methods build on it through file() without checking it first.
 */
#include "support/tempfolder.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>

#include <sys/stat.h>

namespace telvo::support {

TempFolder::TempFolder(const std::string& prefix) {
    // mkdtemp writes the final name over the six X characters, so the pattern has to be a writable
    // string that is copied to m_path only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder from " + pattern);
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempFolder::file(const std::string& name) const {
    return m_path + "/" + name;
}

std::string TempFolder::write(const std::string& name, const std::string& content) const {
    std::string path = file(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return path;
}

std::string TempFolder::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

bool TempFolder::exists(const std::string& name) const {
    std::error_code ignored;
    return std::filesystem::exists(file(name), ignored);
}

void TempFolder::usePrivateSessionFolders() const {
    const std::string run = file("run");
    std::filesystem::create_directories(run);
    ::chmod(run.c_str(), 0700);
    ::setenv("TELVO_RUNTIME_DIR", run.c_str(), 1);
    std::filesystem::create_directories(file("data"));
    ::setenv("XDG_DATA_HOME", file("data").c_str(), 1);
}

}  // namespace telvo::support
