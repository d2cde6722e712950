/*
 * Writes timestamped or raw text to a session's log stream, with logMutex held so that no swap or
 * close can happen in mid-write. openSystemLog puts a stream in place and closeSystemLog takes it
 * away; in between, the writers do nothing if there is none. ICQWriteSysLog expands its arguments
 * and passes the text to writeSysLogLine, while ICQWriteSysLogRaw writes to the stream itself,
 * with no time or line end added.
 */
#include "core/session/syslog.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "telvo/core.h"
#include "telvo/session.h"

namespace telvo::session {

namespace {

// The mode applies when the call creates the file; an existing file keeps its own. Once fdopen
// succeeds the stream owns the descriptor, so it is closed by hand just on failure.
FILE* openAppendPrivate(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    FILE* stream = ::fdopen(fd, "a");
    if (stream == nullptr)
        ::close(fd);
    return stream;
}

Clock* clockOf(ICQSession* session) {
    return session->timeSource != nullptr ? session->timeSource : systemClock();
}

}  // namespace

bool openSystemLog(ICQSession* session, const std::string& path) {
    FILE* stream = path.empty() ? nullptr : openAppendPrivate(path);
    FILE* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(session->logMutex);
        old = session->logStream;
        session->logStream = stream;
    }
    // Closed outside the lock, as no writer can reach the old stream after the swap.
    if (old != nullptr)
        std::fclose(old);
    // An empty path counts as success. If the open fails the old stream is gone as well, and
    // logging stays off.
    return path.empty() || stream != nullptr;
}

void closeSystemLog(ICQSession* session, const char* lastLine) {
    // Must come before the lock: writeSysLogLine takes logMutex itself, and a std::mutex can't be
    // locked twice by one thread.
    if (lastLine != nullptr)
        writeSysLogLine(session, lastLine);
    std::lock_guard<std::mutex> lock(session->logMutex);
    if (session->logStream != nullptr)
        std::fclose(session->logStream);
    session->logStream = nullptr;
}

void writeSysLogLine(ICQSession* session, const std::string& text) {
    DateTime now = clockOf(session)->now();
    std::lock_guard<std::mutex> lock(session->logMutex);
    if (session->logStream == nullptr)
        return;
    std::fprintf(session->logStream, "%02d/%02d/%04d %02d:%02d:%02d: %s\n", now.month, now.day,
                 now.year, now.hours, now.minutes, now.seconds, text.c_str());
    std::fflush(session->logStream);
}

}  // namespace telvo::session

extern "C" void ICQWriteSysLog(ICQSession* session, const char* format, ...) {
    if (session == nullptr || format == nullptr)
        return;
    try {
        va_list args;
        va_start(args, format);
        va_list copy;
        // Measuring uses up a va_list, so it works on a copy and the second pass formats from
        // args. Three characters of output need a buffer of four.
        va_copy(copy, args);
        int length = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (length < 0) {
            va_end(args);
            return;
        }
        std::vector<char> text(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        va_end(args);
        telvo::session::writeSysLogLine(session, text.data());
    } catch (...) {
    }
}

extern "C" void ICQWriteSysLogRaw(ICQSession* session, const char* text) {
    if (session == nullptr || text == nullptr)
        return;
    try {
        std::lock_guard<std::mutex> lock(session->logMutex);
        if (session->logStream == nullptr)
            return;
        std::fputs(text, session->logStream);
        std::fflush(session->logStream);
    } catch (...) {
    }
}
