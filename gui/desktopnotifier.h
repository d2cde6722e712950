// Desktop notifications for arriving messages and requests: one per contact,
// updated in place, withdrawn once the contact has nothing unread, answered
// from the notification through the same sends as the message window.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include <QString>

#include "platform/desktop/notificationclient.h"
#include "telvo/message.h"
#include "telvo/types.h"

class QWidget;

namespace telvo::gui {

// Profile keys of the UIN application (the Options page edits them).
inline constexpr char kNotifyKey[] = "Notify";
inline constexpr char kNotifyTextKey[] = "NotifyText";
inline constexpr char kNotifyQuietKey[] = "NotifyQuiet";

class DesktopNotifier {
  public:
    // An empty address is the session bus. Without a notification service the
    // notifier writes one system log line and stays silent.
    explicit DesktopNotifier(ICQSession* session, const QString& busAddress = {});
    ~DesktopNotifier();

    bool serviceAvailable() const;
    // A message filed for a contact (UM_USERMSG), a system item (UM_SYSTEMMSG).
    void messageFiled(ICQUser* user, ICQMessage* message);
    void systemFiled(ICQSystemItem* item);
    // A queue changed (UM_UNREAD; 0 for the system queue): withdraws what was read.
    void unreadChanged(uint32_t uin);
    // A file came whole from uin: offered to open or to show in its folder.
    void fileReceived(uint32_t uin, const QString& path);
    // The service's id of the contact's notification (0 none); 0 is the system one.
    uint32_t shownFor(uint32_t uin) const;

  private:
    struct Shown {
        uint32_t id = 0;
        ICQMessage* latest = nullptr;  // compared, never read: it may be gone
        bool posting = false;          // Notify sent, id not known yet
        bool again = false;            // changed while posting
        platform::DesktopNotification next;
    };

    bool wanted(uint32_t uin) const;
    void file(uint32_t uin, ICQMessage* message, const QString& nick);
    void send(uint32_t uin);
    void act(uint32_t id, const QString& action);
    void reply(uint32_t id, const QString& text);
    void readUpTo(ICQUser* user, ICQMessage* answered);
    uint32_t uinOf(uint32_t id) const;
    int32_t setting(const char* key, int32_t fallback) const;
    bool soundPlays(const ICQMessage* message) const;

    ICQSession* m_session;
    std::unique_ptr<platform::NotificationClient> m_client;
    std::map<uint32_t, Shown> m_shown;
    std::map<uint32_t, QString> m_files;  // notification id to the file it offers
};

}  // namespace telvo::gui
