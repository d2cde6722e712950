// The smallest message window whose fixed layout still shows every control
// and the whole text of every button.
#include <algorithm>

#include <QFontMetrics>

#include "gui/msgwindow.h"

namespace telvo::gui {

namespace {

constexpr int kButtonPadding = 16;  // a push button's frame around its text
constexpr int kFieldRoom = 30;      // the least a header field shows
constexpr int kTextLines = 2;       // the least the text field shows

}  // namespace

QSize MessageWindow::minimumLayoutSize(const std::vector<int>& actions) const {
    QFontMetrics metrics(font());
    const int E = metrics.height(), E2 = E / 2;
    const int hF = 2 * E + 4, hB = E + 10;
    const int wL = std::max(textWidth(373), textWidth(374)) + 4;
    const int w375 = std::max(textWidth(375), textWidth(376)) + 4;
    const int header = wL + w375 + 175 + kFieldRoom;
    // a received message's date and time row
    const int dates = m_message == nullptr ? 0
                                           : wL + w375 + 165 + textWidth(kFieldDate) + 30 +
                                                 textWidth(377) + 20 + textWidth(kFieldTime) + 16;
    // the action buttons share the width evenly
    int action = 0;
    for (int id : actions) action = std::max(action, textWidth(id) + kButtonPadding);
    const int shared = 24 + int(actions.size()) * action;
    auto boxWidth = [this](int id) {
        QWidget* box = control(id);
        return std::max(textWidth(id) + 20, box != nullptr ? box->sizeHint().width() : 0);
    };
    const int bottom = (textWidth(kBtnClose) + 22) + (textWidth(kBtnReadNext) + 22) +
                       std::max(boxWidth(kCheckAutoOpen), boxWidth(kCheckUrgent)) + 8;
    const int selectFile = kFieldRoom + textWidth(kBtnSelectFile) + 52;
    const int width = std::max({header, dates, shared, bottom, selectFile});
    // bottom row, action box, the text with a second field, then two header rows
    int height = (hB + E2 + 4 * E) + (kTextLines * E + 2 * hF) + E2 + (E + E2 + hF + E2 + hF + E2);
    // the conversation's least height and the note above it
    if (showsConversation())
        height += conversationHeight(0) + E2 + (historyOff() ? hF : 0);
    return QSize(width, height);
}

}  // namespace telvo::gui
