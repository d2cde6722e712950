// How long each step of the peer path may take before it counts as failed.
//
// Sized for a machine whose load is four times its cores: a thread then gets
// about a fifth of a core and may wait several scheduler periods before it
// runs at all, so a step that takes milliseconds on an idle machine can take
// a second or more. Every bound here leaves ten times that or more; the ones
// that a stranger can hold (the handshake) stay short enough that slots come
// free again. A step that misses its deadline says which step it was.
#pragma once

#include <chrono>
#include <thread>

namespace telvo::peer {

// Connecting to a contact's listener (peer, chat and file connections).
constexpr std::chrono::milliseconds kConnectDeadline{20000};
// A connection that came in has sent its whole handshake.
constexpr std::chrono::seconds kHandshakeDeadline{30};
// A listener thread of our own (peer, chat, file) is listening.
constexpr std::chrono::seconds kListenerStartDeadline{10};
// The thread of a contact's replaced connection has let go of it.
constexpr std::chrono::seconds kReplacedConnectionDeadline{10};
// A peer that stops reading makes sends fail after this long.
constexpr int kSendTimeoutSeconds = 20;

// Polls done every 10 ms until it holds or limit passed; its last answer.
template <class Done>
bool waitWithin(std::chrono::steady_clock::duration limit, Done done) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace telvo::peer
