// The server's log. Packet lines go to standard error with --verbose and to
// the --log-file; notices (what an administrator must hear of, such as a
// message that could not be stored) always go out: to the file when there is
// one, else to standard error. A flood cannot fill the disk: the lines over
// the rate are counted and reported instead.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace telvo::server {

class ServerLog {
  public:
    static constexpr int kLinesPerSecond = 200;
    static constexpr int kNoticesPerMinute = 30;

    ~ServerLog();
    // false when the file cannot be opened (errno tells why).
    bool open(bool verbose, const std::string& file);
    bool enabled() const { return m_verbose || m_file != nullptr; }
    void line(const std::string& text);
    void notice(const std::string& text);

  private:
    void write(const std::string& text, bool toStandardError, const char* prefix = "");

    bool m_verbose = false;
    std::FILE* m_file = nullptr;
    std::chrono::steady_clock::time_point m_second{};
    int m_lines = 0;
    long m_suppressed = 0;
    std::chrono::steady_clock::time_point m_minute{};
    int m_notices = 0;
    long m_noticesSuppressed = 0;
};

}  // namespace telvo::server
