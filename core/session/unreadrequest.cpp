/*
 * Packs a session's unread contacts into the block the caller sent, low byte first, with as many
 * whole entries as fit.
 */
#include "core/session/unreadrequest.h"

#include <cstring>

#include "telvo/contacts.h"

namespace telvo::session {

namespace {

constexpr size_t kWritten = 3;
constexpr size_t kTotal = 5;
constexpr size_t kEntries = 7;
// 4 + 4 + 1 bytes; the nick follows without a terminator.
constexpr size_t kEntryHead = 9;  // UIN, count, nick length
// one round trip never counts more contacts than this
constexpr int kMaxContacts = 4096;

void put16(std::vector<uint8_t>& block, size_t at, uint32_t value) {
    block[at] = static_cast<uint8_t>(value);
    block[at + 1] = static_cast<uint8_t>(value >> 8);
}

void put32(std::vector<uint8_t>& block, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) block[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

int queryUnread(ICQSession* session, std::vector<uint8_t>& block) {
    if (block.size() < kEntries)
        return -1;
    std::vector<ICQUnread> items(kMaxContacts);
    int total = ICQQueryUnread(session, items.data(), kMaxContacts);
    // The total may exceed the array, so the loop stays within it while the header still reports
    // the total.
    int shown = total < kMaxContacts ? total : kMaxContacts;
    size_t at = kEntries;
    uint32_t written = 0;
    for (int i = 0; i < shown; ++i) {
        size_t nick = strnlen(items[i].nick, sizeof items[i].nick);
        // An entry is written whole or not at all: a nick of 5 needs 14 bytes, so after the 7
        // header bytes a block of 20 holds none.
        if (at + kEntryHead + nick > block.size())
            break;
        put32(block, at, items[i].uin);
        put32(block, at + 4, items[i].count);
        block[at + 8] = static_cast<uint8_t>(nick);
        std::memcpy(block.data() + at + kEntryHead, items[i].nick, nick);
        at += kEntryHead + nick;
        ++written;
    }
    // Clears what the request left behind the last entry; at can't pass the block's size.
    std::memset(block.data() + at, 0, block.size() - at);
    put16(block, kWritten, written);
    put16(block, kTotal, static_cast<uint32_t>(total > 0xFFFF ? 0xFFFF : total));
    return 0;
}

}  // namespace telvo::session
