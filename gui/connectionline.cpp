#include "gui/connectionline.h"

#include <algorithm>

#include "gui/coreapi.h"

namespace telvo::gui {

namespace {
constexpr int kTickMs = 1000;
constexpr int kTextBytes = 160;
}  // namespace

ConnectionLine::ConnectionLine(QWidget* parent, ICQSession* session)
    : QLabel(parent), m_session(session) {
    setObjectName("connectionLine");
    setIndent(4);
    setWordWrap(true);
    setStyleSheet("background: #fff4c8; color: #5a3a00; border-top: 1px solid #c8a850;");
    hide();
    m_tick.setInterval(kTickMs);
    QObject::connect(&m_tick, &QTimer::timeout, this, [this] { refresh(); });
    m_tick.start();
}

void ConnectionLine::refresh() {
    // Without a session these defaults stand, so the line counts as offline, has no text and
    // hides.
    int32_t retryIn = 0;
    int now = ICQ_CONNECTION_OFFLINE;
    char text[kTextBytes] = {};
    if (m_session != nullptr) {
        now = ICQConnectionState(m_session, &retryIn);
        ICQConnectionText(m_session, text, sizeof text);
    }
    const QString line = QString::fromUtf8(text);
    if (now == m_state && retryIn == m_retryIn && line == QLabel::text())
        return;
    // Stored before onChange runs, so a callback that asks for state() or buttonText() gets the
    // new values.
    m_state = now;
    m_retryIn = retryIn;
    setText(line);
    setToolTip(line);
    // online and a chosen offline need no line: the mode button says so
    setVisible(now != ICQ_CONNECTION_ONLINE && now != ICQ_CONNECTION_OFFLINE);
    if (onChange)
        onChange();
}

int ConnectionLine::lineHeight(int width) const {
    // A text 32 high gives 34; one 12 high gives the minimum of 18.
    return std::max(kMinimumHeight, heightForWidth(width) + 2);
}

bool ConnectionLine::retryPlanned() const {
    return (m_state == ICQ_CONNECTION_LOST || m_state == ICQ_CONNECTION_WAITING) && m_retryIn > 0;
}

QString ConnectionLine::buttonText() const {
    switch (m_state) {
        case ICQ_CONNECTION_CONNECTING:
            return tr("Connecting…");
        case ICQ_CONNECTION_LOST:
            return m_retryIn > 0 ? tr("Lost (%1 s)").arg(m_retryIn) : tr("Lost");
        case ICQ_CONNECTION_WAITING:
            return tr("Busy (%1 s)").arg(m_retryIn);
        case ICQ_CONNECTION_REJECTED:
            return tr("Rejected");
        case ICQ_CONNECTION_STALLED:
            return tr("Not answering");
        default:
            return {};
    }
}

}  // namespace telvo::gui
