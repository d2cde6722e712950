#include "gui/desktopnotifier.h"

#include <cstring>

#include <QApplication>
#include <QPainter>

#include "common/lockedlist.h"
#include "gui/artwork.h"
#include "gui/coreapi.h"
#include "gui/msgwindow.h"
#include "telvo/message.h"
#include "telvo/user.h"

namespace telvo::gui {

namespace {

constexpr int kBodyChars = 200;
constexpr int kImageSize = 48;
constexpr int kServerLimit = 450;
constexpr int kDirectLimit = 955;
constexpr int32_t kModeMask = 0xFFFF;
constexpr int32_t kModeOccupied = 0x11;
constexpr int32_t kModeDnd = 0x13;
constexpr char kActionOpen[] = "open";
constexpr char kActionDefault[] = "default";
constexpr char kActionReply[] = "reply";
constexpr char kActionInlineReply[] = "inline-reply";
constexpr char kInlineReplyCapability[] = "inline-reply";
constexpr char kBodyMarkupCapability[] = "body-markup";

// The first line of what was sent. Fields (a URL's description, a file
// offer's) end at their 0xFE byte, which is no UTF-8: split before decoding.
QString firstLine(const char* text) {
    const char* separator = std::strchr(text, MSG_SEPARATOR);
    QString all = QString::fromUtf8(text, separator ? separator - text : -1);
    int end = -1;
    for (QChar stop : {QChar('\n'), QChar('\r')}) {
        int at = all.indexOf(stop);
        if (at >= 0 && (end < 0 || at < end))
            end = at;
    }
    QString line = (end >= 0 ? all.left(end) : all).trimmed();
    return line.size() > kBodyChars ? line.left(kBodyChars - 1) + QChar(0x2026) : line;
}

QImage pictureOf(int cell) {
    QIcon icon = statusIcon(cell);
    return icon.isNull() ? QImage() : icon.pixmap(kImageSize, kImageSize).toImage();
}

}  // namespace

DesktopNotifier::DesktopNotifier(ICQSession* session, const QString& busAddress)
    : m_session(session), m_client(std::make_unique<platform::NotificationClient>(busAddress)) {
    // Without a service the callbacks stay unset; wanted() then refuses everything, so m_shown
    // stays empty.
    if (!m_client->available()) {
        ICQWriteSysLogRaw(m_session, "No desktop notification service; notifications off");
        return;
    }
    m_client->onAction = [this](uint32_t id, const QString& action) { act(id, action); };
    m_client->onReply = [this](uint32_t id, const QString& text) { reply(id, text); };
    // An entry with a post in flight must survive the closing of its old notification: the
    // callback in send() takes a missing entry to mean "already read" and would close the new one.
    m_client->onClosed = [this](uint32_t id) {
        uint32_t uin = uinOf(id);
        auto found = m_shown.find(uin);
        if (found != m_shown.end() && found->second.id == id && !found->second.posting)
            m_shown.erase(found);
    };
}

// Their actions would reach nobody once the program is gone.
DesktopNotifier::~DesktopNotifier() {
    for (const auto& [uin, shown] : m_shown) m_client->close(shown.id);
}

bool DesktopNotifier::serviceAvailable() const {
    return m_client->available();
}

int32_t DesktopNotifier::setting(const char* key, int32_t fallback) const {
    return ICQLoadLong(m_session, key, fallback);
}

bool DesktopNotifier::wanted(uint32_t uin) const {
    if (!m_client->available() || m_session == nullptr || setting(kNotifyKey, 1) == 0)
        return false;
    // Only the low 16 bits hold the mode to compare: 0x10013 masks to 0x13 and counts as
    // do-not-disturb.
    int32_t mode = m_session->mode.load() & kModeMask;
    if (setting(kNotifyQuietKey, 1) != 0 && (mode == kModeDnd || mode == kModeOccupied))
        return false;
    // the user is reading that contact already
    if (auto* window = dynamic_cast<MessageWindow*>(QApplication::activeWindow()))
        if (window->user() != nullptr && uin != 0 && window->user()->uin.load() == uin)
            return false;
    return true;
}

// Telvo plays the event sound itself when the key names one: the desktop
// then stays quiet.
bool DesktopNotifier::soundPlays(const ICQMessage* message) const {
    char key[16];
    // Type 1 gives "sound:u0001", and an urgent message uses "sound:u9999" whatever its type.
    std::snprintf(key, sizeof key, "sound:u%04d",
                  (message->msgFlags & 0xFF) == MSG_FLAG_URGENT ? 9999 : message->type.load());
    // Only the first byte is tested, so the buffer need not hold a whole name.
    char sound[8] = {};
    ICQLoadString(m_session, key, sizeof sound, sound, "");
    return sound[0] != 0;
}

void DesktopNotifier::messageFiled(ICQUser* user, ICQMessage* message) {
    if (user == nullptr || message == nullptr)
        return;
    const char* nick = ICQQueryUserNick(user);
    file(user->uin.load(), message, QString::fromUtf8(nick));
}

void DesktopNotifier::systemFiled(ICQSystemItem* item) {
    if (item == nullptr)
        return;
    // A sender without a contact record is shown by number.
    QString nick = QString::number(item->uin);
    if (ICQUser* user = ICQQueryUser(m_session, item->uin))
        nick = QString::fromUtf8(ICQQueryUserNick(user));
    // one notification stands for the whole system queue
    file(0, &item->message, nick);
}

void DesktopNotifier::file(uint32_t uin, ICQMessage* message, const QString& nick) {
    if (!wanted(uin))
        return;
    Shown& shown = m_shown[uin];
    shown.latest = message;
    platform::DesktopNotification& n = shown.next;
    n.summary = nick;
    char title[80] = {};
    ICQQueryMsgTitle(m_session, message, nick.toUtf8().constData(), sizeof title, title);
    n.body = setting(kNotifyTextKey, 1) != 0 ? firstLine(message->text) : QString();
    if (n.body.isEmpty())
        n.body = QString::fromUtf8(title);
    // a service that reads markup must not take a sender's "<a href=...>" as its own
    if (m_client->hasCapability(kBodyMarkupCapability))
        n.body = n.body.toHtmlEscaped();
    n.image = pictureOf(uin != 0 && ICQQueryUser(m_session, uin)
                            ? ICQQueryUser(m_session, uin)->eventIcon.load()
                            : m_session->systemIcons[0].load());
    n.category = uin != 0 ? "im.received" : "im";
    n.suppressSound = soundPlays(message);
    const QString open = QCoreApplication::translate("DesktopNotifier", "Open");
    n.actions = QStringList{kActionDefault, open, kActionOpen, open};
    if (uin != 0) {
        bool inlineReply =
            m_client->hasCapability(kInlineReplyCapability) && message->type.load() == MSG_TEXT;
        n.actions << (inlineReply ? kActionInlineReply : kActionReply)
                  << QCoreApplication::translate("DesktopNotifier", "Reply");
    }
    if (shown.posting) {
        shown.again = true;
        return;
    }
    send(uin);
}

void DesktopNotifier::send(uint32_t uin) {
    Shown& shown = m_shown[uin];
    // An id of 0 asks for a new notification. The flags are set before notify(), so a callback run
    // from inside it would still leave posting false.
    shown.next.replaces = shown.id;
    shown.posting = true;
    shown.again = false;
    // The callback captures the UIN and looks the entry up again, because unreadChanged() may have
    // erased it in the meantime.
    m_client->notify(shown.next, [this, uin](uint32_t id) {
        auto found = m_shown.find(uin);
        if (found == m_shown.end()) {
            m_client->close(id);  // read while it was on its way
            return;
        }
        found->second.posting = false;
        // An id of 0 leaves the previous id in place.
        if (id != 0)
            found->second.id = id;
        if (found->second.again)
            send(uin);
    });
}

uint32_t DesktopNotifier::shownFor(uint32_t uin) const {
    auto found = m_shown.find(uin);
    return found == m_shown.end() ? 0 : found->second.id;
}

uint32_t DesktopNotifier::uinOf(uint32_t id) const {
    for (const auto& [uin, shown] : m_shown)
        if (shown.id == id)
            return uin;
    // 0 is the key of the system queue, so it can't also mean "not found".
    return UINT32_MAX;
}

void DesktopNotifier::unreadChanged(uint32_t uin) {
    auto found = m_shown.find(uin);
    if (found == m_shown.end())
        return;
    bool pending = false;
    if (uin == 0) {
        pending = m_session->systemEvents != nullptr && listCount(m_session->systemEvents) > 0;
    } else if (ICQUser* user = ICQQueryUser(m_session, uin)) {
        pending = listCount(userQueue(user)) > 0;
    }
    if (pending)
        return;
    m_client->close(found->second.id);
    m_shown.erase(found);
}

void DesktopNotifier::act(uint32_t id, const QString& action) {
    uint32_t uin = uinOf(id);
    if (uin == UINT32_MAX)
        return;
    // "reply" arrives here as an ordinary button without text, so it opens the message just as the
    // other two do.
    if (action != kActionOpen && action != kActionDefault && action != kActionReply)
        return;
    if (uin == 0) {
        ICQSystemClick(m_session);
        return;
    }
    // as a double-click on the contact: its oldest message opens
    if (ICQUser* user = ICQQueryUser(m_session, uin))
        ICQUserClick(user, 1);
}

void DesktopNotifier::reply(uint32_t id, const QString& text) {
    uint32_t uin = uinOf(id);
    if (uin == UINT32_MAX || uin == 0 || text.trimmed().isEmpty())
        return;
    ICQUser* user = ICQQueryUser(m_session, uin);
    if (user == nullptr)
        return;
    // uinOf() has just found this entry, so the lookup doesn't insert one.
    ICQMessage* answered = m_shown[uin].latest;
    // as the message window sends: directly over an open peer connection,
    // otherwise through the server
    bool direct = user->peerSocket.load() > 0;
    QByteArray body = boundedUtf8(text, direct ? kDirectLimit : kServerLimit);
    int sent = 0;
    if (direct)
        sent = ICQMsgDirect(m_session, 0, uin, MSG_TEXT, body.constData(), nullptr, 0);
    else
        sent = ICQMsgServer(m_session, 0, uin, MSG_TEXT, body.constData(), nullptr);
    // When the send returns 0 the messages stay queued and unread.
    if (sent != 0)
        readUpTo(user, answered);
}

// Answering reads the answered message and the older ones before it.
void DesktopNotifier::readUpTo(ICQUser* user, ICQMessage* answered) {
    LockedList* queue = userQueue(user);
    if (queue == nullptr)
        return;
    bool inQueue = false;
    for (void* at = listFirst(queue); at != nullptr && !inQueue; at = listNext(queue, at))
        inQueue = at == answered;
    if (!inQueue)
        return;
    while (auto* head = static_cast<ICQMessage*>(listFirst(queue))) {
        bool last = head == answered;
        if (ICQDeleteMessage(m_session, user, user->messageWindow.load(), head, 0) == 0)
            break;
        if (last)
            break;
    }
}

}  // namespace telvo::gui
