/*
 * Passes up to kLinesPerSecond lines in a window of at least one second and counts the ones beyond
 * that. The count is written when a later line opens a new window, so after a flood it stays
 * pending until something else is logged.
 */
#include "server/serverlog.h"

#include <ctime>

namespace telvo::server {

ServerLog::~ServerLog() {
    if (m_file != nullptr)
        std::fclose(m_file);
}

bool ServerLog::open(bool verbose, const std::string& file) {
    m_verbose = verbose;
    // Logging without a file is a valid setup, so an empty name succeeds.
    if (file.empty())
        return true;
    m_file = std::fopen(file.c_str(), "a");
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
            write("log: " + std::to_string(dropped) + " lines left out");
        }
    }
    if (++m_lines > kLinesPerSecond) {
        ++m_suppressed;
        return;
    }
    write(text);
}

void ServerLog::write(const std::string& text) {
    if (m_verbose) {
        std::fprintf(stderr, "%s\n", text.c_str());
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
