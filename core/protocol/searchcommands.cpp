// Directory search and details requests.
#include <string>
#include <vector>

#include "core/protocol/codec/bytes.h"
#include "core/protocol/commands.h"
#include "core/protocol/protocolstate.h"
#include "core/protocol/transport.h"
#include "platform/windowregistry.h"
#include "telvo/contacts.h"
#include "telvo/protocol.h"
#include "telvo/wm.h"

namespace {

constexpr uint16_t kCmdSearchUin = 1050;
constexpr uint16_t kCmdSearchUser = 1060;
constexpr uint16_t kSubDetails = 1200;
constexpr uint32_t kSearchSent = 5396;
constexpr uint32_t kSearchClose = 5399;

using namespace telvo::protocol;

// Tells the search window, if one is set, that a request is on its way. The results follow later
// through onUserFound and onSearchEnd.
void searchSent(ICQSession* session) {
    if (TelvoWindow window = session->searchWindow.load())
        telvo::platform::postMessage(window, kSearchSent, 1, 0);
}

}  // namespace

// Returns 1 once the request is queued for sending, not when an answer has come. The connection is
// checked before the UIN, so an offline user with an empty field reads about the connection.
extern "C" int ICQSearchByUin(ICQSession* session, TelvoWindow window, uint32_t uin) {
    if (session == nullptr)
        return 0;
    // Building the parameters can throw when memory runs out, and no exception may leave a
    // function with C linkage.
    try {
        if (!connected(session)) {
            warning(session, window, 1, 50, "SEARCH");
            return 0;
        }
        if (uin == 0) {
            warning(session, window, 4, 55, "SEARCH");
            return 0;
        }
        std::vector<uint8_t> parameters;
        telvo::v5::Writer(parameters).u32(uin);
        if (!sendCommand(session, kCmdSearchUin, parameters.data(), parameters.size()))
            return 0;
        searchSent(session);
        return 1;
    } catch (...) {
        return 0;
    }
}

extern "C" int ICQSearchUser(ICQSession* session, TelvoWindow window, const char* nick,
                             const char* firstName, const char* lastName, const char* email) {
    if (session == nullptr)
        return 0;
    try {
        std::string fields[4] = {nick ? nick : "", firstName ? firstName : "",
                                 lastName ? lastName : "", email ? email : ""};
        // servers compare the address as it stands: a pasted space finds nobody
        size_t start = fields[3].find_first_not_of(" \t\r\n");
        size_t end = fields[3].find_last_not_of(" \t\r\n");
        fields[3] = start == std::string::npos ? "" : fields[3].substr(start, end - start + 1);
        if (!connected(session)) {
            warning(session, window, 1, 83, "SEARCH");
            return 0;
        }
        bool name = !fields[0].empty() || !fields[1].empty() || !fields[2].empty();
        if (name && !fields[3].empty()) {
            warning(session, window, 4, 87, "SEARCH");
            return 0;
        }
        if (!name && fields[3].empty()) {
            warning(session, window, 4, 92, "SEARCH");
            return 0;
        }
        std::vector<uint8_t> parameters;
        telvo::v5::Writer out(parameters);
        for (const std::string& field : fields) out.string(field.substr(0, 255));
        if (!sendCommand(session, kCmdSearchUser, parameters.data(), parameters.size()))
            return 0;
        searchSent(session);
        return 1;
    } catch (...) {
        return 0;
    }
}

// Only posts the close message; searchWindow keeps its value until ICQSetSearchWindow changes it.
// The result is 0 in every case.
extern "C" int ICQCloseSearch(ICQSession* session, TelvoWindow) {
    if (session == nullptr)
        return 0;
    if (TelvoWindow window = session->searchWindow.load())
        telvo::platform::postMessage(window, kSearchClose, 1, 0);
    return 0;
}

// A window of 0 means there is none, and search results that arrive then are dropped.
extern "C" TelvoWindow ICQSetSearchWindow(ICQSession* session, TelvoWindow window) {
    if (session != nullptr)
        session->searchWindow.store(window);
    return window;
}

// One details request runs at a time: infoRequestUser holds the UIN asked for, and 0 means the
// place is free.
extern "C" int ICQCanRequestUserInfo(ICQSession* session) {
    if (session == nullptr)
        return 0;
    return (session->flags.load() & SF_LOGGED_ON) != 0 && session->infoRequestUser.load() == 0 ? 1
                                                                                               : 0;
}

extern "C" int ICQRequestExtendedInfo(ICQSession* session, TelvoWindow, uint32_t uin) {
    if (session == nullptr || ICQCanRequestUserInfo(session) == 0)
        return 0;
    try {
        if (!connected(session)) {
            warning(session, 0, 1, 346, "SEARCH");
            return 0;
        }
        // Marks the user only if the session knows the UIN; details of a stranger can be requested
        // as well.
        if (ICQUser* user = ICQQueryUser(session, uin))
            user->flags.fetch_or(UF_INFOPENDING);
        std::vector<uint8_t> parameters;
        telvo::v5::Writer(parameters).u16(kSubDetails).u32(uin);
        // set before sending: the replies may be back before the send returns
        session->infoRequestUser.store(uin);
        if (!sendCommand(session, kCmdInfoService, parameters.data(), parameters.size())) {
            // Nothing was queued, so no reply will free the place; without this, later requests
            // would be refused.
            session->infoRequestUser.store(0);
            return 0;
        }
        broadcast(session, UM_USERINFOREPLY2, static_cast<TelvoParam>(uin), 0);
        return 1;
    } catch (...) {
        return 0;
    }
}
