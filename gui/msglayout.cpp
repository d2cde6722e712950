// The message window's layout step and enabling rules. Coordinates have their
// origin at the client's bottom left, as placeOrHide takes them.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStringList>

#include "gui/coreapi.h"
#include "gui/dialogkeys.h"
#include "gui/msgwindow.h"
#include "telvo/codepage.h"
#include "telvo/gui.h"

namespace telvo::gui {

namespace {
constexpr int kTypeControls[] = {107, 114, 110, 111, 256, 115, 116, 113, 112,
                                 118, 128, 129, 109, 117, 389, 131, 132};
constexpr int kDirectMax = 955;
constexpr int kServerDefaultMax = 450;
constexpr int kMaxMeasured = 39;

bool composing(int type) {
    return (type & 0xFF00) != 0;
}
}  // namespace

int MessageWindow::textWidth(int id) const {
    QWidget* w = control(id);
    if (w == nullptr)
        return 0;
    return QFontMetrics(w->font()).horizontalAdvance(fieldText(id).left(kMaxMeasured));
}

void MessageWindow::hideTypeControls() {
    for (int id : kTypeControls)
        if (QWidget* w = control(id))
            w->hide();
}

void MessageWindow::layout() {
    if (!m_controls)
        return;
    nameFields();
    const int cx = width(), cy = height();
    if (cx <= 0 || cy <= 0)
        return;
    QFontMetrics metrics(font());
    const int E = metrics.height();
    const int E2 = E / 2;
    const int hF = 2 * E + 4;
    const int wL = std::max(textWidth(373), textWidth(374)) + 4;
    // the second label column holds "E-Mail:" and "Date:"
    const int w375 = std::max(textWidth(375), textWidth(376)) + 4;
    const int hB = metrics.height() + 10;
    auto place = [this](int id, int x, int y, int w, int h) { placeOrHide(this, id, x, y, w, h); };
    auto setEditable = [this](int id, bool editable) {
        if (auto* e = dynamic_cast<QPlainTextEdit*>(control(id)))
            e->setReadOnly(!editable);
    };

    // 1. The authorization button that opens the action list.
    const int first = m_authRequired ? kBtnAuthorizeMe : kBtnAddToList;
    place(m_authRequired ? kBtnAddToList : kBtnAuthorizeMe, 0, 0, 0, 0);

    // 2. and 3. The header rows.
    const int y1 = cy - E - E2 - hF;
    place(373, 10, y1, wL, hF);
    place(kFieldNick, wL + 15, y1, 130, hF);
    place(375, wL + 160, y1, w375, hF);
    place(kFieldEmail, wL + w375 + 165, y1, cx - wL - w375 - 175, hF);
    const int y2 = y1 - E2 - hF;
    place(374, 10, y2, wL, hF);
    place(kFieldUin, wL + 15, y2, 130, hF);
    int limit = 512;
    if (m_message != nullptr) {
        place(376, wL + 160, y2, w375, hF);
        int x = wL + w375 + 165;
        const int w253 = textWidth(kFieldDate);
        place(kFieldDate, x, y2, w253 + 15, hF);
        x += w253 + 15;
        const int w377 = textWidth(377);
        place(377, x + 15, y2, w377, hF);
        x += w377;
        place(kFieldTime, x + 20, y2, textWidth(kFieldTime) + 10, hF);
        place(378, 0, 0, 0, 0);
        place(kFieldSubject, 0, 0, 0, 0);
        limit = (m_message->type.load() & 0x8000) ? 512 : 1024;
    } else {
        for (int id : {376, 377, int(kFieldDate), int(kFieldTime)}) place(id, 0, 0, 0, 0);
        place(378, wL + 160, y2, w375, hF);
        place(kFieldSubject, wL + w375 + 165, y2, cx - wL - w375 - 175, hF);
    }
    if (auto* text = dynamic_cast<QPlainTextEdit*>(control(kFieldText)))
        text->setProperty("textLimit", limit);

    // 4. Boxes.
    const int y3 = y2 - E2;
    place(kBoxHeader, 3, y3, cx - 6, cy - y3);
    place(kBoxBody, 3, hB, cx - 6, y3 + E2 - hB);
    const int yA = hB + E2;
    place(kBoxAction, 6, yA, cx - 12, 4 * E);
    const int B = yA + 4 * E;
    int T = y3 - E2;

    // What was not delivered: a line at the top of the body.
    if (!m_notDelivered.isEmpty()) {
        place(kLabelNotDelivered, 6, T - hF, cx - 12, hF);
        T -= hF + E2;
    } else {
        place(kLabelNotDelivered, 0, 0, 0, 0);
    }
    // The conversation takes the top of the body; the type's controls the rest.
    updateConversation();
    if (const int paneH = conversationHeight(T - B); paneH > 0) {
        int top = T;
        if (historyOff()) {
            place(kLabelHistoryOff, 6, top - hF, cx - 12, hF);
            top -= hF;
        } else {
            place(kLabelHistoryOff, 0, 0, 0, 0);
        }
        place(kConversation, 6, T - paneH, cx - 12, top - (T - paneH));
        T -= paneH + E2;
    } else {
        place(kConversation, 0, 0, 0, 0);
        place(kLabelHistoryOff, 0, 0, 0, 0);
    }

    // 5. The body by window type.
    std::vector<int> actions;
    m_readNext = true;
    const int w257 = textWidth(kFieldSubject), w389 = textWidth(kLabelExtra),
              w131 = textWidth(kBtnSelectFile);
    switch (m_type) {
        case 2:
            setEditable(kFieldText, false);
            place(kFieldText, 6, B, cx - 12, T - B);
            actions = {kBtnAccept, kBtnReject, kBtnReply};
            break;
        case 3:
        case 0xFE03:
            setEditable(kFieldText, false);
            setEditable(kFieldSecond, false);
            place(kFieldText, 6, B + hF, cx - 12, T - B - hF);
            place(kFieldSecond, 6, B, cx - w257 - 22, hF);
            place(kFieldSubject, cx - w257 - 16, B, w257 + 10, hF);
            actions = m_type == 3 ? std::vector<int>{kBtnAccept, kBtnReject, kBtnReply}
                                  : std::vector<int>{first, kBtnReply};
            break;
        case 4:
            setEditable(kFieldText, false);
            setEditable(kFieldSecond, false);
            place(kFieldText, 6, B + hF, cx - 12, T - B - hF);
            place(kFieldSecond, 6, B, cx - 12, hF);
            actions = {first, kBtnCreateObject, kBtnOpen, kBtnReply};
            break;
        case 6:
            setEditable(kFieldText, false);
            place(kLabelExtra, 6, T - hF, w389 + 4, hF);
            place(kFieldSubject, w389 + 10, T - hF, cx - w389 - 16, hF);
            place(kFieldText, 6, B, cx - 12, T - B - hF);
            actions = {first, kBtnRefuse, kBtnAuthorize, kBtnReply};
            break;
        case 7:
            place(kFieldText, 6, B, cx - 12, T - B);
            actions = {kBtnAuthorizeMe, kBtnAddToList, kBtnReply};
            break;
        case 8:
            place(kFieldText, 6, B, cx - 12, T - B);
            actions = {first, kBtnReply};
            break;
        case 12:
            setEditable(kFieldText, false);
            place(kFieldSubject, 6, T - hF, cx - 12, hF);
            place(kFieldText, 6, B, cx - 12, T - B - hF);
            actions = {first, kBtnReply};
            break;
        case 13:
        case 14:
            setEditable(kFieldText, false);
            place(kLabelExtra, 6, T - hF, w389 + 4, hF);
            place(kFieldSubject, w389 + 10, T - hF, cx - w389 - 16, hF);
            place(kFieldText, 6, yA, cx - 12, T - yA - hF);
            place(kBoxAction, 0, 0, 0, 0);
            break;
        case 0xFE01:
        case 0xFF01:
            setEditable(kFieldText, true);
            place(kFieldText, 6, B, cx - 12, T - B);
            m_readNext = false;
            actions = {first, kBtnSend, kBtnSendServer};
            break;
        case 0xFF04:
            setEditable(kFieldText, true);
            setEditable(kFieldSecond, true);
            place(kFieldText, 6, B + hF, cx - 12, T - B - hF);
            place(kFieldSecond, 6, B, cx - 12, hF);
            m_readNext = false;
            actions = {first, kBtnSend, kBtnSendServer};
            break;
        case 0xFF02:
            setEditable(kFieldText, true);
            place(kFieldText, 6, B, cx - 12, T - B);
            m_readNext = false;
            actions = {first, kBtnSend};
            break;
        case 0xFF03:
            setEditable(kFieldText, true);
            setEditable(kFieldSecond, true);
            place(kFieldText, 6, B + hF, cx - 12, T - B - hF);
            place(kFieldSecond, 6, B, cx - w131 - 52, hF);
            place(kBtnSelectFile, cx - w131 - 46, B, w131 + 40, hF);
            m_readNext = false;
            actions = {first, kBtnSend};
            break;
        default:
            setEditable(kFieldText, false);
            place(kFieldText, 6, B, cx - 12, T - B);
            actions = {first, kBtnReply};
            break;
    }

    // Grows the window when needed; the resize lays it out again.
    setMinimumSize(minimumLayoutSize(actions));
    if (width() < minimumWidth() || height() < minimumHeight())
        return;

    // 6. Action buttons share the action box.
    if (!actions.empty()) {
        const int w = (cx - 24) / int(actions.size());
        for (size_t i = 0; i < actions.size(); ++i)
            place(actions[i], 12 + int(i) * w, yA + E2, w, 2 * E);
    }

    // 7. Bottom row from the right.
    int x = cx;
    auto bottom = [&](int id) {
        const int w = textWidth(id);
        x = x - w - 22;
        place(id, x, 0, w + 20, hB);
    };
    bottom(kBtnClose);
    if (m_readNext)
        bottom(kBtnReadNext);
    else
        place(kBtnReadNext, 0, 0, 0, 0);
    for (int id = kFirstPluginButton; id < m_nextPluginButton; ++id) {
        if (x <= 0) {
            place(id, 0, 0, 0, 0);
            continue;
        }
        bottom(id);
    }
    const int room = x - 2;

    // 8. Check boxes, and the byte counter while composing.
    // a check box takes what its box and text need, at any font and scale
    auto boxWidth = [&](int id) {
        QWidget* box = control(id);
        return std::min(std::max(textWidth(id) + 20, box ? box->sizeHint().width() : 0), room);
    };
    const int checkWidth = boxWidth(kCheckUrgent);
    if (m_type == 0xFF01 || m_type == 0xFF04) {
        place(kCheckAutoOpen, 0, 0, 0, 0);
        place(kCheckUrgent, 2, 0, checkWidth, hB);
    } else {
        place(kCheckUrgent, 0, 0, 0, 0);
        if (composing(m_type) || m_type == 2)
            place(kCheckAutoOpen, 0, 0, 0, 0);
        else
            place(kCheckAutoOpen, 2, 0, boxWidth(kCheckAutoOpen), hB);
    }
    // the contact's code page after the check box, the room label after it
    const int codepageLeft = (m_type == 0xFF01 || m_type == 0xFF04) ? checkWidth + 8
                             : composing(m_type) || m_type == 2
                                 ? 4
                                 : std::min(textWidth(kCheckAutoOpen) + 20, room) + 8;
    // while composing the byte counter keeps its room; the code page takes what is left
    const int counter = composing(m_type) ? textWidth(kLabelRoom) + 12 : 0;
    // the code page shows its whole choice or steps aside (the contact menu has it too)
    const int codepageNeed = codepageWidthNeeded();
    const int codepageWidth =
        showsCodepage() && room - codepageLeft - counter >= codepageNeed ? codepageNeed : 0;
    placeCodepage(codepageLeft, codepageWidth, hB);
    if (composing(m_type) && (m_type & 0xF) != 3) {
        const int left = codepageLeft + (codepageWidth > 0 ? codepageWidth + 4 : 0);
        place(kLabelRoom, left, 0, room - left - 4, hB);
    } else if (!m_beyondBound.isEmpty()) {
        const int left = std::min(textWidth(kCheckAutoOpen) + 28, room);
        place(kLabelRoom, left, 0, room - left - 4, hB);
    } else {
        place(kLabelRoom, 0, 0, 0, 0);
    }
    updateButtons();
    // Tab follows the fields as they are read, not the order they were made in
    orderTabsVisually(this);
}

int MessageWindow::roomLeft(bool server) const {
    const bool url = (m_type & 0xF) == 4;
    // the core's own count, so the window and the session agree to the byte
    if (m_session != nullptr) {
        const QByteArray body = fieldText(kFieldText).toUtf8();
        const QByteArray second = fieldText(kFieldSecond).toUtf8();
        return ICQMessageRoomIn(m_session, contactUin(), body.constData(),
                                url ? second.constData() : nullptr, server ? 0 : 1, -1);
    }
    // no session yet: the default limits over the local bytes, the zero counted
    const int limit = server ? kServerDefaultMax : kDirectMax;
    int used = int(fieldText(kFieldText).toUtf8().size()) + 1;
    if (url)
        used += 1 + int(fieldText(kFieldSecond).toUtf8().size());
    return limit - used;
}

void MessageWindow::countText() {
    // The text field takes no more than its limit, like an entry field would.
    if (auto* edit = dynamic_cast<QPlainTextEdit*>(control(kFieldText));
        edit && !edit->isReadOnly()) {
        const int limit =
            edit->property("textLimit").isValid() ? edit->property("textLimit").toInt() : 512;
        // The limit counts bytes of UTF-8, not characters.
        const QString typed = edit->toPlainText();
        if (typed.size() > limit / 4 && typed.toUtf8().size() > limit) {
            QSignalBlocker block(edit);
            edit->setPlainText(QString::fromUtf8(boundedUtf8(typed, limit)));
            edit->moveCursor(QTextCursor::End);
        }
    }
    const int length = int(fieldText(kFieldText).size() + fieldText(kFieldSecond).size());
    const bool had = m_textLength > 0;
    m_textLength = length;
    if (had != (length > 0))
        updateButtons();
    if (auto* label = dynamic_cast<QLabel*>(control(kLabelRoom))) {
        const int server = roomLeft(true), direct = roomLeft(false);
        // %n would not show a count below zero: the form follows its size, %1 shows it
        QString text = (m_type & 0xF) == 2
                           ? tr("%1 byte(s) left", "", std::abs(direct)).arg(direct)
                           : tr("%1 byte(s) left (server), %2 direct", "", std::abs(server))
                                 .arg(server)
                                 .arg(direct);
        label->setText(text);
        label->setStyleSheet(server < 0 || direct < 0 ? "color: #a01010; font-weight: bold;" : "");
    }
}

// Messages past the queue's bound: how many wait in history, how many were
// turned away; shown where the byte counter is while composing.
void MessageWindow::showBeyondBound(uint64_t inHistory, uint64_t notReceived) {
    QStringList parts;
    if (inHistory > 0)
        parts << tr("%n more in history", "", int(std::min<uint64_t>(inHistory, INT32_MAX)));
    if (notReceived > 0)
        parts << tr("%n more not received", "", int(std::min<uint64_t>(notReceived, INT32_MAX)));
    QString text = parts.join(", ");
    if (text == m_beyondBound)
        return;
    m_beyondBound = text;
    if (!composing(m_type))
        if (auto* label = dynamic_cast<QLabel*>(control(kLabelRoom))) {
            label->setText(m_beyondBound);
            label->setStyleSheet("");
        }
    layout();
}

void MessageWindow::updateButtons() {
    if (!m_controls)
        return;
    const bool text = m_textLength > 0;
    auto enable = [this](int id, bool on) {
        if (QWidget* w = control(id))
            w->setEnabled(on);
    };
    enable(kBtnRefuse, m_online);
    enable(kBtnAuthorize, m_online);
    enable(kBtnSendServer, m_online && text);
    enable(kBtnAccept, m_direct);
    enable(kBtnReject, m_direct);
    enable(kBtnSend, m_direct && text);
    enable(kCheckUrgent, m_direct && text && (m_type == 0xFF01 || m_type == 0xFF04));
    updateSendTips();
}

}  // namespace telvo::gui
