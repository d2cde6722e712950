/*
 * Adapts the platform's per-UIN channel to the session's queue interface. A polled request waits
 * in a one-element look-ahead until it is read, and one that names a client is also kept aside so
 * that a later reply can find it. These members have no lock, so testing, reading and replying
 * belong on one thread.
 */
#include "core/session/commandqueue.h"

#include <optional>

#include "platform/commandchannel.h"

namespace telvo::session {

namespace {

// The session's view of the platform's per-UIN channel: one request at a
// time, read without waiting (the channel itself bounds a slow client).
class ChannelQueue final : public CommandQueue {
  public:
    explicit ChannelQueue(std::unique_ptr<platform::CommandChannelServer> server)
        : m_server(std::move(server)) {}

    platform::CommandChannelServer* server() override { return m_server.get(); }

    bool waiting() override {
        // The polled request is kept, so read() delivers it instead of losing it.
        if (!m_next)
            m_next = m_server->poll(0);
        return m_next.has_value();
    }

    bool read(QueueElement* element) override {
        if (!m_next)
            m_next = m_server->poll(0);
        if (!m_next)
            return false;
        element->request = m_next->code;
        element->value = m_next->value;
        element->block = m_next->data;
        element->client = m_next->client;
        // One client request is remembered at a time: reading a second before answering the first
        // replaces it, and the first reply is then dropped.
        if (m_next->client != 0)
            m_waiting = *m_next;
        m_next.reset();
        return true;
    }

    void reply(const QueueElement& element, const std::vector<uint8_t>& block) override {
        if (!m_waiting || m_waiting->client != element.client)
            return;
        m_server->reply(*m_waiting, block);
        // Forgetting the request makes a second reply to it do nothing.
        m_waiting.reset();
    }

  private:
    std::unique_ptr<platform::CommandChannelServer> m_server;
    std::optional<platform::CommandRequest> m_next;
    std::optional<platform::CommandRequest> m_waiting;
};

}  // namespace

QueueOpen createCommandQueue(uint32_t uin, std::unique_ptr<CommandQueue>* queue) {
    platform::CommandChannelServer::Open result = platform::CommandChannelServer::Open::Failed;
    auto server = platform::CommandChannelServer::create(uin, &result);
    // Tested before the null check, which would otherwise turn Exists into Failed.
    if (result == platform::CommandChannelServer::Open::AlreadyExists)
        return QueueOpen::Exists;
    if (!server || result != platform::CommandChannelServer::Open::Created)
        return QueueOpen::Failed;
    *queue = std::make_unique<ChannelQueue>(std::move(server));
    return QueueOpen::Created;
}

bool postToCommandQueue(uint32_t uin, uint32_t request, int64_t value) {
    return platform::sendCommand(uin, request, value) == platform::CommandResult::Sent;
}

}  // namespace telvo::session
