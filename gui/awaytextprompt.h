// Offered when the user picks a status that carries an away text: the text
// of that status to edit or replace by one used before, in the away-text box:
// Return starts a new line, Ctrl+Return keeps the text, Esc leaves the current one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QDialog>

#include "telvo/types.h"

class QComboBox;
class QLabel;

namespace telvo::gui {

// The statuses whose choice offers the text: away, N/A, occupied, DND, free for chat.
bool offersAwayText(int32_t mode);

class AwayTextPrompt : public QDialog {
    Q_OBJECT
  public:
    // One prompt at a time: a second choice retargets the open one.
    static AwayTextPrompt* offer(ICQSession* session, int32_t mode, QWidget* parent);
    static AwayTextPrompt* current();

    int32_t mode() const { return m_mode; }
    // The texts used before, the latest first.
    static std::vector<std::string> recentTexts(ICQSession* session);
    static constexpr int kMaxBytes = 511;
    static constexpr int kRemembered = 5;

  private:
    AwayTextPrompt(ICQSession* session, QWidget* parent);
    void showMode(int32_t mode);
    void keep();

    ICQSession* m_session;
    int32_t m_mode = 0;
    QLabel* m_status;
    QComboBox* m_recent;
    class AwayTextEdit* m_text;
};

}  // namespace telvo::gui
