// The receiving side of a file connection: files land in the received folder.
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "core/peer/transferstate.h"
#include "telvo/wm.h"

namespace telvo::peer {

std::string receivedFolder(ICQSession* session) {
    std::string folder = readString(session, nullptr, "Received", "");
    if (folder.empty()) {
        folder = readString(session, "MAIN", "DataPath", "./");
        if (!folder.empty() && folder.back() != '/')
            folder.push_back('/');
        folder += "Received";
    }
    for (char& c : folder) {
        if (c == '\\')
            c = '/';
    }
    // what others send is private, like the rest of the user's data (the user may widen it)
    ::mkdir(folder.c_str(), 0700);
    if (folder.back() != '/')
        folder.push_back('/');
    return folder;
}

// Multiplies the blocks open to ordinary users by the fragment size, for example 1000 * 4096 =
// 4096000 bytes. The cast comes first so that the product is computed in 64 bits. The maximum
// returned on failure lets acceptFile's test "offered > room" pass.
uint64_t freeSpace(const std::string& folder) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0)
        return UINT64_MAX;  // unknown: the writes will tell
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

namespace {

// The file being received; data is written in large pieces.
class ReceivedFile {
  public:
    ~ReceivedFile() { close(); }
    bool isOpen() const { return m_fd >= 0; }
    // False when the last data could not be written.
    bool close() {
        bool written = flush();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return written;
    }
    void adopt(int fd, const std::string& path) {
        m_fd = fd;
        m_path = path;
        m_error = 0;
        m_pending.clear();
    }
    const std::string& path() const { return m_path; }
    int error() const { return m_error; }
    // Closes and removes the file: its contents are not what was offered.
    void discard() {
        m_pending.clear();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        ::unlink(m_path.c_str());
    }
    int fd() const { return m_fd; }
    bool write(const uint8_t* data, size_t size) {
        m_pending.insert(m_pending.end(), data, data + size);
        return m_pending.size() < kFlushSize || flush();
    }
    bool flush() {
        if (m_error != 0) {  // the file stays failed until the next one
            m_pending.clear();
            return false;
        }
        const uint8_t* at = m_pending.data();
        size_t size = m_pending.size();
        bool written = true;
        while (m_fd >= 0 && size > 0) {
            ssize_t done = ::write(m_fd, at, size);
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0) {
                m_error = done < 0 ? errno : ENOSPC;
                written = false;
                break;
            }
            at += done;
            size -= static_cast<size_t>(done);
        }
        m_pending.clear();
        return written;
    }

  private:
    // little is lost in a crash, and a full disk shows at once
    static constexpr size_t kFlushSize = 64 * 1024;
    int m_fd = -1;
    std::string m_path;
    // The errno of the first failure, 0 while all is well. It stays until adopt, so each later
    // flush or close of the same file fails too.
    int m_error = 0;
    // Accepted but unwritten bytes; below kFlushSize whenever write has returned.
    std::vector<uint8_t> m_pending;
};

// Says which file could not be written, once, the moment it happens.
void reportWriteError(ICQSession* session, const ReceivedFile& file) {
    writeLog(session, "Error writing " + file.path() + ": " + std::strerror(file.error()));
}

// Tells the sender where to begin, 0 for the whole file, and passes the current speed along with
// it.
bool answer(TransferRecord* transfer, uint64_t offset) {
    return transfer->link.sendFrame(
        encodeFileResume({static_cast<uint32_t>(offset), transfer->speed.load()}));
}

// Settles what happens to an existing file: first an earlier answer given for all files, then the
// user's resume flag, and last a question to the window. The question blocks the receiving thread,
// and the sender waits for its answer meanwhile.
uint8_t askDecision(TransferRecord* transfer) {
    ICQSession* session = transfer->session;
    uint8_t decision = transfer->decision;
    if (decision & FILE_DECIDE_ALL)
        return decision & 0x7F;
    // the record may have been refreshed since the connection came in
    ICQUser* user = findUser(session, transfer->uin);
    if (user && (user->flags & UF_RESUMEFILES))
        return FILE_DECIDE_RESUME;
    TelvoWindow window = transfer->window;
    // without a window nobody can answer: keep the existing file
    if (!window)
        return FILE_DECIDE_SKIP;
    setState(transfer, FILE_ASKING);
    // Has to be cleared before the post, otherwise the answer to an earlier file would end the
    // wait, or a quick new answer would be wiped out.
    transfer->decision = FILE_DECIDE_NONE;
    post(session, window, UM_FILEEXISTS, reinterpret_cast<TelvoParam>(transfer), 0);
    // Polls every 10 ms. Besides an answer, the end of the session, a cancelled link or a state
    // changed by another thread ends the wait.
    while (session->running && transfer->state == FILE_ASKING &&
           transfer->decision == FILE_DECIDE_NONE && !transfer->link.cancelled()) {
        sleepMs(session, 10);
    }
    // The mask leaves the bare choice, 0x82 giving 0x02, while the stored value keeps its high bit
    // for the next file. No answer turns into skip, which leaves the existing file untouched.
    decision = transfer->decision & 0x7F;
    return decision ? decision : FILE_DECIDE_SKIP;
}

