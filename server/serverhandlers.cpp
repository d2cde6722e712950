// Messages, search and user details on the server side.
#include <algorithm>
#include <cctype>
#include <ctime>

#include "core/protocol/codec/bytes.h"
#include "server/server.h"
#include "server/serverconstants.h"

namespace telvo::server {

namespace {

// Acts on a session's packets: handle routes each by command, and the handlers answer through
// enqueue, so replies keep their order in the session's queue. A message is written to the
// database first and then queued for a live receiver; otherwise it waits until deliverStored is
// asked for it. dropMessage removes it after acknowledgement or when the quota is exceeded. The
// per-user counts in m_storedCounts mirror the database and must change with it, because
// deliverStored relies on them to skip the query.
constexpr uint16_t kUserFound = 140;
constexpr uint16_t kSearchEnd = 160;
constexpr uint16_t kBasicInfo = 280;
constexpr uint16_t kUserNotice = 300;
constexpr uint16_t kInfoSaved = 480;
constexpr uint16_t kInfoNotSaved = 490;
constexpr uint16_t kAuthorizeSaved = 500;
constexpr uint16_t kInfoReply = 990;
constexpr uint8_t kSuccess = 10;
constexpr uint8_t kFailure = 50;

std::vector<uint8_t> messageParameters(uint32_t from, uint16_t type, const std::string& text) {
    std::vector<uint8_t> parameters;
    v5::Writer(parameters).u32(from).u16(type).string(text);
    return parameters;
}

std::string lower(std::string text) {
    // std::tolower is undefined for negative values, so each byte is passed as unsigned char. The
    // conversion goes byte by byte and does not handle multi-byte characters as units.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// an address is compared without the blanks a paste may bring along
std::string trimmed(const std::string& text) {
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
}

std::vector<uint8_t> basicInfo(const Account& account) {
    std::vector<uint8_t> parameters;
    v5::Writer out(parameters);
    out.u32(account.uin).string(account.nick).string(account.firstName).string(account.lastName);
    // The flag is inverted on the wire: 0 means authorization is required, the same sense in which
    // onInfoService reads it.
    out.string(account.email).u8(account.authorize ? 0 : 1);
    return parameters;
}

// Starts every details reply with its sub-command and result; callers append further fields behind
// these three bytes.
std::vector<uint8_t> infoReply(uint16_t sub, uint8_t result) {
    std::vector<uint8_t> parameters;
    v5::Writer(parameters).u16(sub).u8(result);
    return parameters;
}

}  // namespace

// Of the commands routed here, only the two message commands are acknowledged by this code,
// because onMessage has to tie that to storing the message.
void Server::handle(Session& session, const v5::ClientHeader& header, const uint8_t* parameters,
                    size_t length) {
    ++session.packets;
    // Zero turns the limit off. With a limit of 3, the third packet ends the session and is not
    // processed; a message is acknowledged here because onMessage will not run.
    if (m_options.goAwayAfter > 0 && session.packets >= m_options.goAwayAfter) {
        if (header.command == kSendMessage || header.command == kSendMessageAlt)
            ack(header, session.address, session.port);
        forceOff(session, kGoAway);
        return;
    }
    uint16_t command = header.command;
    bool logonChain = command == kStoredRequest || command == kContactList ||
                      command == kVisibleList || command == kInvisibleList;
    // Each logon command moves the announcement back: a contact list at 0 ms and a visible list at
    // 200 ms put it at 700 ms. Announcing sooner could show the user to watchers before the
    // privacy lists are in.
    if (logonChain)
        session.announceAfter = Clock::now() + kAnnounceDelay;
    else if (!session.announced && command != kKeepAlive && command != kDisconnect &&
             command != kSetStatus)
        announce(session);  // the logon is over: it does something else
    switch (command) {
        case kContactList:
        case kInvisibleList:
        case kVisibleList:
            // The first byte is the entry count, readable only once the length is checked. With
            // maxList at 100, a count of 100 passes and 101 ends the session; zero means no limit.
            if (length >= 1 && m_options.maxList > 0 && parameters[0] > m_options.maxList) {
                forceOff(session, kNotConnected);
                return;
            }
            if (command == kContactList)
                onContactList(session, parameters, length);
            else
                onPrivacyList(session, command, parameters, length);
            break;
        case kDisconnect:
            goOffline(session, true);
            break;
        case kStoredRequest:
            deliverStored(session);
            break;
        case kStoredDelete:
            break;  // each stored message went when its delivery was acknowledged
        case kSetStatus:
            // A shorter packet has no complete status to read and changes nothing.
            if (length >= 4)
                onStatus(session, static_cast<int32_t>(v5::get32(parameters)));
            break;
        case kSendMessage:
        case kSendMessageAlt:
            onMessage(session, header, parameters, length);
            break;
        case 1050:
        case 1060:
        case 1120:
            onSearch(session, command, parameters, length);
            break;
        case 1610:
            onInfoService(session, parameters, length);
            break;
        case 1340:
            onAddedToList(session, parameters, length);
            break;
        default:
            break;  // keep-alive and the rest only need the acknowledgement
    }
}

void Server::onMessage(Session& session, const v5::ClientHeader& header, const uint8_t* parameters,
                       size_t length) {
    v5::Reader reader(parameters, length);
    uint32_t to = 0;
    uint16_t type = 0;
    std::string text;
    std::optional<Account> account;
    if (!reader.u32(to) || !reader.u16(type) || !reader.string(text)) {
        ack(header, session.address, session.port);  // nothing to keep: resends would not help
        return;
    }
    if (!(account = m_accounts.find(to))) {
        // unacknowledged, the sender would resend and then count us as gone
        ack(header, session.address, session.port);
        tellNoAccount(session, to);
        return;
    }
    if (m_options.maxMessage > 0 && text.size() + 1 > static_cast<size_t>(m_options.maxMessage)) {
        ack(header, session.address, session.port);
        forceOff(session, kNotConnected);
        return;
    }
    if (account->echo) {
        ack(header, session.address, session.port);
        enqueue(session, kMessage, messageParameters(to, type, text));
        return;
    }
    // stored first: the sender's acknowledgement leaves after the commit, and
    // the receiver's own acknowledgement is what removes it
    StoredMessage stored;
    stored.to = to;
    stored.from = session.uin;
    stored.type = type;
    stored.text = text;
    stored.sent = std::time(nullptr);
    int64_t id = m_db->addMessage(stored);
    if (id == 0) {
        storeFailed("a message from " + std::to_string(session.uin) + " for " + std::to_string(to) +
                        " (" + m_db->lastError() + "); not acknowledged, the sender resends",
                    1);
        return;
    }
    ack(header, session.address, session.port, true);
    int& count = m_storedCounts[to];
    if (++count > m_options.quota) {
        int64_t oldest = m_db->oldestMessage(to);
        m_log.notice("quota of " + std::to_string(to) +
                     " reached: the oldest stored message is dropped");
        dropMessage(to, oldest);
    }
    // passed on only once the commit kept it (afterCommit)
    m_relays.push_back({to, kMessage, messageParameters(session.uin, type, text), id});
}

// The protocol has no "no such user": the sender reads it as a message in
// that UIN's conversation, a few a minute at most.
void Server::tellNoAccount(Session& session, uint32_t to) {
    Clock::time_point now = Clock::now();
    if (now - session.noticeMinute >= std::chrono::minutes(1)) {
        session.noticeMinute = now;
        session.notices = 0;
    }
    log("message of " + std::to_string(session.uin) + " for " + std::to_string(to) +
        ": no such account");
    if (++session.notices > kNoAccountNoticesPerMinute)
        return;
    enqueue(session, kMessage,
            messageParameters(to, kTextMessage,
                              "telvo-server: there is no user with UIN " + std::to_string(to) +
                                  " on this server; your message was not delivered."));
}

void Server::dropMessage(uint32_t to, int64_t id) {
    // The count changes only when the database reports a removal, so a failed one leaves it as it
    // was.
    if (id == 0 || !m_db->removeMessage(id))
        return;
    auto found = m_storedCounts.find(to);
    // An entry that reaches zero is erased, since deliverStored takes its mere presence to mean
    // that messages are waiting.
    if (found != m_storedCounts.end() && --found->second <= 0)
        m_storedCounts.erase(found);
}

void Server::expireStored() {
    // keepDays is widened before the multiplication so that a large value does not overflow int.
    // Seven days put the limit 604800 seconds back.
    std::time_t limit = std::time(nullptr) - std::time_t{m_options.keepDays} * 86400;
    int removed = m_db->expireMessages(limit);
    if (removed == 0)
        return;
    log(std::to_string(removed) + " stored messages expired");
    // The removal reports only a total, not whose messages went, so all counts are read again from
    // the database.
    m_storedCounts.clear();
    for (const auto& [uin, count] : m_db->messageCounts()) m_storedCounts[uin] = count;
}

bool Server::awaitsRelay(int64_t messageId) const {
    return std::any_of(m_relays.begin(), m_relays.end(),
                       [messageId](const Relay& relay) { return relay.messageId == messageId; });
}

void Server::deliverStored(Session& session) {
    if (m_storedCounts.count(session.uin) != 0) {
        for (const StoredMessage& stored : m_db->messagesFor(session.uin)) {
            if (session.messagesQueued.count(stored.id) != 0 || awaitsRelay(stored.id))
                continue;  // already on its way
            std::tm when{};
            localtime_r(&stored.sent, &when);
            std::vector<uint8_t> parameters;
            v5::Writer out(parameters);
            out.u32(stored.from).u16(static_cast<uint16_t>(when.tm_year + 1900));
            out.u8(static_cast<uint8_t>(when.tm_mon + 1)).u8(static_cast<uint8_t>(when.tm_mday));
            out.u8(static_cast<uint8_t>(when.tm_hour)).u8(static_cast<uint8_t>(when.tm_min));
            out.u16(stored.type).string(stored.text);
            enqueue(session, kStoredMessage, std::move(parameters), stored.id);
        }
    }
    enqueue(session, kStoredEnd, {0, 0, 0, 0});
}

// The added user hears of it when online: who added it sits at offset 2.
void Server::onAddedToList(Session& session, const uint8_t* parameters, size_t length) {
    v5::Reader reader(parameters, length);
    uint32_t added = 0;
    // Users who add themselves get no notice. For a user who is not live the notice is dropped,
    // not stored.
    if (!reader.u32(added) || added == session.uin)
        return;
    Session* target = live(added);
    if (target == nullptr)
        return;
    std::vector<uint8_t> notice;
    v5::Writer(notice).u16(0).u32(session.uin);
    enqueue(*target, kUserNotice, std::move(notice));
}

void Server::onSearch(Session& session, uint16_t command, const uint8_t* parameters,
                      size_t length) {
    v5::Reader reader(parameters, length);
    Replies replies;
    if (command == 1120) {
        uint32_t uin = 0;
        if (!reader.u32(uin))
            return;
        if (std::optional<Account> account = m_accounts.find(uin))
            enqueue(session, kBasicInfo, basicInfo(*account));
        return;
    }
    if (command == 1050) {
        uint32_t uin = 0;
        if (!reader.u32(uin))
            return;
        if (std::optional<Account> account = m_accounts.find(uin))
            replies.push_back({kUserFound, basicInfo(*account)});
    } else {
        std::string nick, first, last, email;
        if (!reader.string(nick) || !reader.string(first) || !reader.string(last) ||
            !reader.string(email))
            return;
        for (const Account& account : m_accounts.all()) {
            bool match = !email.empty()
                             ? lower(account.email) == lower(trimmed(email))
                             : (nick.empty() || lower(account.nick) == lower(nick)) &&
                                   (first.empty() || lower(account.firstName) == lower(first)) &&
                                   (last.empty() || lower(account.lastName) == lower(last));
            if (match)
                replies.push_back({kUserFound, basicInfo(account)});
        }
    }
    replies.push_back({kSearchEnd, {0}});
    for (auto& [command, parameters] : replies) enqueue(session, command, std::move(parameters));
}

void Server::onInfoService(Session& session, const uint8_t* parameters, size_t length) {
    v5::Reader reader(parameters, length);
    uint16_t sub = 0;
    if (!reader.u16(sub))
        return;
    // own is a copy, so changes to it take effect only through m_accounts.update.
    std::optional<Account> own = m_accounts.find(session.uin);
    if (!own)
        return;
    if (sub == 1000) {
        std::string fields[11];
        bool ok = true;
        // All eleven strings must be present though only the first four are kept. After the first
        // failed read the rest are skipped, and nothing is saved.
        for (std::string& field : fields) ok = ok && reader.string(field);
        if (!ok) {
            enqueue(session, kInfoNotSaved, {});
            return;
        }
        own->nick = fields[0];
        own->firstName = fields[1];
        own->lastName = fields[2];
        own->email = fields[3];
        enqueue(session, m_accounts.update(*own) ? kInfoSaved : kInfoNotSaved, {});
        return;
    }
    if (sub == 1060) {
        uint8_t authorize = 0;
        if (!reader.u8(authorize)) {
            enqueue(session, kInfoReply, infoReply(160, kFailure));
            return;
        }
        // Zero switches authorization on, the inverse of the stored flag.
        own->authorize = authorize == 0;
        m_accounts.update(*own);
        enqueue(session, kAuthorizeSaved, {});
        return;
    }
    if (sub != 1200)
        return;
    uint32_t uin = 0;
    reader.u32(uin);
    std::optional<Account> account = m_accounts.find(uin);
    Replies replies;
    // A known user is described in four replies, 200 to 230, and 250 closes the series with the
    // result. An unknown one gets only the 250 with kFailure.
    if (account) {
        std::vector<uint8_t> main = infoReply(200, kSuccess);
        v5::Writer out(main);
        out.string(account->nick).string(account->firstName).string(account->lastName);
        out.string(account->email);
        // Accounts supply no values for these fields here, so empty strings and zeros hold their
        // places and the fields after them stay where the layout expects them.
        for (int i = 0; i < 8; ++i) out.string("");
        out.u32(0).u16(0).u8(0);
        replies.push_back({kInfoReply, main});
        std::vector<uint8_t> work = infoReply(210, kSuccess);
        v5::Writer w(work);
        for (int i = 0; i < 5; ++i) w.string("");
        w.u32(0).u16(0).string("").string("").string("").u16(0).string("");
        replies.push_back({kInfoReply, work});
        std::vector<uint8_t> more = infoReply(220, kSuccess);
        v5::Writer(more).u16(0).u8(0).string("");
        replies.push_back({kInfoReply, more});
        std::vector<uint8_t> notes = infoReply(230, kSuccess);
        v5::Writer(notes).string("");
        replies.push_back({kInfoReply, notes});
    }
    replies.push_back({kInfoReply, infoReply(250, account ? kSuccess : kFailure)});
    for (auto& [command, parameters] : replies) enqueue(session, command, std::move(parameters));
}

}  // namespace telvo::server
