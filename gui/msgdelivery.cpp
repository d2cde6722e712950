// What became of the messages sent through the server: a window of the
// contact says which were not delivered, also when it opens after the fact.
#include <algorithm>
#include <deque>

#include <QLabel>

#include "gui/msgwindow.h"
#include "telvo/protocol.h"
#include "telvo/session.h"

namespace telvo::gui {

namespace {

// The core remembers as many deliveries; older ones it no longer knows.
constexpr size_t kSentKept = 256;
constexpr int kShownChars = 60;

struct SentMessage {
    uint32_t owner = 0;
    uint32_t uin = 0;
    uint32_t token = 0;
    QString text;  // empty: not sent from a window
    bool notDelivered = false;
};

// Interface thread only.
std::deque<SentMessage>& sentMessages() {
    static std::deque<SentMessage> sent;
    return sent;
}

QString shortened(const QString& text) {
    QString line = text.simplified();
    return line.size() > kShownChars ? line.left(kShownChars - 1) + QChar(0x2026) : line;
}

}  // namespace

void MessageWindow::rememberSent(uint32_t uin, const QByteArray& text) {
    const uint32_t token = ICQLastQueuedMessage();
    if (token == 0 || m_session == nullptr)
        return;
    std::deque<SentMessage>& sent = sentMessages();
    sent.push_back({m_session->uin, uin, token, QString::fromUtf8(text), false});
    if (sent.size() > kSentKept)
        sent.pop_front();
}

void MessageWindow::noteNotDelivered(uint32_t uin, uint32_t token) {
    if (m_session == nullptr || token == 0)
        return;
    std::deque<SentMessage>& sent = sentMessages();
    auto known = std::find_if(sent.begin(), sent.end(), [&](const SentMessage& one) {
        return one.owner == m_session->uin && one.token == token;
    });
    if (known != sent.end()) {
        known->notDelivered = true;
    } else {
        sent.push_back({m_session->uin, uin, token, QString(), true});
        if (sent.size() > kSentKept)
            sent.pop_front();
    }
    updateNotDelivered();
}

void MessageWindow::updateNotDelivered() {
    if (!m_controls || m_session == nullptr)
        return;
    const uint32_t owner = m_session->uin;
    const uint32_t uin = contactUin();
    std::deque<SentMessage>& sent = sentMessages();
    int count = 0;
    QString last;
    for (auto it = sent.begin(); it != sent.end();) {
        if (it->owner != owner || it->uin != uin || uin == 0) {
            ++it;
            continue;
        }
        if (!it->notDelivered) {
            const int state = ICQMessageDelivery(m_session, it->token);
            if (state == ICQ_DELIVERY_WAITING) {
                ++it;
                continue;
            }
            // delivered, or too old for the core to know
            if (state != ICQ_DELIVERY_NOT_DELIVERED) {
                it = sent.erase(it);
                continue;
            }
            it->notDelivered = true;
        }
        ++count;
        last = it->text;
        ++it;
    }
    QString text;
    if (count > 1)
        text = tr("%n message(s) to this contact were not delivered.", "", count);
    else if (count == 1 && !last.isEmpty())
        text = tr("Not delivered: \u201C%1\u201D").arg(shortened(last));
    else if (count == 1)
        text = tr("A message to this contact was not delivered.");
    if (auto* label = dynamic_cast<QLabel*>(control(kLabelNotDelivered))) {
        label->setText(text);
        label->setToolTip(count > 1 && !last.isEmpty() ? last : QString());
    }
    if (text != m_notDelivered) {
        m_notDelivered = text;
        layout();
    }
}

void MessageWindow::forgetShownNotDelivered() {
    if (m_session == nullptr || m_notDelivered.isEmpty())
        return;
    const uint32_t owner = m_session->uin;
    const uint32_t uin = contactUin();
    std::deque<SentMessage>& sent = sentMessages();
    sent.erase(std::remove_if(sent.begin(), sent.end(),
                              [&](const SentMessage& one) {
                                  return one.owner == owner && one.uin == uin && one.notDelivered;
                              }),
               sent.end());
}

}  // namespace telvo::gui
