// The server's packet log: standard error with --verbose, a file with
// --log-file; a flood cannot fill the disk, the lines over the rate are
// counted and reported instead.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace telvo::server {

class ServerLog {
  public:
    static constexpr int kLinesPerSecond = 200;

    ~ServerLog();
    // false when the file cannot be opened.
    bool open(bool verbose, const std::string& file);
    bool enabled() const { return m_verbose || m_file != nullptr; }
    void line(const std::string& text);

  private:
    void write(const std::string& text);

    bool m_verbose = false;
    std::FILE* m_file = nullptr;
    std::chrono::steady_clock::time_point m_second{};
    int m_lines = 0;
    long m_suppressed = 0;
};

}  // namespace telvo::server
