// What the session core keeps beside the record: its own threads and channel.
#pragma once

#include <memory>

#include "core/session/commandqueue.h"
#include "core/session/timerwake.h"
#include "platform/namedthread.h"
#include "telvo/session.h"

struct SessionThreads {
    telvo::platform::NamedThread udp;
    telvo::platform::NamedThread timer;
    telvo::platform::NamedThread startup;
    std::unique_ptr<telvo::session::CommandQueue> queue;
    telvo::session::TimerWake wake;
};

namespace telvo::session {

struct StartOptions {
    // Time source of the session; null is the system clock.
    Clock* clock = nullptr;
    // Leaves the UDP receiver out, so a session runs without any network.
    bool withoutNetwork = false;
};

ICQSession* startSession(uint32_t uin, const char* password, TelvoProfile profile,
                         const StartOptions& options);

// A fresh positive token for a thread field.
int32_t nextThreadToken();

// Configuration load: at start and after the options notebook closes.
void loadConfiguration(ICQSession* session);
// Stored password in the UIN application.
bool storePassword(TelvoProfile profile, uint32_t uin, const char* password);
bool readStoredPassword(TelvoProfile profile, uint32_t uin, char* password, size_t size);
// Removes it from the profile and from the keyring.
void forgetPassword(TelvoProfile profile, uint32_t uin);

void loadSoundModule(ICQSession* session);
void unloadSoundModule(ICQSession* session);

void startupThreadMain(ICQSession* session);
void timerThreadMain(ICQSession* session);
void birthdayCheck(ICQSession* session);
void handleQueueElement(ICQSession* session, QueueElement& element);
// Request 5: answers the shared block in place (result at offset 0).
void answerRequestBlock(ICQSession* session, std::vector<uint8_t>& block);

Clock* sessionClock(ICQSession* session);

}  // namespace telvo::session
