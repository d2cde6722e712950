// Who sees whom: contact lists, the invisible mode and the privacy lists.
#include "core/protocol/codec/bytes.h"
#include "server/server.h"
#include "server/serverconstants.h"

namespace telvo::server {

// The invisible list is tested first, so a viewer on both lists sees nothing. The visible list
// counts only while the status carries kInvisibleBit. Whether the session is announced is not
// looked at here; callers test that themselves.
bool Server::canSee(const Session& target, uint32_t viewer) const {
    if (target.hiddenFrom.count(viewer) != 0)
        return false;
    if ((target.status & kInvisibleBit) != 0)
        return target.visibleTo.count(viewer) != 0;
    return true;
}

// A session still sending its logon lists is not announced yet and stays hidden; its watchers hear
// of it when announce or onStatus runs.
bool Server::shownTo(uint32_t target, uint32_t viewer) const {
    auto found = m_sessions.find(target);
    if (found == m_sessions.end()) {
        std::optional<Account> account = m_accounts.find(target);
        return account && account->echo;  // the echo service is always there
    }
    return found->second.announced && canSee(found->second, viewer);
}

std::vector<uint8_t> Server::onlineNotice(const Session& session) const {
    std::vector<uint8_t> notice;
    v5::Writer out(notice);
    // peers find each other by these: the address the datagrams come from and
    // the listener port of the logon packet
    out.u32(session.uin).raw32(session.address).u32(session.tcpPort);
    out.raw32(session.ownAddress).u8(session.direct);
    out.u32(static_cast<uint32_t>(session.status));
    out.bytes(session.peerFields.data(), session.peerFields.size());
    return notice;
}

void Server::onContactList(Session& session, const uint8_t* parameters, size_t length) {
    v5::Reader reader(parameters, length);
    uint8_t count = 0;
    reader.u8(count);
    for (uint8_t i = 0; i < count; ++i) {
        uint32_t uin = 0;
        if (!reader.u32(uin))
            break;
        // The insert fails when this session already watches the UIN, so a duplicate brings
        // neither a second contact entry nor a second notice. It happens before the check for
        // being online, so that retellWatchers finds this session when the contact arrives later.
        if (uin == session.uin || !m_watchers[uin].insert(session.uin).second)
            continue;
        session.contacts.push_back(uin);
        if (!shownTo(uin, session.uin))
            continue;
        auto found = m_sessions.find(uin);
        // shownTo lets a UIN without a session through only for an echo account, which gets a
        // notice of the same length with just its UIN filled in.
        if (found != m_sessions.end()) {
            enqueue(session, kUserOnline, onlineNotice(found->second));
        } else {
            std::vector<uint8_t> notice;
            v5::Writer(notice).u32(uin);
            notice.resize(45, 0);
            enqueue(session, kUserOnline, std::move(notice));
        }
    }
    // Sent after an empty or cut-off list too.
    enqueue(session, kListProcessed, {});
}

// Runs change between two looks at what the watchers can see and sends each one online only the
// difference. The first look has to be complete before change runs, because change overwrites what
// canSee reads. When a visible user turns invisible, a watcher on the visible list gets a status
// change, while the others who saw the user get an offline notice.
template <typename Change>
void Server::retellWatchers(Session& session, Change change) {
    auto watchers = m_watchers.find(session.uin);
    std::vector<std::pair<uint32_t, bool>> before;
    if (watchers != m_watchers.end())
        for (uint32_t viewer : watchers->second)
            before.push_back({viewer, session.announced && canSee(session, viewer)});
    int32_t oldStatus = session.status;
    change();
    for (const auto& [viewer, saw] : before) {
        auto found = m_sessions.find(viewer);
        if (found == m_sessions.end())
            continue;
        bool sees = session.announced && canSee(session, viewer);
        if (saw && sees && session.status != oldStatus) {
            std::vector<uint8_t> notice;
            v5::Writer(notice).u32(session.uin).u32(static_cast<uint32_t>(session.status));
            enqueue(found->second, kStatusChanged, std::move(notice));
        } else if (saw && !sees) {
            std::vector<uint8_t> notice;
            v5::Writer(notice).u32(session.uin);
            enqueue(found->second, kUserOffline, std::move(notice));
        } else if (!saw && sees) {
            enqueue(found->second, kUserOnline, onlineNotice(session));
        }
    }
}

void Server::onPrivacyList(Session& session, uint16_t command, const uint8_t* parameters,
                           size_t length) {
    v5::Reader reader(parameters, length);
    uint8_t count = 0;
    reader.u8(count);
    std::vector<uint32_t> uins;
    for (uint8_t i = 0; i < count; ++i) {
        uint32_t uin = 0;
        if (!reader.u32(uin))
            break;
        uins.push_back(uin);
    }
    std::unordered_set<uint32_t>& list =
        command == kVisibleList ? session.visibleTo : session.hiddenFrom;
    // Entries are only added: a further packet extends the list and does not replace it.
    retellWatchers(session, [&] { list.insert(uins.begin(), uins.end()); });
    // the invisible list comes last in a logon: nothing more to wait for
    if (command == kInvisibleList && !session.announced)
        announce(session);
}

// A status also announces a session that was not announced yet. Both fields change in one step, so
// a watcher gets a single online notice that already carries the new status.
void Server::onStatus(Session& session, int32_t status) {
    retellWatchers(session, [&] {
        session.status = status;
        session.announced = true;
    });
    recordOnline(session);
}

void Server::announce(Session& session) {
    retellWatchers(session, [&] { session.announced = true; });
}

// Destroys the session, so the caller's reference is dead afterwards. The UIN and the held
// newcomer are therefore taken out before the erase. accept has to come last, since it makes a new
// session under the same UIN and records it as online.
void Server::goOffline(Session& session, bool notify) {
    log("offline " + std::to_string(session.uin));
    uint32_t uin = session.uin;
    if (notify)
        retellWatchers(session, [&] { session.announced = false; });
    // Only the sets this session joined as a watcher are cleaned. Those who watch this UIN stay
    // registered and are told when it returns.
    for (uint32_t contact : session.contacts) {
        auto watchers = m_watchers.find(contact);
        if (watchers == m_watchers.end())
            continue;
        watchers->second.erase(uin);
        if (watchers->second.empty())
            m_watchers.erase(watchers);
    }
    std::optional<LogonRequest> newcomer = std::move(session.held);
    m_db->setOffline(uin);
    // what it had not acknowledged stays stored for its next logon
    m_sessions.erase(uin);
    // a newcomer waiting for this session to answer need wait no more
    if (newcomer)
        accept(*newcomer);
}

void Server::forceOff(Session& session, uint16_t command) {
    // Sent first, while the session still exists to send to.
    sendOnce(session, command);
    goOffline(session, true);
}

}  // namespace telvo::server
