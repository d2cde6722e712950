/*
 * Carries one request, and optionally its answer, over a Unix stream socket whose path is derived
 * from the UIN. The client side finds the folder, connects, checks that the peer runs as the same
 * user, writes one encoded frame and reads a length followed by that many bytes. The read and
 * write helpers hide partial transfers and interrupted calls, so callers see either the whole
 * buffer or a failure.
 */
#include "core/session/commandwire.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace telvo::session {

namespace {

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t get32(const uint8_t* at) {
    // The casts come before the shifts, because a byte of 0x80 or more shifted by 24 would
    // overflow a signed int.
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

}  // namespace

std::string channelFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative XDG_RUNTIME_DIR is ignored, since the path would then depend on the working
    // directory.
    std::string folder = runtime != nullptr && runtime[0] == '/'
                             ? std::string(runtime) + "/telvo"
                             : "/tmp/telvo-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    // The mkdir result is not needed: an existing folder is normal, and the lstat check below
    // decides. lstat does not follow a symbolic link, so a link fails the directory test.
    struct stat info {};
    // a folder that another user made, or that others may enter, is not ours to use
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return {};
    if ((info.st_mode & 077) != 0)
        ::chmod(folder.c_str(), 0700);
    return folder + "/";
}

std::string channelSocketPath(uint32_t uin) {
    std::string folder = channelFolder();
    // An empty folder stays an empty path, which sendRequest turns into -2; appending the name
    // would give a file in the working directory.
    return folder.empty() ? folder : folder + std::to_string(uin) + ".ICQ";
}

std::string channelLockPath(uint32_t uin) {
    std::string folder = channelFolder();
    return folder.empty() ? folder : folder + std::to_string(uin) + ".lock";
}

bool readFully(int fd, void* buffer, size_t size, int deadlineMs) {
    auto* out = static_cast<uint8_t*>(buffer);
    // One deadline covers the whole read, so a peer sending a byte at a time cannot extend it. The
    // steady clock keeps it independent of changes to the system time.
    int64_t end = nowMs() + deadlineMs;
    size_t done = 0;
    while (done < size) {
        int64_t left = end - nowMs();
        if (left <= 0)
            return false;
        pollfd wait{fd, POLLIN, 0};
        int ready = ::poll(&wait, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        ssize_t got = ::recv(fd, out + done, size - done, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // Zero means the peer closed early; the bytes read so far stay in the buffer, but the
        // caller gets false.
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

bool writeFully(int fd, const void* buffer, size_t size) {
    const auto* in = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    while (done < size) {
        // MSG_NOSIGNAL makes a closed peer an ordinary error here instead of a SIGPIPE that would
        // end the process.
        ssize_t sent = ::send(fd, in + done, size - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        done += static_cast<size_t>(sent);
    }
    return true;
}

bool peerIsSameUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

std::vector<uint8_t> encodeRequest(uint32_t request, int64_t value,
                                   const std::vector<uint8_t>& block) {
    std::vector<uint8_t> frame;
    put32(frame, request);
    // The unsigned copy keeps the sign bits: a value of -1 goes out as eight 0xFF bytes, low half
    // first.
    auto bits = static_cast<uint64_t>(value);
    put32(frame, static_cast<uint32_t>(bits));
    put32(frame, static_cast<uint32_t>(bits >> 32));
    put32(frame, static_cast<uint32_t>(block.size()));
    frame.insert(frame.end(), block.begin(), block.end());
    return frame;
}

int sendRequest(uint32_t uin, uint32_t request, int64_t value, const std::vector<uint8_t>& block,
                std::vector<uint8_t>* answer, int answerTimeoutMs) {
    std::string path = channelSocketPath(uin);
    sockaddr_un address{};
    // The path must be shorter than sun_path, so the zero-filled address keeps its terminating
    // zero.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return -2;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -2;
    }
    int result = -1;
    std::vector<uint8_t> frame = encodeRequest(request, value, block);
    if (peerIsSameUser(fd) && writeFully(fd, frame.data(), frame.size())) {
        result = 0;
        if (answer != nullptr) {
            uint8_t header[4];
            // Once an answer is wanted, sending alone is no success; the result returns to 0 after
            // the complete answer is in. Header and block each get the full time-out, so the wait
            // can reach twice answerTimeoutMs.
            result = -1;
            if (readFully(fd, header, sizeof header, answerTimeoutMs)) {
                uint32_t length = get32(header);
                // The length comes from the peer, so it is bounded before memory is allocated for
                // it.
                if (length <= kMaxRequestBlock) {
                    answer->assign(length, 0);
                    if (length == 0 || readFully(fd, answer->data(), length, answerTimeoutMs))
                        result = 0;
                }
            }
        }
    }
    ::close(fd);
    return result;
}

}  // namespace telvo::session
