// The session's end of its per-UIN command channel, as the timer thread sees it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace telvo::platform {
class CommandChannelServer;
}

namespace telvo::session {

// Request codes of the command channel.
enum : uint32_t {
    kRequestShowLogon = 1,
    kRequestShow = 2,
    kRequestClose = 3,
    kRequestMode = 4,
    kRequestReply = 5,
};

// One element as the channel delivers it: the code, the data value (request 4's
// status), and for request 5 the shared block, answered through reply().
struct QueueElement {
    uint32_t request = 0;
    int64_t value = 0;
    std::vector<uint8_t> block;
    uint64_t client = 0;
};

class CommandQueue {
  public:
    virtual ~CommandQueue() = default;
    // True when at least one element waits; never blocks.
    virtual bool waiting() = 0;
    // Reads one element (bounded wait); false when none could be read.
    virtual bool read(QueueElement* element) = 0;
    // Sends the answered block of a request 5 back to its client.
    virtual void reply(const QueueElement& element, const std::vector<uint8_t>& block) = 0;
    virtual platform::CommandChannelServer* server() = 0;
};

enum class QueueOpen { Created, Exists, Failed };

// Creates the channel for the UIN; Exists when another instance holds it.
QueueOpen createCommandQueue(uint32_t uin, std::unique_ptr<CommandQueue>* queue);
// Writes one element without a reply (requests 1 to 4) to the UIN's running session.
bool postToCommandQueue(uint32_t uin, uint32_t request, int64_t value);

}  // namespace telvo::session
