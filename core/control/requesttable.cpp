#include "core/control/controlrequests.h"
#include "core/control/operations.h"
#include "core/control/requestblock.h"
#include "core/session/sessionhooks.h"

namespace telvo::control {

namespace {

struct Entry {
    uint8_t type;
    RequestHandler handler;
};

// Adding a request is one line here.
constexpr Entry kRequests[] = {
    {kSearchStart, &startSearch},
    {kSearchResults, &searchResults},
    {kInfoStart, &startInfo},
    {kInfoRead, &readInfo},
    {kContactAdd, &addContact},
    {kContactRemove, &removeContact},
    {kSendUrl, &sendUrl},
    {kFileOffer, &offerFiles},
    {kFileProgress, &fileProgress},
    {kAcceptRequest, &acceptRequest},
    {kRejectRequest, &rejectRequest},
    {kChatRequest, &requestChat},
    {kReadMessage, &readMessage},
    {kHistoryFile, &historyFile},
    {kAwayText, &awayText},
    {kSystemQueue, &readSystemQueue},
    {kAuthRequest, &requestAuthorization},
    {kAuthGrant, &grantAuthorization},
    {kAuthDeny, &denyAuthorization},
    {kContactCodepage, &contactCodepage},
    {kMessageDelivery, &messageDelivery},
};

// False means the type is absent or not in the table, and result is left untouched. A known type
// in a block of 3 to 6 bytes gives true with result -1, because the head is incomplete.
bool answer(ICQSession* session, std::vector<uint8_t>& block, int* result) {
    if (block.size() <= kTypeAt)
        return false;
    for (const Entry& entry : kRequests) {
        if (entry.type != block[kTypeAt])
            continue;
        expireOperations(session);
        // every request names its subject (a UIN or an operation)
        *result = block.size() < kFieldsAt ? -1 : entry.handler(session, block);
        return true;
    }
    return false;
}

const bool kHooked = [] {
    sessionHooks().controlRequest = &answer;
    return true;
}();

}  // namespace

}  // namespace telvo::control
