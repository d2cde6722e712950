// Two (or more) sessions on loopback with the peer subsystem attached and the
// rest of the core replaced by recording fakes.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/peer/peerstate.h"
#include "telvo/chat.h"
#include "telvo/clock.h"
#include "telvo/message.h"
#include "telvo/peer.h"
#include "telvo/session.h"
#include "telvo/transfer.h"
#include "telvo/user.h"
#include "telvo/wm.h"

namespace peertest {

struct Delivered {
    uint32_t uin;
    uint16_t type;
    std::string text;
    uint32_t sequence;
    uint16_t flags;
};

struct Posted {
    TelvoWindow window;
    uint32_t message;
    TelvoParam first;
    TelvoParam second;
    std::string text;  // owned posts
};

// Sleeps are counted, never slept.
class CountingClock : public telvo::Clock {
  public:
    telvo::DateTime now() override { return {}; }
    void sleepMs(int milliseconds) override { m_total += milliseconds; }
    long total() const { return m_total; }

  private:
    std::atomic<long> m_total{0};
};

// Waits up to timeout for the predicate.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

class TestPeer {
  public:
    explicit TestPeer(uint32_t uin);
    ~TestPeer();

    ICQSession* session() { return m_session; }
    uint32_t uin() const { return m_session->uin; }
    uint16_t port() const { return static_cast<uint16_t>(m_session->tcpPort.load()); }

    // A contact at 127.0.0.1 that is online (mode 0) and reachable at port.
    ICQUser* addContact(uint32_t uin, uint16_t port, uint32_t flags = 0);
    ICQUser* user(uint32_t uin);
    void knowEachOther(TestPeer& other);

    void set(const std::string& key, const std::string& value, const char* application = nullptr);

    // Recorded calls.
    std::vector<Delivered> delivered();
    std::vector<Posted> posted(uint32_t message);
    std::vector<std::string> logLines();
    std::vector<std::string> awayTexts();
    std::vector<int> fileEvents();
    std::vector<int> systemEvents();
    bool logged(const std::string& part);

    // The transfer window handle given to new transfers (0: none), and the
    // answer that window gives to an existing file.
    std::atomic<TelvoWindow> transferWindow{0};
    std::atomic<uint8_t> existingDecision{FILE_DECIDE_RESUME};
    std::atomic<bool> acceptAll{false};
    std::atomic<int> awayCount{0};
    // The transfer window presses Skip when it is shown this file name.
    std::string skipOnName;

    static TestPeer* of(ICQSession* session);

    // Filled by the fakes.
    std::mutex mutex;
    std::vector<Delivered> m_delivered;
    std::vector<Posted> m_posted;
    std::vector<std::string> m_log;
    std::vector<std::string> m_away;
    std::vector<int> m_fileEvents;
    std::vector<int> m_systemEvents;
    std::map<std::string, std::string> m_settings;
    std::map<uint32_t, ICQUser*> m_users;

  private:
    ICQSession* m_session;
};

// A filed message record made by hand (the contacts part owns real ones).
std::unique_ptr<ICQMessage, void (*)(ICQMessage*)> makeMessage(uint16_t type,
                                                               const std::string& text,
                                                               uint32_t sequence);

// The headless chat window: opens a window per chat, takes lines at once and
// closes when the chat ends.
void installHeadlessChatWindows();
std::vector<ICQChatSession*> openedChats(ICQSession* session);
// Closes the headless window of a chat as a user would.
void closeHeadlessChat(ICQChatSession* chat);

}  // namespace peertest
