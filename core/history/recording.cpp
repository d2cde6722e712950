#include <atomic>

#include "common/lockedlist.h"
#include "core/history/historyinternal.h"
#include "telvo/core.h"
#include "telvo/message.h"
#include "telvo/user.h"

namespace telvo::history {

namespace {

std::atomic<RecordedListener> g_recordedListener{nullptr};

DateTime currentTime(ICQSession* session) {
    Clock* clock = session->timeSource != nullptr ? session->timeSource : systemClock();
    return clock->now();
}

void recordEntry(ICQSession* session, ICQUser* user, const DateTime* date, uint16_t type,
                 const char* text, int direction, std::string_view original, uint32_t codepage) {
    if (session == nullptr)
        return;
    DateTime when = date != nullptr ? *date : currentTime(session);
    std::string body = text != nullptr ? text : "";
    uint32_t flags = session->flags.load();
    if (user != nullptr) {
        uint32_t userFlags = user->flags.load();
        if ((userFlags & UF_LOG) != 0 || (flags & SF_USELOG) != 0)
            writeUserLog(session, user, logEntry(true, direction, when, nullptr, 0, type, body));
        HistoryRecord record;
        record.direction = static_cast<uint8_t>(direction);
        record.year = when.year;
        record.month = when.month;
        record.day = when.day;
        record.hour = when.hours;
        record.minute = when.minutes;
        record.second = when.seconds;
        record.type = type;
        record.text = body;
        record.original = original;
        record.codepage = codepage;
        uint64_t offset = kNotKept;
        if ((userFlags & UF_HISTORY) != 0 || (flags & SF_HISTORY) != 0)
            appendHistory(session, user, record, &offset);
        if (RecordedListener listener = g_recordedListener.load())
            listener(session, user->uin.load(), offset, record);
    }
    if ((flags & SF_LOGMSG) != 0) {
        std::string entry =
            user != nullptr
                ? logEntry(false, direction, when, user->strings, user->uin.load(), type, body)
                : logEntry(false, direction, when, nullptr, 0, type, body);
        ICQWriteSysLogRaw(session, entry.c_str());
    }
}

}  // namespace

void setRecordedListener(RecordedListener listener) {
    g_recordedListener.store(listener);
}

void recordMessage(ICQSession* session, ICQUser* user, const DateTime* date, uint16_t type,
                   const char* text, int direction) {
    recordEntry(session, user, date, type, text, direction, {}, 0);
}

void recordNotDelivered(ICQSession* session, ICQUser* user, const char* text) {
    recordEntry(session, user, nullptr, HISTORY_NOT_DELIVERED, text, HISTORY_SENT_SERVER, {}, 0);
}

void recordReceived(ICQSession* session, ICQUser* user, const DateTime* date,
                    const ICQMessage* message) {
    if (message != nullptr)
        recordEntry(session, user, date, message->type.load(), message->text, HISTORY_RECEIVED,
                    messageOriginal(message), message->codepage);
}

void closeUserFiles(ICQUser* user) {
    if (user == nullptr)
        return;
    closeUserLog(user);
    closeHistory(user);
}

void closeAllUserFiles(ICQSession* session) {
    if (session == nullptr || session->contacts == nullptr)
        return;
    ListWalk walk(session->contacts);
    for (void* at = listFirst(session->contacts); at != nullptr;
         at = listNext(session->contacts, at))
        closeUserFiles(static_cast<ICQUser*>(at));
}

}  // namespace telvo::history

// Reports the session-wide bit alone: a contact with UF_LOG set is logged even while this returns
// 0.
extern "C" int ICQQueryLogMode(ICQSession* session) {
    if (session == nullptr)
        return 0;
    return (session->flags.load() & SF_USELOG) != 0 ? 1 : 0;
}
