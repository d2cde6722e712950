#include "telvo/chat.h"
#include "telvo/contacts.h"
#include "telvo/events.h"
#include "telvo/history.h"
#include "telvo/message.h"
#include "telvo/plugin.h"
#include "telvo/scripts.h"
#include "telvo/transfer.h"
#include "telvo/user.h"
#include "telvo/wm.h"

// The contact list may be missing from a build of the core parts alone.
extern "C" ICQUser* ICQQueryUser(ICQSession* session, uint32_t uin) __attribute__((weak));

namespace telvo::notify {

namespace {

void post(ICQSession* session, uint32_t message, TelvoParam first, TelvoParam second) {
    ICQPostMessage(session, message, first, second);
}

TelvoParam param(const void* record) {
    return reinterpret_cast<TelvoParam>(record);
}

}  // namespace

void systemEvent(ICQSession* session, int code) {
    if (session == nullptr)
        return;
    // Only the status bits of the mode are sent; the mask strips the rest.
    post(session, UM_SYSTEMEVENT, code, session->mode.load() & ICQ_STATUS_MASK);
    scripts::runEventScript(session, 'S', code, nullptr);
    plugins::systemEvent(session, code);
}

void userEvent(ICQSession* session, int code, ICQUser* user) {
    if (session == nullptr)
        return;
    post(session, UM_USEREVENT, code, param(user));
    // Scripts run only for contacts with UF_SCRIPTS set. A null user skips them but is still
    // posted and passed to the plug-ins.
    if (user != nullptr && (user->flags.load() & UF_SCRIPTS) != 0)
        scripts::runEventScript(session, 'U', code, user);
    plugins::userEvent(session, user, code);
}

// The session comes from the chat itself; plug-ins are not told of chat events here.
void chatEvent(ICQChatSession* chat, int code) {
    if (chat == nullptr || chat->session == nullptr)
        return;
    post(chat->session, UM_CHATEVENT, code, param(chat));
    scripts::runEventScript(chat->session, 'c', code, nullptr);
}

void fileEvent(ICQSession* session, ICQTransfer* transfer, int code) {
    if (session == nullptr)
        return;
    post(session, UM_FILEEVENT, code, param(transfer));
    ICQUser* peer = nullptr;
    std::string name;
    if (transfer != nullptr) {
        // The function is declared weak, so its address is null when nothing defines it; the
        // script then gets no peer.
        if (ICQQueryUser != nullptr)
            peer = ICQQueryUser(session, transfer->uin);
        name = transfer->currentName;
    }
    scripts::runEventScript(session, 'F', code, peer, name.c_str());
}

void userMessageFiled(ICQSession* session, ICQUser* user, ICQMessage* message) {
    if (session == nullptr || user == nullptr || message == nullptr)
        return;
    uint16_t type = message->type.load();
    DateTime date;
    bool dated = message->year != 0;
    if (dated) {
        date.year = message->year;
        date.month = message->month;
        date.day = message->day;
        date.hours = message->hour;
        date.minutes = message->minute;
        date.seconds = message->second;
    }
    history::recordReceived(session, user, dated ? &date : nullptr, message);
    if ((user->flags.load() & UF_SCRIPTS) != 0)
        scripts::runEventScript(session, 'u', type, user);
    plugins::messageReceived(session, user->uin.load(), message);
    post(session, UM_USERMSG, param(user), param(message));
    userEvent(session, USREVT_MESSAGE, user);
}

void systemMessageFiled(ICQSession* session, ICQSystemItem* item) {
    if (session == nullptr || item == nullptr)
        return;
    // The script code is the message type, not an event number as in systemEvent.
    scripts::runEventScript(session, 's', item->message.type.load(), nullptr);
    post(session, UM_SYSTEMMSG, param(item), 0);
}

void nextUnreadChanged(ICQSession* session, uint32_t uin, ICQMessage* message) {
    plugins::messageChanged(session, uin, message);
}

}  // namespace telvo::notify
