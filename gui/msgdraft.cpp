// Drafts: the text of a compose window closed without sending, per contact,
// for as long as the program runs.
#include <map>
#include <utility>

#include "gui/msgwindow.h"

namespace telvo::gui {

namespace {

struct Draft {
    int type = 0;
    QString text;
    QString second;
};

using DraftKey = std::pair<const ICQSession*, uint32_t>;

std::map<DraftKey, Draft>& drafts() {
    static std::map<DraftKey, Draft> kept;
    return kept;
}

bool composing(int type) {
    return (type & 0xFF00) == 0xFF00;
}

}  // namespace

bool MessageWindow::hasDraft(ICQSession* session, uint32_t uin) {
    return drafts().count({session, uin}) != 0;
}

void MessageWindow::forgetDrafts(ICQSession* session) {
    std::erase_if(drafts(), [session](const auto& entry) { return entry.first.first == session; });
}

void MessageWindow::keepDraft() {
    if (!composing(m_type) || m_uin == 0)
        return;
    Draft draft{m_type, fieldText(kFieldText), fieldText(kFieldSecond)};
    if (draft.text.trimmed().isEmpty() && draft.second.trimmed().isEmpty())
        drafts().erase({m_session, m_uin});
    else
        drafts()[{m_session, m_uin}] = std::move(draft);
}

void MessageWindow::restoreDraft() {
    if (!composing(m_type) || m_uin == 0 || !fieldText(kFieldText).isEmpty())
        return;
    auto found = drafts().find({m_session, m_uin});
    if (found == drafts().end())
        return;
    const Draft draft = std::move(found->second);
    drafts().erase(found);
    setFieldText(kFieldText, draft.text);
    // the URL or file name only means something in a window of the same kind
    if (draft.type == m_type)
        setFieldText(kFieldSecond, draft.second);
}

}  // namespace telvo::gui
