// What the main window shows of unread messages: the tray's badge and tooltip
// line and the count in the window title, all from the core's queues.
#pragma once

#include <cstdint>
#include <vector>

#include <QIcon>
#include <QObject>
#include <QString>

#include "telvo/contacts.h"

class QWidget;

namespace telvo::gui {

struct UnreadSummary {
    std::vector<ICQUnread> contacts;
    uint32_t total = 0;
};

// The core's count now.
UnreadSummary queryUnread(ICQSession* session);
// "3 unread messages from Bob, Echo"; empty when nothing is unread.
QString unreadLine(const UnreadSummary& summary);
// The icon with a count badge in its corner (the icon itself for 0).
QIcon badgedIcon(const QIcon& icon, uint32_t count);

// Keeps "(N) " in front of the window's title whatever else sets the title.
class TitleCount final : public QObject {
  public:
    explicit TitleCount(QWidget* window);
    void setCount(uint32_t count);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void apply();
    QWidget* m_window;
    QString m_base;
    uint32_t m_count = 0;
    bool m_applying = false;
};

}  // namespace telvo::gui
