// Messages, search and user details on the server side.
#include <algorithm>
#include <cctype>
#include <ctime>

#include "core/protocol/codec/bytes.h"
#include "server/server.h"

namespace telvo::server {

namespace {

constexpr uint16_t kMessage = 260;
constexpr uint16_t kStoredMessage = 220;
constexpr uint16_t kStoredEnd = 230;
constexpr uint16_t kNotConnected = 240;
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
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::vector<uint8_t> basicInfo(const Account& account) {
    std::vector<uint8_t> parameters;
    v5::Writer out(parameters);
    out.u32(account.uin).string(account.nick).string(account.firstName).string(account.lastName);
    out.string(account.email).u8(account.authorize ? 0 : 1);
    return parameters;
}

std::vector<uint8_t> infoReply(uint16_t sub, uint8_t result) {
    std::vector<uint8_t> parameters;
    v5::Writer(parameters).u16(sub).u8(result);
    return parameters;
}

}  // namespace

void Server::onMessage(Client& client, uint16_t command, const uint8_t* parameters, size_t length) {
    v5::Reader reader(parameters, length);
    uint32_t to = 0;
    uint16_t type = 0;
    std::string text;
    if (!reader.u32(to) || !reader.u16(type) || !reader.string(text))
        return;
    if (m_options.maxMessage > 0 && text.size() + 1 > static_cast<size_t>(m_options.maxMessage)) {
        forceOff(client, kNotConnected);
        return;
    }
    (void)command;
    std::optional<Account> account = m_accounts.find(to);
    if (!account)
        return;
    if (account->echo) {
        send(client, kMessage, messageParameters(to, type, text));
        return;
    }
    auto found = m_clients.find(to);
    if (found != m_clients.end() && found->second.online) {
        send(found->second, kMessage, messageParameters(client.uin, type, text));
        return;
    }
    StoredMessage stored;
    stored.from = client.uin;
    stored.type = type;
    stored.text = text;
    std::time_t now = std::time(nullptr);
    localtime_r(&now, &stored.when);
    m_stored.add(to, stored);
}

void Server::deliverStored(Client& client) {
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> replies;
    for (const StoredMessage& stored : m_stored.of(client.uin)) {
        std::vector<uint8_t> parameters;
        v5::Writer out(parameters);
        out.u32(stored.from).u16(static_cast<uint16_t>(stored.when.tm_year + 1900));
        out.u8(static_cast<uint8_t>(stored.when.tm_mon + 1))
            .u8(static_cast<uint8_t>(stored.when.tm_mday));
        out.u8(static_cast<uint8_t>(stored.when.tm_hour))
            .u8(static_cast<uint8_t>(stored.when.tm_min));
        out.u16(stored.type).string(stored.text);
        replies.push_back({kStoredMessage, parameters});
    }
    replies.push_back({kStoredEnd, {0, 0, 0, 0}});
    sendBatch(client, replies);
}

// The added user hears of it when online: who added it sits at offset 2.
void Server::onAddedToList(Client& client, const uint8_t* parameters, size_t length) {
    v5::Reader reader(parameters, length);
    uint32_t added = 0;
    if (!reader.u32(added) || added == client.uin)
        return;
    auto found = m_clients.find(added);
    if (found == m_clients.end() || !found->second.online)
        return;
    std::vector<uint8_t> notice;
    v5::Writer(notice).u16(0).u32(client.uin);
    send(found->second, kUserNotice, notice);
}

void Server::onSearch(Client& client, uint16_t command, const uint8_t* parameters, size_t length) {
    v5::Reader reader(parameters, length);
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> replies;
    if (command == 1120) {
        uint32_t uin = 0;
        if (!reader.u32(uin))
            return;
        if (std::optional<Account> account = m_accounts.find(uin))
            send(client, kBasicInfo, basicInfo(*account));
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
                             ? lower(account.email) == lower(email)
                             : (nick.empty() || lower(account.nick) == lower(nick)) &&
                                   (first.empty() || lower(account.firstName) == lower(first)) &&
                                   (last.empty() || lower(account.lastName) == lower(last));
            if (match)
                replies.push_back({kUserFound, basicInfo(account)});
        }
    }
    replies.push_back({kSearchEnd, {0}});
    sendBatch(client, replies);
}

void Server::onInfoService(Client& client, const uint8_t* parameters, size_t length) {
    v5::Reader reader(parameters, length);
    uint16_t sub = 0;
    if (!reader.u16(sub))
        return;
    std::optional<Account> own = m_accounts.find(client.uin);
    if (!own)
        return;
    if (sub == 1000) {
        std::string fields[11];
        bool ok = true;
        for (std::string& field : fields) ok = ok && reader.string(field);
        if (!ok) {
            send(client, kInfoNotSaved);
            return;
        }
        own->nick = fields[0];
        own->firstName = fields[1];
        own->lastName = fields[2];
        own->email = fields[3];
        send(client, m_accounts.update(*own) ? kInfoSaved : kInfoNotSaved);
        return;
    }
    if (sub == 1060) {
        uint8_t authorize = 0;
        if (!reader.u8(authorize)) {
            send(client, kInfoReply, infoReply(160, kFailure));
            return;
        }
        own->authorize = authorize == 0;
        m_accounts.update(*own);
        send(client, kAuthorizeSaved);
        return;
    }
    if (sub != 1200)
        return;
    uint32_t uin = 0;
    reader.u32(uin);
    std::optional<Account> account = m_accounts.find(uin);
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> replies;
    if (account) {
        std::vector<uint8_t> main = infoReply(200, kSuccess);
        v5::Writer out(main);
        out.string(account->nick).string(account->firstName).string(account->lastName);
        out.string(account->email);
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
    sendBatch(client, replies);
}

}  // namespace telvo::server
