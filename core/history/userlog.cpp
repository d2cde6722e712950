#include <cstdio>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/history/historyinternal.h"
#include "core/notify/profileaccess.h"
#include "telvo/message.h"
#include "telvo/user.h"

namespace telvo::history {

namespace {

// Bytes kept of the folder setting. mainFolder cuts first and adds a missing slash afterwards, so
// its result can be one byte longer.
constexpr size_t kMaxDataPath = 128;

const char* directionName(int direction) {
    switch (direction) {
        case HISTORY_RECEIVED:
            return "Received";
        case HISTORY_SENT_SERVER:
            return "Sent thru server";
        case HISTORY_SENT_DIRECT:
            return "Sent directly";
        default:
            return "?";
    }
}

// Puts a in place of %s and b in place of %t. Inserted text is not scanned again, so percent signs
// in a message stay as typed.
std::string format(const char* pattern, const std::string& a, const std::string& b = {}) {
    std::string out;
    for (const char* at = pattern; *at != 0; ++at) {
        if (at[0] == '%' && at[1] == 's') {
            out += a;
            ++at;
            continue;
        }
        if (at[0] == '%' && at[1] == 't') {  // second text
            out += b;
            ++at;
            continue;
        }
        out += *at;
    }
    return out;
}

std::string body(uint16_t type, const std::string& text) {
    switch (type) {
        case MSG_URL: {
            // Only the first separator splits description from address; later ones stay in the
            // address. Without one the text is written like a plain message.
            size_t separator = text.find(static_cast<char>(MSG_SEPARATOR));
            if (separator == std::string::npos)
                return text + "\n";
            return format("%s\nURL:%t\n", text.substr(0, separator), text.substr(separator + 1));
        }
        case MSG_TEXT:
        case MSG_ADDED:
            return text + "\n";
        case MSG_AUTH_REQUEST:
            return "Request for authorization\n" + text + "\n";
        case MSG_AUTH_REFUSED:
            return "You was refused\n" + text + "\n";
        case MSG_AUTH_GRANTED:
            return "Authorization ok!\n" + text + "\n";
        default: {
            // The longest head, with four hex digits, is 19 characters and a zero, so it fits.
            char head[32];
            std::snprintf(head, sizeof head, "Message type %04x:\n", type);
            return head + text + "\n";
        }
    }
}

// Log files carry the text of private messages: owner only.
FILE* openAppend(const std::string& name) {
    int file = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0)
        return nullptr;
    // On success the stream owns the descriptor and fclose closes it; on failure it still belongs
    // to this function and must be closed here.
    FILE* stream = ::fdopen(file, "a");
    if (stream == nullptr)
        ::close(file);
    return stream;
}

}  // namespace

std::string logFolder(ICQSession* session) {
    return notify::mainFolder(session, "DataPath", kMaxDataPath) + "Logs/";
}

void ensureLogFolder(ICQSession* session) {
    std::string folder = logFolder(session);
    // Drops the final slash. The result of mkdir is ignored because the folder usually exists
    // already; a real failure shows when the log cannot be opened.
    folder.pop_back();
    ::mkdir(folder.c_str(), 0700);
}

// With a heading the first line reads "*** Received at 03/09/2001 14:05:00 ***", month first.
// Without one it reads "03/09/2001 14:05:00 USER: nick  UIN: 00012345 ***".
std::string logEntry(bool heading, int direction, const DateTime& date, const char* nick,
                     uint32_t uin, uint16_t type, const std::string& text) {
    std::string entry;
    if (heading)
        entry = format("\n*** %s at ", directionName(direction));
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%02d/%02d/%04d %02d:%02d:%02d", date.month, date.day,
                  date.year, date.hours, date.minutes, date.seconds);
    entry += stamp;
    if (!heading) {
        if (nick != nullptr)
            entry += format(" USER: %s", nick);
        if (uin != 0) {
            std::snprintf(stamp, sizeof stamp, "  UIN: %08u", uin);
            entry += stamp;
        }
    }
    entry += " ***\n\n";
    return entry + body(type, text);
}

void writeUserLog(ICQSession* session, ICQUser* user, const std::string& entry) {
    {
        std::lock_guard lock(user->logMutex);
        FILE* stream = user->logStream.load();
        if (stream == nullptr) {
            ensureLogFolder(session);
            stream = openAppend(logFolder(session) + userLogName(user->strings));
            if (stream == nullptr)
                return;  // the next message tries again
            user->logStream.store(stream);
        }
        std::fwrite(entry.data(), 1, entry.size(), stream);
        std::fflush(stream);
    }
    touchUserFile(user, UserFile::Log);
}

void closeUserLogStream(ICQUser* user) {
    std::lock_guard lock(user->logMutex);
    FILE* stream = user->logStream.exchange(nullptr);
    if (stream != nullptr)
        std::fclose(stream);
}

void closeUserLog(ICQUser* user) {
    forgetUserFile(user, UserFile::Log);
    closeUserLogStream(user);
}

}  // namespace telvo::history
