// send-file: the file offer of the message window and, while it runs, the
// progress its transfer window shows.
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/control/controlrequests.h"
#include "core/control/operations.h"
#include "core/control/requestblock.h"
#include "core/peer/peerstate.h"
#include "core/peer/transferstate.h"
#include "core/session/sessionhooks.h"
#include "telvo/transfer.h"

namespace telvo::control {

namespace {

constexpr size_t kMaxDescription = 450;
constexpr size_t kMaxFileSpec = 1024;

class FileOffer final : public Operation {
  public:
    explicit FileOffer(std::weak_ptr<ICQTransfer> transfer) : m_transfer(std::move(transfer)) {}
    std::shared_ptr<ICQTransfer> transfer() const { return m_transfer.lock(); }

  private:
    std::weak_ptr<ICQTransfer> m_transfer;
};

std::vector<std::shared_ptr<ICQTransfer>> sendingTo(ICQSession* session, uint32_t uin) {
    std::vector<std::shared_ptr<ICQTransfer>> found;
    PeerState* peer = peer::state(session);
    if (peer == nullptr)
        return found;
    std::lock_guard lock(peer->mutex);
    for (const auto& transfer : peer->transfers)
        if (transfer->direction == FILE_SENDING && transfer->uin == uin)
            found.push_back(transfer);
    return found;
}

}  // namespace

// Fields: description, file spec (wildcards in its last part). Answer: the
// operation id.
int offerFiles(ICQSession* session, std::vector<uint8_t>& block) {
    std::string description, fileSpec;
    BlockReader reader(block);
    reader.text(description, kMaxDescription);
    reader.text(fileSpec, kMaxFileSpec);
    uint32_t uin = subjectOf(block);
    if (!reader.ok() || fileSpec.empty() || uin == 0)
        return -1;
    int open = 0;
    auto peerOpen = sessionHooks().contactPeerOpen;
    if (peerOpen == nullptr || peerOpen(session, uin, &open) != 0)
        return kNotContact;
    if (open == 0)
        return kNotReady;
    auto before = sendingTo(session, uin);
    if (ICQRequestFile(session, 0, uin, description.c_str(), fileSpec.c_str()) == 0)
        return -1;
    for (const auto& transfer : sendingTo(session, uin)) {
        if (std::find(before.begin(), before.end(), transfer) != before.end())
            continue;
        uint32_t id = addOperation(session, std::make_unique<FileOffer>(transfer));
        AnswerWriter(block).u32(id);
        return 0;
    }
    return -1;
}

// Subject: the operation id. Answer: state (0 once the transfer is gone),
// file number, file count, bytes done and in total (each as low and high 32
// bits), refused (1 when the contact said no).
int fileProgress(ICQSession* session, std::vector<uint8_t>& block) {
    uint32_t id = subjectOf(block);
    auto* offer = dynamic_cast<FileOffer*>(findOperation(session, id));
    if (offer == nullptr)
        return kUnknownOperation;
    auto transfer = offer->transfer();
    AnswerWriter answer(block);
    uint8_t state = transfer ? transfer->state.load() : 0;
    uint64_t done = transfer ? transfer->bytesDone.load() : 0;
    uint64_t total = transfer ? transfer->bytesTotal.load() : 0;
    answer.u8(state);
    answer.u32(transfer ? transfer->fileNumber.load() : 0);
    answer.u32(transfer ? transfer->fileCount.load() : 0);
    answer.u32(static_cast<uint32_t>(done));
    answer.u32(static_cast<uint32_t>(done >> 32));
    answer.u32(static_cast<uint32_t>(total));
    answer.u32(static_cast<uint32_t>(total >> 32));
    // every transfer in the list was made as a TransferRecord
    bool refused = transfer && static_cast<peer::TransferRecord*>(transfer.get())->refused.load();
    answer.u8(refused ? 1 : 0);
    if (refused || state == 0 || (state & FILE_RUNNING_BIT) == 0 || state == FILE_SENT ||
        state == FILE_FAILED || state == FILE_CANCELLED || state == FILE_TERMINATED ||
        state == FILE_TIMEDOUT || state == FILE_NOFILES)
        endOperation(session, id);
    return 0;
}

}  // namespace telvo::control
