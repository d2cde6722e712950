// Transfer states, the per-second tick and the end of transfers.
#include <chrono>
#include <thread>

#include "core/peer/transferstate.h"
#include "telvo/wm.h"

namespace telvo::peer {

namespace {

// Compared with ">", so the 121st tick without an idle reset is the one that times the transfer
// out.
constexpr uint32_t kIdleLimit = 120;
constexpr uint32_t kCancelDelay = 15;

// Copies the list under the mutex so callers can post, raise events and cancel links without
// holding it. The copied pointers also keep a record alive when it leaves the list during the
// loop. The cast relies on each list entry having been created as a TransferRecord.
std::vector<std::shared_ptr<TransferRecord>> snapshot(PeerState* peer) {
    std::vector<std::shared_ptr<TransferRecord>> all;
    std::lock_guard lock(peer->mutex);
    for (auto& transfer : peer->transfers)
        all.push_back(std::static_pointer_cast<TransferRecord>(transfer));
    return all;
}

void removeTransfer(PeerState* peer, const std::shared_ptr<TransferRecord>& transfer) {
    std::lock_guard lock(peer->mutex);
    peer->transfers.remove_if([&](const std::shared_ptr<ICQTransfer>& t) { return t == transfer; });
}

}  // namespace

// The state is stored before the event and the message go out, so a handler that reads the record
// sees the new one. The event number is the low seven bits plus one: 0x83 gives 4. The window gets
// the full value, top bit included.
void setState(TransferRecord* transfer, uint8_t newState) {
    ICQSession* session = transfer->session;
    transfer->state = newState;
    transfer->idleSeconds = 0;
    if (auto raise = services(session).fileEvent)
        raise(session, static_cast<ICQTransfer*>(transfer), (newState & 0x7F) + 1);
    post(session, transfer->window, UM_FILESTATE, reinterpret_cast<TelvoParam>(session), newState);
}

void sleepMs(ICQSession* session, int milliseconds) {
    if (session->timeSource)
        session->timeSource->sleepMs(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Only the listener and the links are cancelled; states and list entries stay as they are.
void stopTransfers(ICQSession* session) {
    PeerState* peer = state(session);
    if (!peer)
        return;
    cancelListener(peer->fileFd);
    for (auto& transfer : snapshot(peer)) transfer->link.cancel();
}

void cancelTransfers(ICQSession* session) {
    PeerState* peer = state(session);
    if (!peer)
        return;
    for (auto& transfer : snapshot(peer)) {
        // A record that is already cancelled raises no second event, but its link is cancelled all
        // the same.
        if ((transfer->state & 0x7F) != (FILE_CANCELLED & 0x7F)) {
            setState(transfer.get(), FILE_CANCELLED);
            post(session, transfer->window, UM_FILEENDED, 0, 0);
        }
        transfer->link.cancel();
    }
    // a record its thread or window still uses stays; the tick removes it
    // once both let go, as it does for any cancelled transfer
    std::lock_guard lock(peer->mutex);
    peer->transfers.remove_if([](const std::shared_ptr<ICQTransfer>& t) {
        return t->thread.load() <= 0 && t->window.load() == 0;
    });
}

}  // namespace telvo::peer

namespace telvo::transfer {

using namespace telvo::peer;

void secondTick(ICQSession* session) {
    PeerState* peer = state(session);
    if (!peer)
        return;
    for (auto& transfer : snapshot(peer)) {
        // fetch_add returns the old count, so the added 1 makes idle the value this tick has just
        // reached.
        uint32_t idle = transfer->idleSeconds.fetch_add(1) + 1;
        // The active time starts only once bytes were counted, which keeps the wait for the peer
        // out of it.
        if (transfer->bytesCounted != 0)
            transfer->activeSeconds.fetch_add(1);
        TelvoWindow window = transfer->window;
        post(session, window, UM_FILETICK, idle, reinterpret_cast<TelvoParam>(transfer.get()));
        switch (transfer->state & 0x7F) {
            case FILE_SENDING_DATA & 0x7F:
            case FILE_RECEIVING_DATA & 0x7F:
            case FILE_WAITING & 0x7F:
                // setState also resets the idle count, so the FILE_TIMEDOUT case below measures
                // its own delay from zero.
                if (idle > kIdleLimit)
                    setState(transfer.get(), FILE_TIMEDOUT);
                break;
            case FILE_CANCEL & 0x7F:  // also FILE_ENDED
                setState(transfer.get(), FILE_CANCELLED);
                post(session, window, UM_FILEENDED, 0, 0);
                transfer->link.cancel();
                break;
            case FILE_CANCELLED & 0x7F:
                // While a window is attached it is told again on each tick, and the record stays.
                // Only after the window is 0 can the record go, and then only when its thread has
                // ended.
                if (window) {
                    post(session, window, UM_FILEENDED, 0, 0);
                } else {
                    transfer->link.cancel();
                    // the thread still uses the record until it ends
                    if (transfer->thread.load() <= 0)
                        removeTransfer(peer, transfer);
                }
                break;
            case FILE_TIMEDOUT & 0x7F:
                // The link is cancelled on the 16th tick after the timeout. The reset makes that
                // repeat every 16 ticks while the state lasts.
                if (idle > kCancelDelay) {
                    transfer->link.cancel();
                    transfer->idleSeconds = 0;
                }
                break;
            case FILE_TERMINATED & 0x7F:  // also FILE_ASK_ABORT
                transfer->idleSeconds = 0;
                transfer->link.cancel();
                break;
            default:
                break;
        }
    }
}

// Stores the state directly, so unlike cancelTransfers it raises no event and posts nothing to the
// windows.
void cancelAll(ICQSession* session) {
    PeerState* peer = state(session);
    if (!peer)
        return;
    for (auto& transfer : snapshot(peer)) {
        transfer->state = FILE_CANCELLED;
        transfer->link.cancel();
    }
}

// Looks at the thread alone: a record goes even when a window is still set, and one with a running
// thread stays.
void removeAll(ICQSession* session) {
    PeerState* peer = state(session);
    if (!peer)
        return;
    std::lock_guard lock(peer->mutex);
    peer->transfers.remove_if(
        [](const std::shared_ptr<ICQTransfer>& t) { return t->thread.load() <= 0; });
}

int threadsAlive(ICQSession* session) {
    return peer::threadsAlive(session);
}

}  // namespace telvo::transfer

extern "C" int ICQSetFileSpeed(ICQTransfer* record, int speed) {
    try {
        auto* transfer = static_cast<telvo::peer::TransferRecord*>(record);
        if (!transfer || speed < 0 || speed > 100)
            return 0;
        // The speed is stored before the frame is sent, so it stays set when sending fails and 0
        // is returned.
        transfer->speed = static_cast<uint32_t>(speed);
        return transfer->link.sendFrame(telvo::peer::encodeFileSpeed(static_cast<uint16_t>(speed)))
                   ? 1
                   : 0;
    } catch (...) {
        return 0;
    }
}
