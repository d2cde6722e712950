// The chat window: the text view of both sides, the entry for the own lines
// and the three colour buttons.
#pragma once

#include <QCoreApplication>
#include <QPointer>

#include "chatwin/chatview.h"
#include "gui/qtwindow.h"
#include "telvo/chatwin.h"

class QLineEdit;
class QScrollBar;

namespace telvo::gui {
class ImageButton;
}

namespace telvo::chatwin {

class ChatWindow : public gui::QtWindow {
    Q_DECLARE_TR_FUNCTIONS(ChatWindow)

  public:
    // Makes the window (hidden) and runs its set-up with the record.
    explicit ChatWindow(ICQChatSession* chat);
    ~ChatWindow() override;

    TelvoParam receive(uint32_t message, TelvoParam first, TelvoParam second) override;

    ICQChatSession* chat() const { return m_chat; }
    ICQSession* session() const { return m_session; }
    ChatView* view() const { return m_view; }
    QLineEdit* entry() const { return m_entry; }
    // Sends the entry's line (Enter).
    void sendLine();
    // Lets go of the record; idempotent. Colour windows close first.
    void detach();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void layout();
    void addLine(ChatView::Kind kind, const QString& text);
    void readOptions();
    void setTitle();
    void activate();
    void makeButtons(void* chatSystem);
    void command(int id);
    void openColourWindow(bool background);
    TelvoParam colourProtocol(bool background, int code, TelvoParam value);
    void runScript(const char* name, TelvoProfile profile);
    void sendScriptOutput(const std::string& output);

    ICQChatSession* m_chat = nullptr;
    ICQSession* m_session = nullptr;
    ChatView* m_view = nullptr;
    QLineEdit* m_entry = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    QPointer<gui::ImageButton> m_buttons[3];
    bool m_closing = false;
};

// The open chat window of a handle, or null.
ChatWindow* chatWindowOf(TelvoWindow window);

}  // namespace telvo::chatwin
