// Pieces shared by the harnesses that feed a byte stream to code that reads a
// socket: the socket itself, a scratch working folder, and a session whose
// main window takes every message at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "telvo/session.h"
#include "telvo/types.h"

namespace telvo::fuzz {

constexpr uint32_t kOwnUin = 1001;
constexpr uint32_t kContactUin = 4242;
constexpr uint32_t kSessionId = 0x01020304;

// A connected stream socket holding the bytes, its other end already shut, as
// a peer that wrote them and went would leave it; -1 when none could be made.
int socketWith(const uint8_t* data, size_t size);

// Moves the process into a folder of its own (once), where the files a
// harness makes land.
void enterScratchFolder(const char* purpose);

// A window registered with a loop that delivers at once on the posting thread,
// so code that waits for a window to take a message goes on without a pump.
// The handler sees every message; posted blocks are freed after it.
using WindowHandler = std::function<void(uint32_t message, TelvoParam first, TelvoParam second)>;
TelvoWindow immediateWindow(WindowHandler handler);

// A session that counts as logged on (session number kSessionId) to a server
// at 127.0.0.1:9, where nothing listens, with one confirmed contact
// (kContactUin); not running, so nothing waits for a main window; made once.
ICQSession* serverSession();

// A running session with one confirmed contact (kContactUin), the peer
// subsystem attached and an immediate main window; made once.
ICQSession* peerSession();

}  // namespace telvo::fuzz
