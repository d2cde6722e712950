// The file transfer's internal record and helpers shared by its files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/peer/codec/filepackets.h"
#include "core/peer/peerstate.h"
#include "telvo/transfer.h"

namespace telvo::peer {

struct TransferRecord : ICQTransfer {
    Link link;
    TelvoWindow requestWindow = 0;
    // the peer refused the offer: nothing else changes, only telvo-ctl reads it
    std::atomic<bool> refused{false};
};

// A state change: file event, idle reset and UM_FILESTATE to the window.
void setState(TransferRecord* transfer, uint8_t newState);
void sleepMs(ICQSession* session, int milliseconds);

// Normal files matching a file spec (wildcards in its last component),
// sorted by name; false with errno on a search error or when nothing matches.
struct MatchedFile {
    std::string path;
    std::string name;
    uint64_t size = 0;
};
bool matchFiles(const std::string& fileSpec, std::vector<MatchedFile>& files);

// Starts the file listener when it does not run; true once its socket is there.
bool ensureFileListener(ICQSession* session);
void receiveThread(ICQSession* session, int fd, uint32_t address, uint16_t port,
                   const SlotPtr& slot);
void sendThread(const std::shared_ptr<TransferRecord>& transfer, uint16_t port);

std::shared_ptr<TransferRecord> addTransfer(ICQSession* session);

// The folder received files go to (created when missing), with its "/".
std::string receivedFolder(ICQSession* session);
// Bytes free for this user in folder; UINT64_MAX when unknown.
uint64_t freeSpace(const std::string& folder);

}  // namespace telvo::peer
