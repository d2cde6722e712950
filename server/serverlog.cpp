#include "server/serverlog.h"

#include <ctime>

#include <fcntl.h>
#include <unistd.h>

namespace telvo::server {

namespace {
// on standard error a notice says whose it is: the journal and a terminal mix outputs
constexpr const char* kNoticePrefix = "telvo-server: ";
}  // namespace

ServerLog::~ServerLog() {
    if (m_file != nullptr)
        std::fclose(m_file);
}

bool ServerLog::open(bool verbose, const std::string& file) {
    m_verbose = verbose;
    if (file.empty())
        return true;
    // the log names UINs and addresses: private like the database
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    m_file = ::fdopen(fd, "a");
    if (m_file == nullptr)
        ::close(fd);
    return m_file != nullptr;
}

void ServerLog::line(const std::string& text) {
    if (!enabled())
        return;
    auto now = std::chrono::steady_clock::now();
    if (now - m_second >= std::chrono::seconds(1)) {
        m_second = now;
        m_lines = 0;
        if (m_suppressed > 0) {
            long dropped = m_suppressed;
            m_suppressed = 0;
            write("log: " + std::to_string(dropped) + " lines left out", m_verbose);
        }
    }
    if (++m_lines > kLinesPerSecond) {
        ++m_suppressed;
        return;
    }
    write(text, m_verbose);
}

void ServerLog::notice(const std::string& text) {
    bool toStandardError = m_verbose || m_file == nullptr;
    auto now = std::chrono::steady_clock::now();
    if (now - m_minute >= std::chrono::minutes(1)) {
        m_minute = now;
        m_notices = 0;
        if (m_noticesSuppressed > 0) {
            long dropped = m_noticesSuppressed;
            m_noticesSuppressed = 0;
            write("log: " + std::to_string(dropped) + " notices left out", toStandardError,
                  kNoticePrefix);
        }
    }
    if (++m_notices > kNoticesPerMinute) {
        ++m_noticesSuppressed;
        return;
    }
    write(text, toStandardError, kNoticePrefix);
}

void ServerLog::write(const std::string& text, bool toStandardError, const char* prefix) {
    if (toStandardError) {
        std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
        std::fflush(stderr);
    }
    if (m_file != nullptr) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::fprintf(m_file, "%02d/%02d/%04d %02d:%02d:%02d: %s\n", local.tm_mon + 1, local.tm_mday,
                     local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, text.c_str());
        std::fflush(m_file);
    }
}

}  // namespace telvo::server
