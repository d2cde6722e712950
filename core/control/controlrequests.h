// Request types 8 and up of the command channel and their handlers. Each runs
// on the timer thread and returns at once: work that takes time is started
// and its results are collected by later requests naming the operation.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "telvo/types.h"

namespace telvo::control {

enum : uint8_t {
    kSearchStart = 8,
    kSearchResults = 9,
    kInfoStart = 10,
    kInfoRead = 11,
    kContactAdd = 12,
    kContactRemove = 13,
    kSendUrl = 14,
    kFileOffer = 15,
    kFileProgress = 16,
    kAcceptRequest = 17,
    kRejectRequest = 18,
    kChatRequest = 19,
    kReadMessage = 20,
    kHistoryFile = 21,
    kAwayText = 22,
    kSystemQueue = 23,
    kAuthRequest = 24,
    kAuthGrant = 25,
    kAuthDeny = 26,
    kContactCodepage = 40,
    kMessageDelivery = 45,  // ICQ_REQUEST_DELIVERY
};

using RequestHandler = int (*)(ICQSession* session, std::vector<uint8_t>& block);

int startSearch(ICQSession* session, std::vector<uint8_t>& block);
int searchResults(ICQSession* session, std::vector<uint8_t>& block);
int startInfo(ICQSession* session, std::vector<uint8_t>& block);
int readInfo(ICQSession* session, std::vector<uint8_t>& block);
int addContact(ICQSession* session, std::vector<uint8_t>& block);
int removeContact(ICQSession* session, std::vector<uint8_t>& block);
int sendUrl(ICQSession* session, std::vector<uint8_t>& block);
int offerFiles(ICQSession* session, std::vector<uint8_t>& block);
int fileProgress(ICQSession* session, std::vector<uint8_t>& block);
int acceptRequest(ICQSession* session, std::vector<uint8_t>& block);
int rejectRequest(ICQSession* session, std::vector<uint8_t>& block);
int requestChat(ICQSession* session, std::vector<uint8_t>& block);
int readMessage(ICQSession* session, std::vector<uint8_t>& block);
int historyFile(ICQSession* session, std::vector<uint8_t>& block);
int awayText(ICQSession* session, std::vector<uint8_t>& block);
int readSystemQueue(ICQSession* session, std::vector<uint8_t>& block);
int requestAuthorization(ICQSession* session, std::vector<uint8_t>& block);
int grantAuthorization(ICQSession* session, std::vector<uint8_t>& block);
int denyAuthorization(ICQSession* session, std::vector<uint8_t>& block);
int contactCodepage(ICQSession* session, std::vector<uint8_t>& block);
int messageDelivery(ICQSession* session, std::vector<uint8_t>& block);

// Runs job on the interface thread when the program has one (windows are
// touched there), else at once.
void runOnInterface(std::function<void()> job);

}  // namespace telvo::control