// Opens the target of packet 2 and answers it; false when the transfer fails.
bool openTarget(TransferRecord* transfer, ReceivedFile& file, const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        file.adopt(fd, path);
        transfer->filePosition = 0;
        setState(transfer, FILE_RECEIVING_DATA);
        return answer(transfer, 0);
    }
    if (errno != EEXIST)
        return false;
    fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    file.adopt(fd, path);
    switch (askDecision(transfer)) {
        case FILE_DECIDE_RESUME: {
            off_t size = ::lseek(fd, 0, SEEK_END);
            if (size < 0)
                return false;
            setState(transfer, FILE_RECEIVING_DATA);
            transfer->filePosition = static_cast<uint64_t>(size);
            transfer->bytesDone.fetch_add(static_cast<uint64_t>(size));
            return answer(transfer, static_cast<uint64_t>(size));
        }
        case FILE_DECIDE_REPLACE:
            setState(transfer, FILE_RECEIVING_DATA);
            if (::ftruncate(fd, 0) != 0)
                return false;
            transfer->filePosition = 0;
            return answer(transfer, 0);
        default:
            setState(transfer, FILE_SKIPPED);
            file.close();
            return transfer->link.sendFrame(encodeFileSkip(transfer->fileNumber));
    }
}

// Finds the accepted offer an incoming connection belongs to. Only the uin identifies it, so with
// two waiting offers from one user the first in the list is taken. The returned pointer keeps the
// record alive once the mutex is released.
std::shared_ptr<TransferRecord> waitingTransfer(ICQSession* session, uint32_t uin) {
    PeerState* peer = state(session);
    std::lock_guard lock(peer->mutex);
    for (auto& candidate : peer->transfers) {
        if (candidate->direction == FILE_RECEIVING && candidate->uin == uin &&
            candidate->state == FILE_WAITING && candidate->thread.load() <= 0)
            return std::static_pointer_cast<TransferRecord>(candidate);
    }
    return nullptr;
}

bool receiving(uint8_t now) {
    // a skipped file waits for the next one
    return now == FILE_RECEIVING_DATA || now == FILE_ASK_SKIP || now == FILE_SKIPPED;
}

