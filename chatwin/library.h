// What the windows of this library share: the calls into the core (a table
// tests replace), the interface thread, texts and the open windows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QImage>
#include <QString>

#include "telvo/chat.h"
#include "telvo/transfer.h"

namespace telvo::chatwin {

// The core's chat and transfer exports; the real ones by default.
struct CoreCalls {
    int (*sendLine)(ICQChatSession* chat, char* text) = nullptr;
    int (*sendBytes)(ICQChatSession* chat, const void* data, int length) = nullptr;
    void (*windowClosed)(ICQChatSession* chat) = nullptr;
    int (*setFileSpeed)(ICQTransfer* transfer, int speed) = nullptr;
};
CoreCalls& core();
const CoreCalls& realCore();

// The chat-system handle: the four chat bitmaps (images, so any thread may
// make them).
struct ChatSystem {
    static constexpr int kBitmaps = 4;
    QImage bitmaps[kBitmaps];
};
ChatSystem* makeChatSystem();

// Runs make on the interface thread and returns what it made: at once on that
// thread, else posted and waited for (bounded); 0 when it did not run in time,
// in which case it never runs.
uint32_t onInterface(const std::function<uint32_t()>& make, int timeoutMs = 5000);

// Texts: the core's string table, else the fallback.
QString coreText(int id, const char* fallback);
// This library's table.
QString chatText(int id);

// Numbers with a full stop between groups of three digits; 0 is empty.
QString groupedNumber(uint64_t value);
// "%02d:%02d:%02d" with the hours modulo 60.
QString clockText(uint64_t seconds);

}  // namespace telvo::chatwin
