#pragma once

#include <cstddef>
#include <cstdint>

#include "telvo/types.h"

namespace telvo::platform {

// Something that handles window messages: a Qt window, or a recorder in tests.
class MessageReceiver {
  public:
    virtual ~MessageReceiver() = default;
    virtual TelvoParam receive(uint32_t message, TelvoParam first, TelvoParam second) = 0;
};

// Where posted messages for a receiver are delivered: the Qt event loop of the
// interface thread, or a headless loop that a test drives.
class MessageLoop {
  public:
    virtual ~MessageLoop() = default;
    // Called from any thread, never with a registry lock held; must run
    // deliverQueued(window) later on the loop's own thread.
    virtual void schedule(TelvoWindow window) = 0;
};

// Frees the block carried by a posted message once it was delivered or dropped.
using ReleaseBlock = void (*)(void* block);

// Handle registry. Handles are never reused while the process runs, so a late
// post to a closed window can never reach a new one. The receiver and loop must
// outlive the registration; unregisterWindow waits for a delivery or send that
// another thread is making to the window, so after it returns both may go.
TelvoWindow registerWindow(MessageReceiver* receiver, MessageLoop* loop);
// After this returns no message reaches the receiver; queued ones are dropped.
void unregisterWindow(TelvoWindow window);
bool isWindow(TelvoWindow window);

// Queued delivery from any thread; per-receiver order is kept. False (and
// counted as dropped) when the window is 0 or gone.
bool postMessage(TelvoWindow window, uint32_t message, TelvoParam first, TelvoParam second);
// Like postMessage, but the second parameter is a heap block owned by the
// message: release(block) runs after delivery or when the message is dropped.
bool postOwnedMessage(TelvoWindow window, uint32_t message, TelvoParam first, void* block,
                      ReleaseBlock release);
// One message of a batch.
struct PostedMessage {
    uint32_t message;
    TelvoParam first;
    TelvoParam second;
};
// Posts count messages in order under one registry lock, as count postMessage
// calls would deliver them. False (all counted as dropped) when the window is 0 or gone.
bool postMessages(TelvoWindow window, const PostedMessage* messages, size_t count);
// Direct call on the calling thread (the interface thread); 0 when the window is gone.
TelvoParam sendMessage(TelvoWindow window, uint32_t message, TelvoParam first, TelvoParam second);

// Delivers the messages queued for one window when schedule() was called;
// loops call it from their thread. Messages posted while it runs are left for
// the next schedule(), so a window that posts to itself cannot starve the loop.
void deliverQueued(TelvoWindow window);

// Posts dropped so far (to 0 or a gone handle, or still queued at unregister).
uint64_t droppedMessageCount();
// Messages waiting for the window (0 when it is gone).
size_t queuedMessageCount(TelvoWindow window);
// The loop a window was registered with, or null when it is gone.
MessageLoop* windowLoop(TelvoWindow window);

}  // namespace telvo::platform
