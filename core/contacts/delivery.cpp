// Delivery of an incoming message: acceptance rules, filing and its side effects.
#include <cstring>
#include <ctime>
#include <string>

#include "common/lockedlist.h"
#include "core/contacts/contactstate.h"
#include "core/contacts/deliveryhooks.h"
#include "core/contacts/messagequeue.h"
#include "core/contacts/unread.h"
#include "core/contacts/userrecord.h"
#include "telvo/codepage.h"
#include "telvo/contacts.h"
#include "telvo/events.h"
#include "telvo/history.h"
#include "telvo/protocol.h"
#include "telvo/wm.h"

namespace telvo::contacts {

namespace {

constexpr uint16_t kTypeMask = 0x7FFF;
constexpr char kRefusal[] = "System failure";

DateTime currentTime(ICQSession* session) {
    // The session's own time source wins over the system clock.
    if (session->timeSource)
        return session->timeSource->now();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    DateTime when;
    // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    when.year = static_cast<uint16_t>(local.tm_year + 1900);
    when.month = static_cast<uint8_t>(local.tm_mon + 1);
    when.day = static_cast<uint8_t>(local.tm_mday);
    when.hours = static_cast<uint8_t>(local.tm_hour);
    when.minutes = static_cast<uint8_t>(local.tm_min);
    when.seconds = static_cast<uint8_t>(local.tm_sec);
    return when;
}

// Decides how toLocal treats separators: plain text has them all translated, a URL message keeps
// the last one, and other types keep them all.
codepage::Separators separatorsOf(uint16_t type) {
    if (type == MSG_TEXT)
        return codepage::Separators::TranslateAll;
    if (type == MSG_URL)
        return codepage::Separators::KeepLast;
    return codepage::Separators::KeepAll;
}

struct Incoming {
    uint32_t uin;
    uint16_t type;
    uint16_t flags;
    uint32_t sequence;
    DateTime when;
    std::string text;      // local text
    std::string original;  // as it arrived
    int codepage;          // what text was decoded from
};

bool historyOn(ICQSession* session, ICQUser* user) {
    return (user->flags.load() & UF_HISTORY) || (session->flags.load() & SF_HISTORY);
}

// Beyond the bound of the user's queue: the message stays in history when
// history is on, else it is not received.
Kept beyondUserBound(ICQSession* session, ICQUser* user, const Incoming& in) {
    Kept where = Kept::NotKept;
    if (historyOn(session, user)) {
        telvo::history::recordMessage(session, user, &in.when, in.type, in.text.c_str(),
                                      HISTORY_RECEIVED);
        where = Kept::InHistory;
        user->flags.fetch_or(UF_RECENT);
    }
    countBeyondBound(session, user->uin.load(), where);
    return where;
}

ICQMessage* fileForUser(ICQSession* session, ICQUser* user, const Incoming& in, Kept* kept) {
    RecordBuffer record = buildRecord(0, in.type, in.flags, in.sequence, in.when, in.text,
                                      in.original, static_cast<uint32_t>(in.codepage));
    bool full = false;
    ICQMessage* message = appendToUserQueue(session, user, record.bytes, &full);
    if (!message) {
        *kept = full ? beyondUserBound(session, user, in) : Kept::NotKept;
        return nullptr;
    }
    *kept = Kept::InQueue;
    updatePendingState(user);
    // History and log, the u script, plug-ins, 5248 and user event 25.
    notify::userMessageFiled(session, user, message);
    unreadChanged(session, user);
    user->flags.fetch_or(UF_RECENT);
    markDisplayStale(session);
    return message;
}

// The system queue keeps no history: beyond its bound a message is not received.
ICQMessage* fileForSystem(ICQSession* session, const Incoming& in, Kept* kept) {
    RecordBuffer record =
        buildRecord(sizeof(uint32_t), in.type, in.flags, in.sequence, in.when, in.text, in.original,
                    static_cast<uint32_t>(in.codepage));
    std::memcpy(record.bytes.data(), &in.uin, sizeof in.uin);
    bool full = false;
    ICQSystemItem* item = appendToSystemQueue(session, record.bytes, &full);
    if (!item) {
        if (full)
            countBeyondBound(session, 0, Kept::NotKept);
        *kept = Kept::NotKept;
        return nullptr;
    }
    *kept = Kept::InQueue;
    const auto& hooks = contactHooks();
    updateSystemPending(session);
    notify::systemMessageFiled(session, item);  // the s script and 5247
    if (hooks.autoOpen && hooks.autoOpen(session) && !session->systemWindow.load() &&
        hooks.systemClick)
        hooks.systemClick(session);
    return &item->message;
}

void logIgnored(ICQSession* session, ICQUser* user, const std::string& raw) {
    if (auto dump = contactHooks().dumpPacket)
        dump(session, user, "Ignored message", raw.size(), raw.data());
    else
        writeLog(session, "Ignored message from " + std::to_string(user->uin.load()));
}

// A peer waits for an answer to its chat or file request; without a record it
// still gets one.
void refuse(ICQUser* user, const Incoming& in, const std::string& raw) {
    auto reject = contactHooks().rejectRequest;
    if (!user || !reject)
        return;
    // Uses the raw text, not the converted one, so the request goes back as it came in. The record
    // is a local and ends with this function.
    RecordBuffer record = buildRecord(0, in.type, in.flags, in.sequence, in.when, raw);
    reject(user, record.message(), kRefusal);
}

ICQUser* deliver(ICQSession* session, uint32_t uin, uint16_t type, const DateTime* sent,
                 size_t length, const char* text, uint32_t sequence, uint16_t flags, Kept* kept) {
    ICQUser* user = ICQQueryUser(session, uin);
    type &= kTypeMask;

    std::string raw(text ? text : "", text ? length : 0);
    raw.resize(std::char_traits<char>::length(raw.c_str()));  // up to the NUL
    codepage::Decoded decoded = codepage::decodeFrom(session, uin, raw, separatorsOf(type));
    Incoming in{uin,
                type,
                flags,
                sequence,
                sent ? *sent : currentTime(session),
                std::move(decoded.text),
                raw,
                decoded.codepage};

    ICQMessage* filed = nullptr;
    if (!user && (type == MSG_TEXT || type == MSG_URL) && loadLong(session, "ADD2LIST", 1) &&
        strangerAllowed(session))
        user = ICQAddUser(session, uin, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    if (!user) {
        filed = fileForSystem(session, in, kept);
    } else if (type == MSG_WWPAGER || type == MSG_EMAIL_EXPRESS) {
        filed = fileForSystem(session, in, kept);
    } else {
        user->idleMinutes.store(0);
        uint32_t userFlags = user->flags.load();
        if (type == MSG_AUTH_REFUSED) {
            user->flags.fetch_or(UF_REFUSED);
            user->flags.fetch_and(~(UF_CONFIRMED | UF_WAITAUTH));
            markDisplayStale(session);
            markListChanged(session);
            filed = fileForSystem(session, in, kept);
        } else if (type == MSG_AUTH_GRANTED) {
            ICQConfirmUser(session, user);  // 0x1 set, 0x8 cleared, add-to-list
            filed = fileForUser(session, user, in, kept);
        } else if (userFlags & (UF_IGNORE | UF_HIDDEN)) {
            logIgnored(session, user, raw);
            *kept = Kept::Ignored;
        } else {
            filed = fileForUser(session, user, in, kept);
        }
    }

    if (!filed) {
        if (sequence != 0 && (type == MSG_CHAT || type == MSG_FILE))
            refuse(user, in, raw);
        return user;
    }
    if (!user)
        return nullptr;
    const auto& hooks = contactHooks();
    if (type == MSG_FILE && (user->flags.load() & UF_ACCEPTFILES) && hooks.acceptRequest &&
        hooks.acceptRequest(user, filed))
        filed->type.store(MSG_FILE_ACCEPTED);
    if (hooks.autoOpen && hooks.autoOpen(session) && (user->flags.load() & UF_AUTOOPEN) &&
        !user->messageWindow.load() && hooks.userClick)
        hooks.userClick(user, 0);
    return user;
}

void reportStrangers(ICQSession* session, uint32_t refused) {
    if (refused > 0)
        writeLog(session, std::to_string(refused) +
                              " messages from unknown senders were not added to the list");
}

}  // namespace

// Without state there is no budget to count against, so the sender is let in. The verdict also
// brings the number refused earlier, which is logged before the answer is returned.
bool strangerAllowed(ICQSession* session) {
    ContactState* contacts = contactState(session);
    if (!contacts)
        return true;
    MinuteBudget::Verdict verdict = contacts->strangers.take(steadySeconds());
    reportStrangers(session, verdict.refusedBefore);
    return verdict.allowed;
}

// Logs the refused count even if no further stranger writes. A count of zero writes nothing.
void settleStrangers(ICQSession* session) {
    if (ContactState* contacts = contactState(session))
        reportStrangers(session, contacts->strangers.settle(steadySeconds()));
}

ICQUser* deliverMessage(ICQSession* session, uint32_t uin, uint16_t type, const DateTime* sent,
                        size_t length, const char* text, uint32_t sequence, uint16_t flags,
                        bool* kept) {
    Kept where = Kept::NotKept;
    ICQUser* user = nullptr;
    if (session) {
        try {
            user = deliver(session, uin, type, sent, length, text, sequence, flags, &where);
        } catch (...) {
            user = nullptr;
        }
    }
    if (kept)
        *kept = where != Kept::NotKept;
    return user;
}

}  // namespace telvo::contacts
