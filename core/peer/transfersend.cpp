// The sending side of a file connection.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/peer/transferstate.h"
#include "telvo/wm.h"

namespace telvo::peer {

namespace {

// Takes plain values so that the atomic speed is converted in the call; std::min would not accept
// the two different types.
uint32_t smaller(uint32_t a, uint32_t b) {
    return a < b ? a : b;
}

// Control packets the receiver may send at any time.
void handleControl(TransferRecord* transfer, const Bytes& packet) {
    if (packet.empty())
        return;
    ICQSession* session = transfer->session;
    switch (packet[0]) {
        case kFileStartAnswer:
            if (auto answer = decodeFileStartAnswer(packet.data(), packet.size())) {
                // The answer to the start packet can only lower the speed: 100 here and 60 there
                // give 60, while 100 there leaves 60 here unchanged.
                if (answer->speed < transfer->speed)
                    transfer->speed = answer->speed;
                post(session, transfer->window, UM_FILESPEED, 0, 0);
            }
            break;
        case kFileSkip:
            // Ends the current file only: pace and sendData stop on the changed state, and
            // sendThread goes on with the next file.
            setState(transfer, FILE_SKIPPED);
            break;
        case kFileSpeed:
            if (auto speed = decodeFileSpeed(packet.data(), packet.size())) {
                // Unlike the start answer, this may also raise the speed, for instance from 0 to
                // end a pause. Values above 100 are cut to 100, which pace takes as full speed.
                transfer->speed = *speed > 100 ? 100 : *speed;
                post(session, transfer->window, UM_FILESPEED, 0, 0);
            }
            break;
        default:
            break;
    }
}

// Reads a control packet when one is waiting; false when the connection failed.
bool pollControl(TransferRecord* transfer) {
    // Returns at once when nothing has arrived, so polling does not slow the sending. At most one
    // packet is handled per call; further ones wait for the next poll.
    if (!transfer->link.readable(0))
        return true;
    Bytes packet;
    if (transfer->link.readFrame(packet, kMaxFilePacket) != ReadResult::Ok)
        return false;
    handleControl(transfer, packet);
    return true;
}

// Sends packet 2 and reads the answer; the offset to start from, or -1 to skip
// the file, or -2 on failure.
int64_t announce(TransferRecord* transfer, const MatchedFile& file, int fd) {
    ICQSession* session = transfer->session;
    transfer->fileNumber.fetch_add(1);
    transfer->currentName = file.name;
    if (TelvoWindow window = transfer->window) {
        // Cleared before the post so that the window's confirmation is not lost. The wait lasts at
        // most 60 * 10 ms and is left out when the post failed.
        transfer->nameTaken = false;
        if (postText(session, window, UM_FILENAME, reinterpret_cast<TelvoParam>(transfer),
                     file.name)) {
            for (int round = 0; round < 60 && !transfer->nameTaken; ++round) sleepMs(session, 10);
        }
    }
    // Asks the open descriptor, not the path, so the announced size belongs to the very file that
    // will be read, even if the name was given to another one meanwhile.
    struct stat info {};
    ::fstat(fd, &info);
    transfer->fileSize = static_cast<uint64_t>(info.st_size);
    if (!transfer->link.sendFrame(encodeFileInfo(
            {file.name, static_cast<uint32_t>(info.st_size), transfer->speed.load()})))
        return -2;
    Bytes packet;
    // The answer can take long, as the receiver may be asking its user about an existing file.
    // Speed packets arriving meanwhile are applied; a packet of another kind fails the file.
    for (;;) {
        if (transfer->link.readFrame(packet, kMaxFilePacket) != ReadResult::Ok)
            return -2;
        if (packet.empty())
            return -2;
        if (packet[0] == kFileResume)
            break;
        // the receiver skips a file it already has: go on with the next one
        if (packet[0] == kFileSkip)
            return -1;
        if (packet[0] == kFileSpeed)
            handleControl(transfer, packet);
        else
            return -2;
    }
    auto answer = decodeFileResume(packet.data(), packet.size());
    // For a file of 1000 bytes an offset of 1500 is refused. Exactly 1000 is allowed: the receiver
    // has everything, and sendData finds the end of the file at once.
    if (!answer || answer->offset > static_cast<uint64_t>(info.st_size))
        return -2;
    transfer->filesAnswered.fetch_add(1);
    transfer->filePosition = answer->offset;
    // What the receiver already holds counts as done, but not in bytesCounted, which grows only
    // with data really sent.
    transfer->bytesDone.fetch_add(answer->offset);
    transfer->speed = smaller(transfer->speed, answer->speed);
    // framedRun reads from the current position, so this is what makes a resumed file start at the
    // right byte.
    if (::lseek(fd, answer->offset, SEEK_SET) < 0)
        return -2;
    return answer->offset;
}

// Applies the speed after a block: full speed polls once, 0 waits for a change.
bool pace(TransferRecord* transfer) {
    // At speed 90 the wait is 100 - 90 = 10 rounds of 50 ms, half a second per block. False means
    // only that the connection failed; a stop or a changed state returns true and is left for
    // sendData to judge.
    ICQSession* session = transfer->session;
    uint32_t speed = transfer->speed;
    if (speed >= 100)
        return pollControl(transfer);
    for (uint32_t round = 0; speed == 0 || round < 100 - speed; ++round) {
        // Control packets are read in each round, so a skip or a new speed gets through even
        // during a pause.
        if (!pollControl(transfer))
            return false;
        if (!session->running || transfer->state != FILE_SENDING_DATA)
            return true;
        sleepMs(session, 50);
        // Only a pause ends early on a new speed. Otherwise the value copied at the start holds
        // for this block, and the change counts from the next.
        if (speed == 0 && transfer->speed != 0)
            break;
    }
    return true;
}

// At full speed the file is read in large pieces and sent as a run of whole
// data packets; otherwise block by block with the waits between them.
constexpr size_t kBlocksPerRun = 32;

// Reads up to blocks data packets and frames them into out; the data bytes,
// 0 at the end of the file, -1 on a read error.
ssize_t framedRun(int fd, size_t blocks, Bytes& data, Bytes& out) {
    // The buffers belong to sendData and are reused, so a run normally needs no new memory. The
    // size set here is also the most that is read.
    data.resize(blocks * kFileBlock);
    size_t have = 0;
    // A single read may return less than asked, so reading goes on until the buffer is full or the
    // file ends. Otherwise short blocks could appear in the middle of a file.
    while (have < data.size()) {
        ssize_t got = ::read(fd, data.data() + have, data.size() - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        have += static_cast<size_t>(got);
    }
    out.clear();
    // Each frame is a 16-bit length, the packet type and the data. The length includes the type
    // byte, so 500 bytes of data give 501. Only the last frame of a run can be shorter than a
    // block.
    for (size_t at = 0; at < have; at += kFileBlock) {
        size_t part = std::min(kFileBlock, have - at);
        Writer(out)
            .u16(static_cast<uint32_t>(part + 1))
            .u8(kFileData)
            .bytes(data.data() + at, part);
    }
    return static_cast<ssize_t>(have);
}

void sendData(TransferRecord* transfer, int fd) {
    ICQSession* session = transfer->session;
    setState(transfer, FILE_SENDING_DATA);
    Bytes data;
    Bytes frames;
    for (;;) {
        // Chosen anew for each run, so a changed speed takes effect at the next one. At full speed
        // 32 blocks go out before the state is looked at again; when slowed down, it is checked
        // after each block.
        size_t blocks = transfer->speed >= 100 ? kBlocksPerRun : 1;
        ssize_t got = framedRun(fd, blocks, data, frames);
        // The state stays FILE_SENDING_DATA, which sendThread takes as success and turns into
        // FILE_SENT.
        if (got == 0)
            return;  // the whole file went out
        if (got < 0 || !transfer->link.sendRaw(frames.data(), frames.size())) {
            setState(transfer, FILE_FAILED);
            return;
        }
        // Counted only after the run was sent, so a failed run does not show as progress.
        transfer->filePosition.fetch_add(static_cast<uint64_t>(got));
        transfer->bytesDone.fetch_add(static_cast<uint64_t>(got));
        transfer->bytesCounted.fetch_add(static_cast<uint64_t>(got));
        transfer->idleSeconds = 0;
        if (!pace(transfer)) {
            setState(transfer, FILE_FAILED);
            return;
        }
        // Read once, so that both tests below judge the same value even if another thread changes
        // the state in between.
        uint8_t now = transfer->state;
        if (now == FILE_ASK_SKIP) {
            // Skip pressed on this side: as if the receiver had asked
            transfer->link.sendFrame(encodeFileSkip(transfer->fileNumber));
            setState(transfer, FILE_SKIPPED);
            return;
        }
        // A state set elsewhere, such as a skip by the receiver, is left as it is for sendThread
        // to act on.
        if (!session->running || now != FILE_SENDING_DATA)
            return;
    }
}

}  // namespace

void sendThread(const std::shared_ptr<TransferRecord>& holder, uint16_t port) {
    TransferRecord* transfer = holder.get();
    ICQSession* session = transfer->session;
    if (auto open = services(session).openTransferWindow)
        transfer->window = open(session, static_cast<ICQTransfer*>(transfer));
    ensureFileListener(session);
    ICQUser* user = findUser(session, transfer->uin);
    uint32_t address = user ? ICQQueryUserIP(user) : 0;
    if (address) {
        setState(transfer, FILE_CONNECTING);
        int fd = connectTo(address, port);
        if (fd < 0) {
            writeLog(session,
                     "File to " + std::to_string(transfer->uin) +
                         ": connecting to its file listener failed: " + std::strerror(errno));
            setState(transfer, FILE_FAILED);
        } else {
            transfer->link.adopt(fd);
            transfer->link.setCoalescing(true);
            transfer->socket = fd;
            setState(transfer, FILE_HANDSHAKE);
            uint16_t ownPort = state(session)->filePort;
            Handshake handshake;
            handshake.filePort = ownPort ? ownPort : session->tcpPort.load();
            handshake.uin = session->uin;
            handshake.hostAddress = session->hostAddress;
            handshake.publicAddress = session->publicAddress;
            handshake.port = handshake.filePort;
            std::vector<MatchedFile> files;
            std::string nick = readString(session, nullptr, "NICK", "");
            if (!transfer->link.sendFrame(encodeHandshake(handshake))) {
                setState(transfer, FILE_FAILED);
            } else if (!matchFiles(transfer->text, files)) {
                writeLog(session, "Can't find any file to send (" + transfer->text + ")");
                setState(transfer, FILE_NOFILES);
            } else if (!nick.empty()) {
                uint64_t total = 0;
                for (const auto& file : files) total += file.size;
                transfer->fileCount = static_cast<uint32_t>(files.size());
                transfer->bytesTotal = total;
                transfer->speed =
                    static_cast<uint32_t>(readInt(session, nullptr, "File:Speed", 100));
                bool started = transfer->link.sendFrame(
                    encodeFileStart({static_cast<uint32_t>(files.size()),
                                     static_cast<uint32_t>(total), transfer->speed.load(), nick}));
                Bytes packet;
                while (started) {
                    if (transfer->link.readFrame(packet, kMaxFilePacket) != ReadResult::Ok) {
                        started = false;
                        break;
                    }
                    handleControl(transfer, packet);
                    if (!packet.empty() && packet[0] == kFileStartAnswer)
                        break;
                }
                if (!started) {
                    writeLog(session, "Error receiving handshake packet");
                    setState(transfer, FILE_FAILED);
                } else {
                    setState(transfer, FILE_SENT);
                }
                for (const auto& file : files) {
                    if (!session->running || transfer->state != FILE_SENT)
                        break;
                    setState(transfer, FILE_HANDSHAKE);
                    int in = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
                    if (in < 0) {
                        setState(transfer, FILE_FAILED);
                        break;
                    }
                    int64_t offset = announce(transfer, file, in);
                    if (offset == -2)
                        setState(transfer, FILE_FAILED);
                    else if (offset == -1)
                        setState(transfer, FILE_SKIPPED);
                    else if (transfer->state == FILE_HANDSHAKE)
                        sendData(transfer, in);
                    if (transfer->state == FILE_ASK_SKIP) {
                        // Skip pressed before the data began
                        transfer->link.sendFrame(encodeFileSkip(transfer->fileNumber));
                        setState(transfer, FILE_SKIPPED);
                    }
                    ::close(in);
                    uint8_t now = transfer->state;
                    if (now == FILE_SENDING_DATA || now == FILE_SKIPPED)
                        setState(transfer, FILE_SENT);
                }
            }
        }
    }
    transfer->link.close();
    transfer->socket = -1;
    transfer->thread = -1;
    setState(transfer, FILE_ENDED);
}

}  // namespace telvo::peer