// True when received data could not be written.
bool receiveFiles(TransferRecord* transfer) {
    ICQSession* session = transfer->session;
    Bytes packet;
    setState(transfer, FILE_HANDSHAKE);
    auto start = transfer->link.readFrame(packet, kMaxFilePacket) == ReadResult::Ok
                     ? decodeFileStart(packet.data(), packet.size())
                     : std::nullopt;
    if (!start) {
        setState(transfer, FILE_FAILED);
        return false;
    }
    uint32_t own = static_cast<uint32_t>(readInt(session, nullptr, "File:Speed", 100));
    transfer->speed = own < start->speed ? own : start->speed;
    transfer->fileCount = start->fileCount;
    // the offer's size bounds everything that follows, whatever the packets declare
    uint64_t offered = transfer->bytesTotal.load();
    if (start->totalBytes > offered) {
        writeLog(session, "File from " + std::to_string(transfer->uin) + ": " +
                              std::to_string(start->totalBytes) + " bytes announced, " +
                              std::to_string(offered) + " offered; refused");
        setState(transfer, FILE_FAILED);
        return false;
    }
    transfer->bytesTotal = start->totalBytes;
    uint64_t limit = start->totalBytes;
    std::string nick = readString(session, nullptr, "NICK", "");
    if (!transfer->link.sendFrame(encodeFileStartAnswer({transfer->speed.load(), nick}))) {
        setState(transfer, FILE_FAILED);
        return false;
    }
    setState(transfer, FILE_RECEIVING_DATA);
    std::string folder = receivedFolder(session);
    ReceivedFile file;
    bool writeFailed = false;
    // closes or flushes the file; a failure is reported and ends the transfer
    auto settle = [&](bool closing) {
        if (closing ? file.close() : file.flush())
            return true;
        if (!writeFailed)
            reportWriteError(session, file);
        writeFailed = true;
        setState(transfer, FILE_FAILED);
        return false;
    };
    while (session->running && receiving(transfer->state)) {
        if (transfer->link.readFrame(packet, kMaxFilePacket) != ReadResult::Ok || packet.empty())
            break;
        switch (packet[0]) {
            case kFileInfo: {
                if (!settle(true))
                    break;
                transfer->fileNumber.fetch_add(1);
                auto info = decodeFileInfo(packet.data(), packet.size());
                auto name = info ? receivedFileName(info->name) : std::nullopt;
                if (!name) {
                    setState(transfer, FILE_FAILED);
                    break;
                }
                transfer->currentName = *name;
                transfer->fileSize = info->size;
                TelvoWindow window = transfer->window;
                if (window) {
                    transfer->nameTaken = false;
                    postText(session, window, UM_FILENAME, reinterpret_cast<TelvoParam>(transfer),
                             *name);
                }
                if (!openTarget(transfer, file, folder + *name)) {
                    setState(transfer, FILE_FAILED);
                    break;
                }
                if (window) {
                    int round = 0;
                    while (round < 20 && !transfer->nameTaken) {
                        sleepMs(session, 10);
                        ++round;
                    }
                    if (!transfer->nameTaken) {
                        if (auto beep = services(session).beep)
                            beep(3000, 100);
                        writeLog(session, "Timeout passing information to graphic interface");
                    }
                }
                break;
            }
            case kFileSkip:
                settle(true);
                break;
            case kFileSpeed:
                if (auto speed = decodeFileSpeed(packet.data(), packet.size())) {
                    transfer->speed = *speed;
                    post(session, transfer->window, UM_FILESPEED, 0, 0);
                }
                break;
            case kFileData: {
                size_t length = packet.size() - 1;
                // past the file's or the transfer's declared size: the file is not what was
                // offered, and nothing of it is kept
                if (transfer->filePosition + length > transfer->fileSize ||
                    transfer->bytesDone + length > limit) {
                    writeLog(session, "File from " + std::to_string(transfer->uin) + " (" +
                                          transfer->currentName +
                                          ") is longer than it was declared; removed");
                    if (file.isOpen())
                        file.discard();
                    setState(transfer, FILE_FAILED);
                    break;
                }
                if (!file.isOpen())
                    break;  // data of a skipped file
                if (!file.write(packet.data() + 1, length)) {
                    // what arrived so far stays on disk
                    settle(false);
                    break;
                }
                transfer->bytesDone.fetch_add(length);
                transfer->filePosition.fetch_add(length);
                transfer->bytesCounted.fetch_add(length);
                transfer->idleSeconds = 0;
                break;
            }
            default:
                break;
        }
        if (transfer->state == FILE_ASK_SKIP) {
            setState(transfer, FILE_SKIPPED);
            if (settle(true))
                transfer->link.sendFrame(encodeFileSkip(transfer->fileNumber));
        }
        // a pause (either side's speed 0) puts what arrived on the disk
        if (transfer->speed == 0 && file.isOpen())
            settle(false);
    }
    // the last piece of data; what could be written stays on disk
    settle(true);
    return writeFailed;
}

}  // namespace

void receiveThread(ICQSession* session, int fd, uint32_t address, uint16_t port,
                   const SlotPtr& slot) {
    Link first(fd);
    Bytes packet;
    ReadResult read = first.readFrame(packet, kMaxPeerPacket);
    // Called whether or not the read succeeded, and before the transfer itself, which may take
    // long.
    slot->done();
    auto handshake =
        read == ReadResult::Ok ? decodeHandshake(packet.data(), packet.size()) : std::nullopt;
    ICQUser* user = handshake
                        ? checkHandshake(session, handshake->uin, *handshake, address, port, "File")
                        : nullptr;
    auto holder = user ? waitingTransfer(session, user->uin) : nullptr;
    if (!holder)
        return;  // the link closes the connection
    TransferRecord* transfer = holder.get();
    // A value above 0 marks the record as taken, so waitingTransfer passes it over for a further
    // connection.
    transfer->thread = nextToken();
    transfer->socket = first.fd();
    transfer->link.takeOver(first);
    bool writeFailed = receiveFiles(transfer);
    transfer->link.close();
    transfer->socket = -1;
    uint8_t now = transfer->state;
    // The order matters. A write error comes first because bytesDone also counts bytes that were
    // only buffered; then a full count means received, and only a short count lets the last state
    // decide.
    if (writeFailed)
        setState(transfer, FILE_FAILED);
    else if (transfer->bytesDone == transfer->bytesTotal)
        setState(transfer, FILE_RECEIVED);
    else if (now == FILE_SKIPPED)
        setState(transfer, FILE_SKIPPED);
    else if (now == FILE_ASK_ABORT)
        setState(transfer, FILE_TERMINATED);
    else if (now == FILE_RECEIVING_DATA)
        setState(transfer, FILE_FAILED);
    // Cleared before the last state change, so whoever reacts to FILE_ENDED finds the record
    // without a thread.
    transfer->thread = -1;
    setState(transfer, FILE_ENDED);
}

}  // namespace telvo::peer
