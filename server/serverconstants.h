// Commands and limits of the server side.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace telvo::server {

constexpr uint16_t kAck = 10;
constexpr uint16_t kGoAway = 40;
constexpr uint16_t kLogonReply = 90;
constexpr uint16_t kBadPassword = 100;
constexpr uint16_t kUserOnline = 110;
constexpr uint16_t kUserOffline = 120;
constexpr uint16_t kStoredMessage = 220;
constexpr uint16_t kStoredEnd = 230;
constexpr uint16_t kNotConnected = 240;
constexpr uint16_t kTryAgain = 250;
constexpr uint16_t kMessage = 260;
constexpr uint16_t kStatusChanged = 420;
constexpr uint16_t kListProcessed = 540;

constexpr uint16_t kSendMessage = 270;
constexpr uint16_t kSendMessageAlt = 1110;
constexpr uint16_t kContactList = 1030;
constexpr uint16_t kKeepAlive = 1070;
constexpr uint16_t kDisconnect = 1080;
constexpr uint16_t kStoredDelete = 1090;
constexpr uint16_t kStoredRequest = 1100;
constexpr uint16_t kSetStatus = 1240;
constexpr uint16_t kInvisibleList = 1700;
constexpr uint16_t kVisibleList = 1710;

constexpr int32_t kInvisibleBit = 0x100;
constexpr uint16_t kTextMessage = 1;

// the client's own schedule: once a second, 60 resends once the logon reply
// was acknowledged; before that 10, so a lossy link rarely loses a session
// the client already believes in (a crashed client is found by the probe)
constexpr auto kResendInterval = std::chrono::seconds(1);
constexpr int kLogonResends = 10;
constexpr int kResends = 60;
// the privacy lists follow the logon within round trips; watchers learn of
// the newcomer once they are in
constexpr auto kAnnounceDelay = std::chrono::milliseconds(500);
constexpr auto kTimerTick = std::chrono::milliseconds(100);
constexpr auto kIdleWalk = std::chrono::seconds(1);
constexpr int kExpiryIntervalSeconds = 3600;

constexpr size_t kMaxBatch = 1400;
constexpr size_t kMaxParts = 255;
constexpr size_t kMaxQueued = 2000;          // a receiver that lets more wait is not keeping up
constexpr size_t kMaxAwaitingLogon = 16384;  // password checks waiting at once
constexpr size_t kMaxSentAway = 4096;
constexpr size_t kMaxRecorded = 100000;
constexpr size_t kHandledWindow = 1024;  // client sequence pairs remembered per session
constexpr int kReceiveBatch = 64;
constexpr int kMaxDatagramsPerWake = 4096;  // timers run between bursts
constexpr int kReceiveBufferBytes = 8 << 20;
constexpr int kSendBatch = 64;
constexpr int kNoAccountNoticesPerMinute = 10;  // per session

}  // namespace telvo::server
