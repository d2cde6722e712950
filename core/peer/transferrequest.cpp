// File requests and answers on the peer connection, and the file listener.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fnmatch.h>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "core/peer/transferstate.h"
#include "telvo/message.h"
#include "telvo/wm.h"

namespace telvo::peer {

namespace {

constexpr const char* kTag = "FILED";

// Runs for as long as the listener lives: opens the socket, publishes it, accepts connections
// until that ends, then withdraws it. Each accepted connection is handed to receiveThread.
void fileListenerThread(ICQSession* session) {
    PeerState* peer = state(session);
    uint16_t port = 0;
    ListenFailure failure;
    int fd = openListener(0, &port, &failure);
    if (fd < 0) {
        postNetError(session, mainWindow(session), failure.message(),
                     failure.location(184, 188, 192), errno);
    } else {
        // The port is stored before the descriptor: ensureFileListener waits for fileFd, and
        // acceptFile reads filePort right after it returns.
        peer->filePort = port;
        peer->fileFd = fd;
        session->fileSocket = fd;
        // When the socket is replaced while accepting, the callback updates both published copies.
        ListenerSocket listener{fd, port, [session, peer](int replacement) {
                                    peer->fileFd = replacement;
                                    session->fileSocket = replacement;
                                }};
        acceptConnections(
            session, listener, 217, kTag,
            [session](int client, uint32_t address, uint16_t remotePort, const SlotPtr& slot) {
                receiveThread(session, client, address, remotePort, slot);
            });
        // Read back because the socket may have been replaced; the descriptor opened at the start
        // need not be the one to close.
        fd = listener.fd;
    }
    // The published values are withdrawn before the socket is closed, so nobody picks up a
    // descriptor number that is no longer valid. fileRunning follows later, since clearing it
    // allows a new listener thread to start and publish its own values.
    peer->fileFd = -1;
    peer->filePort = 0;
    session->fileSocket = -1;
    if (fd >= 0)
        closeSocket(fd);
    peer->fileRunning = false;
    session->fileThread = -1;
}

// Splits at the byte 0xFE; "photos", 0xFE, "a.jpg", 0xFE, "1200" gives three fields. There is at
// least one field, even for empty text. The cast is needed because plain char may be signed, and
// 0xFE would then compare as -2.
std::vector<std::string> splitFields(const char* text) {
    std::vector<std::string> fields(1);
    for (const char* at = text; *at; ++at) {
        if (static_cast<uint8_t>(*at) == 0xFE)
            fields.emplace_back();
        else
            fields.back().push_back(*at);
    }
    return fields;
}

}  // namespace

// Puts a new record on the shared list and returns it for the caller to fill in. The searches
// match on direction, uin and state or sequence, so it is found only once those are set. The
// session must have a peer state, which is not tested here.
std::shared_ptr<TransferRecord> addTransfer(ICQSession* session) {
    auto transfer = std::make_shared<TransferRecord>();
    transfer->session = session;
    PeerState* peer = state(session);
    std::lock_guard lock(peer->mutex);
    peer->transfers.push_back(transfer);
    return transfer;
}

bool matchFiles(const std::string& fileSpec, std::vector<MatchedFile>& files) {
    files.clear();
    size_t cut = fileSpec.find_last_of("/\\");
    std::string folder = cut == std::string::npos ? "." : fileSpec.substr(0, cut);
    if (folder.empty())
        folder = "/";
    std::string pattern = cut == std::string::npos ? fileSpec : fileSpec.substr(cut + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    while (dirent* entry = ::readdir(dir)) {
        // With FNM_PERIOD a leading dot must be written out in the pattern, so "*" leaves out
        // hidden files.
        if (::fnmatch(pattern.c_str(), entry->d_name, FNM_PERIOD) != 0)
            continue;
        std::string path = folder + "/" + entry->d_name;
        // stat follows links, so a link to a regular file counts. Folders, devices and entries
        // that cannot be examined are left out silently.
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        files.push_back({path, entry->d_name, static_cast<uint64_t>(info.st_size)});
    }
    ::closedir(dir);
    // readdir returns entries in no defined order; sorting makes the sending order predictable.
    std::sort(files.begin(), files.end(),
              [](const MatchedFile& a, const MatchedFile& b) { return a.name < b.name; });
    // Nothing failed in this case, so errno is set by hand for ICQRequestFile, which posts it to
    // the window.
    if (files.empty())
        errno = ENOENT;
    return !files.empty();
}

bool ensureFileListener(ICQSession* session) {
    PeerState* peer = state(session);
    if (!peer || peer->stopping)
        return false;
    {
        std::lock_guard lock(peer->listenerStart);
        if (!peer->fileRunning) {
            peer->fileRunning = true;
            session->fileThread = nextToken();
            if (!peer->threads.start([session] { fileListenerThread(session); })) {
                peer->fileRunning = false;
                session->fileThread = -1;
                return false;
            }
        }
    }
    waitWithin(kListenerStartDeadline, [peer] { return peer->fileFd >= 0 || !peer->fileRunning; });
    if (peer->fileFd < 0)
        writeLog(session, "The file listener did not start in time");
    return peer->fileFd >= 0;
}

// Packs the offer into one message text, description, name and size with 0xFE between them, which
// acceptFile takes apart again. The sequence number goes along because the answer has to name it.
// An undecodable request is dropped.
void fileRequestReceived(ICQSession* session, ICQUser* user, const PeerPacket& packet) {
    auto request = decodeFileRequest(packet.trailer);
    if (!request)
        return;
    std::string text = packet.text;
    text.push_back(static_cast<char>(0xFE));
    text += request->name;
    text.push_back(static_cast<char>(0xFE));
    text += std::to_string(request->totalSize);
    if (auto deliver = services(session).deliverMessage)
        deliver(session, user->uin, MSG_FILE, text.size(), text.data(), request->sequence, 0);
}

bool acceptFile(ICQSession* session, ICQUser* user, ICQMessage* message,
                const std::shared_ptr<PeerConnection>& connection) {
    std::vector<std::string> fields = splitFields(message->text);
    // A missing or non-numeric size counts as 0 and so passes the space check.
    uint64_t offered = fields.size() > 2 ? std::strtoull(fields[2].c_str(), nullptr, 10) : 0;
    std::string folder = receivedFolder(session);
    // Checked before anything is started or recorded: 5000 bytes offered with 4096 free only sends
    // the refusal and leaves no record behind.
    if (uint64_t room = freeSpace(folder); offered > room) {
        std::string reason = "Not enough disk space: " + std::to_string(offered) +
                             " bytes offered, " + std::to_string(room) + " free";
        writeLog(session, "File from " + std::to_string(user->uin.load()) + " refused (" + folder +
                              "): " + reason);
        refuseFile(session, connection, message->sequence, reason.c_str());
        return false;
    }
    if (!ensureFileListener(session))
        return false;
    // Added only once the listener is up, so a failure there leaves no waiting record. It is
    // filled in before the answer is sent, since the sender may connect at once and
    // waitingTransfer looks for exactly this direction, state and uin.
    auto transfer = addTransfer(session);
    transfer->direction = FILE_RECEIVING;
    transfer->state = FILE_WAITING;
    transfer->uin = user->uin;
    transfer->bytesTotal = offered;
    transfer->fileCount = 1;
    transfer->text = fields.size() > 1 ? fields[1] : std::string();
    // no pause before the answer: ensureFileListener returned with the socket
    // already listening, so the sender's connection is queued even before accept
    uint16_t port = state(session)->filePort;
    Bytes trailer =
        fileAnswerTrailer(trailerHead(session, *connection, 0, false), port, message->sequence);
    Bytes packet = encodeMessage(session->uin, PEER_CMD_ACK, MSG_FILE, "", trailer);
    bool sent = connection->link.sendFrame(Bytes(packet.begin() + 2, packet.end()));
    // Opened after the answer, so the sender does not wait for it. The receiving thread may be
    // running already; it reads transfer->window anew for each file.
    if (auto open = services(session).openTransferWindow)
        transfer->window = open(session, static_cast<ICQTransfer*>(transfer.get()));
    return sent;
}

bool refuseFile(ICQSession* session, const std::shared_ptr<PeerConnection>& connection,
                uint32_t sequence, const char* reason) {
    TrailerHead head = trailerHead(session, *connection, 0, false);
    head.statusCode = 1;
    Bytes packet = encodeMessage(session->uin, PEER_CMD_ACK, MSG_FILE,
                                 toRemote(session, reason ? reason : "", connection->uin),
                                 fileAnswerTrailer(head, 0, sequence));
    return connection->link.sendFrame(Bytes(packet.begin() + 2, packet.end()));
}

void fileAnswerReceived(ICQSession* session, ICQUser* user, const PeerPacket& packet) {
    // Each value is empty when it cannot be read from the trailer. A refusal needs only the first
    // and the sequence; starting to send needs all three.
    auto listener = trailerU16(packet.trailer, 17);
    auto port = trailerU32(packet.trailer, 28);
    auto sequence = trailerU32(packet.trailer, 32);
    // a refusal: the reason is not shown, the offer only notes it
    if (user && listener && *listener == 0 && sequence) {
        std::lock_guard lock(state(session)->mutex);
        for (auto& candidate : state(session)->transfers)
            if (candidate->direction == FILE_SENDING && candidate->uin == user->uin &&
                candidate->sequence == *sequence)
                static_cast<TransferRecord*>(candidate.get())->refused = true;
    }
    if (!user || !listener || *listener == 0 || !port || !sequence)
        return;
    PeerState* peer = state(session);
    std::shared_ptr<TransferRecord> transfer;
    {
        // Direction, uin and sequence must all match, so a user can answer only offers made to
        // him. The lock covers just the search and is released before the thread is started.
        std::lock_guard lock(peer->mutex);
        for (auto& candidate : peer->transfers) {
            if (candidate->direction == FILE_SENDING && candidate->uin == user->uin &&
                candidate->sequence == *sequence)
                transfer = std::static_pointer_cast<TransferRecord>(candidate);
        }
    }
    // A repeated answer while the file is already being sent is ignored.
    if (!transfer || transfer->thread.load() > 0)
        return;
    // Set before the start, as sendThread resets it to -1 when it ends; a later assignment could
    // overwrite that. The lambda's shared pointer keeps the record alive for the thread.
    transfer->thread = nextToken();
    auto listenerPort = static_cast<uint16_t>(*port);
    if (!peer->threads.start([transfer, listenerPort] { sendThread(transfer, listenerPort); })) {
        transfer->thread = -1;
        postFatal(session, mainWindow(session), 7504, 316, "PTCP");
    }
}

}  // namespace telvo::peer

using namespace telvo::peer;

extern "C" int ICQRequestFile(ICQSession* session, TelvoWindow window, uint32_t uin,
                              const char* description, const char* fileSpec) {
    try {
        if (!state(session) || !fileSpec)
            return 0;
        auto connection = connectionFor(session, uin);
        if (!connection)
            return 0;
        std::vector<MatchedFile> files;
        if (!matchFiles(fileSpec, files)) {
            post(session, window, UM_FILEREQUEST, errno, 1);
            return 0;
        }
        uint64_t total = 0;
        for (const auto& file : files) total += file.size;
        uint32_t sequence = connection->nextRequest();
        std::string name = toRemote(session, fileSpecName(fileSpec), uin);
        Bytes trailer =
            fileRequestTrailer(trailerHead(session, *connection, kDefaultMessageFlags, true), name,
                               static_cast<uint32_t>(total), sequence);
        Bytes packet =
            encodeMessage(session->uin, PEER_CMD_MESSAGE, MSG_FILE,
                          toRemote(session, description ? description : "", uin), trailer);
        if (packet.size() - 2 > kMaxPeerPacket)
            return 0;
        // listed before the request leaves: an answer that comes back at once
        // (the sending thread may be held up on a busy machine) finds its offer
        auto transfer = std::make_shared<TransferRecord>();
        transfer->session = session;
        transfer->direction = FILE_SENDING;
        transfer->state = FILE_REQUESTED;
        transfer->sequence = sequence;
        transfer->uin = uin;
        transfer->bytesTotal = total;
        transfer->text = fileSpec;
        transfer->requestWindow = window;
        PeerState* peer = state(session);
        {
            std::lock_guard lock(peer->mutex);
            peer->transfers.push_back(transfer);
        }
        if (!connection->link.sendFrame(Bytes(packet.begin() + 2, packet.end()))) {
            std::lock_guard lock(peer->mutex);
            peer->transfers.remove(transfer);
            return 0;
        }
        ensureFileListener(session);
        return 1;
    } catch (...) {
        return 0;
    }
}
