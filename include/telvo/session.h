/* The session record: all state of one logged-on user. C code sees it opaque. */
#pragma once

#include "telvo/types.h"

#ifdef __cplusplus

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>

#include "common/memorypool.h"
#include "telvo/clock.h"

namespace telvo {
struct LockedList;
namespace platform {
class CommandChannelServer;
}
namespace history {
class HistoryIndexer;
}
}  // namespace telvo

// Per-subsystem state the record carries but whose layout belongs to its owner.
struct ProtocolState;
struct PeerState;
struct ContactState;
struct ExtensionState;
struct SessionThreads;

// Session flags.
enum : uint32_t {
    SF_LOGGED_ON = 0x00000001,
    SF_LIST_SENT = 0x00000002,
    SF_LIST_LOADED = 0x00000004,
    SF_CONNECTING = 0x00000008,
    SF_SYSTEM_WAITING = 0x00000010,
    SF_AUTHORIZE = 0x00000040,
    SF_LIST_CHANGED = 0x00000080,
    SF_PEER = 0x00000100,
    SF_LIST_REBUILD = 0x00000800,
    SF_BEHIND_NAT = 0x00001000,
    SF_LOGON_ACKED = 0x00002000,
    SF_BIRTHDAY = 0x00080000,
    SF_USELOG = 0x00100000,
    SF_RESENDS_OUT = 0x00200000,
    SF_WEBPRES = 0x00400000,
    SF_HISTORY = 0x00800000,
    SF_ESC2CLOSE = 0x01000000,
    SF_PLUGIN_LOADED = 0x02000000,
    SF_LOGMSG = 0x04000000,
};

struct ICQSession {
    std::atomic<int32_t> udpSocket{-1};
    std::atomic<int32_t> tcpSocket{-1};
    std::atomic<int32_t> chatSocket{-1};
    std::atomic<int32_t> fileSocket{-1};
    // Thread fields are tokens: 0 or -1 none, above 0 running.
    std::atomic<int32_t> udpThread{0};
    std::atomic<int32_t> tcpThread{0};
    std::atomic<int32_t> logonThread{0};
    std::atomic<int32_t> optionsThread{0};
    std::atomic<int32_t> timerThread{0};
    std::atomic<int32_t> chatThread{0};
    std::atomic<int32_t> fileThread{0};
    std::atomic<uint32_t> flags{0};
    std::atomic<int32_t> running{0};
    std::atomic<TelvoWindow> mainWindow{0};
    std::atomic<TelvoWindow> systemWindow{0};
    std::atomic<int32_t> systemThread{0};
    std::atomic<void*> systemShown{nullptr};
    std::atomic<TelvoWindow> optionsWindow{0};
    TelvoProfile profile = 0;
    uint32_t uin = 0;
    std::atomic<uint32_t> serverAddress{0};
    std::atomic<uint32_t> serverPort{0};
    std::atomic<uint32_t> hostAddress{0};
    std::atomic<uint32_t> publicAddress{0};
    std::atomic<int32_t> wantedMode{-1};
    std::atomic<int32_t> mode{-1};
    std::atomic<uint32_t> tcpPort{0};
    std::atomic<uint16_t> systemIcons[2]{};
    std::atomic<uint16_t> userFilter{0xFFFF};
    std::atomic<uint32_t> localCodepage{1208};
    std::atomic<uint32_t> remoteCodepage{1252};
    std::atomic<uint16_t> messageSequence{0};
    std::atomic<uint16_t> reconnectDelay{0};
    std::atomic<uint8_t> silentMinutes{0};
    std::atomic<uint16_t> retryCount{3};
    telvo::LockedList* pendingPackets = nullptr;
    telvo::LockedList* contacts = nullptr;
    telvo::LockedList* peerConnections = nullptr;
    telvo::LockedList* systemEvents = nullptr;
    telvo::LockedList* dialogs = nullptr;
    telvo::LockedList* transfers = nullptr;
    telvo::LockedList* plugins = nullptr;
    char password[10] = {};
    char nick[20] = {};
    // The system log; logMutex is held for each line and for close or reopen.
    FILE* logStream = nullptr;
    std::mutex logMutex;
    telvo::DateTime clock;
    std::atomic<uint8_t> lastDay{0};
    std::atomic<ICQWindowFactory> windowFactory{nullptr};
    telvo::MemoryPool memory;
    std::atomic<int32_t> soundModes{-1};
    std::atomic<int32_t> autoOpenModes{0};
    std::atomic<int32_t> autoAwayModes{0};
    std::atomic<uint16_t> packetSequence{0};
    std::atomic<uint32_t> sessionId{0};
    std::atomic<uint32_t> lastReceived{0};
    std::atomic<TelvoWindow> searchWindow{0};
    // The per-UIN command channel; owned by the session core.
    telvo::platform::CommandChannelServer* commandQueue = nullptr;
    std::atomic<uint32_t> infoRequestUser{0};
    void* codepageModule = nullptr;
    std::atomic<void*> recodeEntry{nullptr};
    void* soundModule = nullptr;
    std::atomic<void*> playWaveEntry{nullptr};
    std::atomic<void*> soundMessageEntry{nullptr};
    std::atomic<uint32_t> dialogManager{0};
    void* chatState = nullptr;
    std::atomic<uint32_t> nextUnreadUin{0};
    std::atomic<void*> nextUnreadMessage{nullptr};
    // Server packets resent since the last logon started.
    std::atomic<uint32_t> resendCount{0};

    // Beyond the classic record: injectable time and each subsystem's own state.
    telvo::Clock* timeSource = nullptr;
    ProtocolState* protocol = nullptr;
    PeerState* peer = nullptr;
    ContactState* contactState = nullptr;
    ExtensionState* extensions = nullptr;
    SessionThreads* threads = nullptr;
    // The history search index; set while the session runs.
    std::atomic<telvo::history::HistoryIndexer*> historyIndexer{nullptr};
    // Frees the contact state with the record, before the pool above.
    std::shared_ptr<void> contactStateOwner;
};

#endif /* __cplusplus */
