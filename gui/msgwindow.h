// The message window: one generic window for every received event and every
// composing type. The core fills it by messages; a layout step shows, places
// and hides its fixed set of controls by the window type.
#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include "gui/qtwindow.h"
#include "telvo/types.h"

class QLabel;
class QSize;
class QPlainTextEdit;

namespace telvo::gui {

enum MsgIds {
    kBtnAddToList = 109,
    kBtnAuthorizeMe = 117,
    kBtnReadNext = 107,
    kBtnClose = 108,
    kBtnRefuse = 110,
    kBtnAuthorize = 111,
    kBtnAccept = 128,
    kBtnReject = 129,
    kBtnReply = 114,
    kBtnSendServer = 112,
    kBtnSend = 113,
    kBtnCreateObject = 115,
    kBtnOpen = 116,
    kBtnSelectFile = 131,
    kFieldNick = 250,
    kFieldUin = 251,
    kFieldEmail = 252,
    kFieldDate = 253,
    kFieldTime = 254,
    kFieldText = 255,
    kFieldSecond = 256,
    kFieldSubject = 257,
    kCheckUrgent = 132,
    kCheckAutoOpen = 118,
    kBoxHeader = 370,
    kBoxBody = 371,
    kBoxAction = 372,
    kLabelExtra = 389,
    // Beyond the classic set: the room left before the byte limit.
    kLabelRoom = 390,
    // The contact's code page.
    kComboCodepage = 391,
    // The conversation above the text, and its note when history is off.
    kConversation = 393,
    kLabelHistoryOff = 394,
    // Which messages sent to the contact the server did not take.
    kLabelNotDelivered = 395,
    kFirstPluginButton = 9000,
};

// The user setting: Enter sends (Shift+Enter starts a new line).
constexpr const char* kEnterSendsKey = "EnterSends";
// The user setting: the conversation is shown above the text (default on).
constexpr const char* kConversationKey = "ConversationPane";

// Private messages of the window to itself.
constexpr uint32_t kMsgCount = 4111;
constexpr uint32_t kMsgScriptOutput = 0x7101;

class MessageWindow : public QtWindow {
    Q_DECLARE_TR_FUNCTIONS(MessageWindow)

  public:
    MessageWindow(ICQSession* session, int type);
    class ConversationView* conversationView() const;
    ~MessageWindow() override;

    TelvoParam receive(uint32_t message, TelvoParam first, TelvoParam second) override;

    int type() const { return m_type; }
    bool online() const { return m_online; }
    bool direct() const { return m_direct; }
    int textLength() const { return m_textLength; }
    ICQUser* user() const { return m_user; }
    ICQMessage* message() const { return m_message; }
    // Room left in bytes for a send through the server and a direct one.
    int roomLeft(bool server) const;

    // A button command, as if clicked.
    void command(int id);
    void layout();
    // The names a screen reader gives the fields of this window type (msgfieldnames.cpp).
    void nameFields();
    void countText();
    void showBeyondBound(uint64_t inHistory, uint64_t notReceived);
    // A typed message closed with Esc or Ctrl+W waits for the next compose
    // window of the contact (msgdraft.cpp).
    void keepDraft();
    void restoreDraft();
    static bool hasDraft(ICQSession* session, uint32_t uin);
    static void forgetDrafts(ICQSession* session);
    // Messages sent through the server, known by their tokens after the
    // window closed (msgdelivery.cpp): UM_NOTDELIVERED and the core's answer
    // when a window opens mark those that were not delivered.
    void rememberSent(uint32_t uin, const QByteArray& text);
    void noteNotDelivered(uint32_t uin, uint32_t token);
    void updateNotDelivered();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Enter, Ctrl+Enter and Shift+Enter in the text field.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // F2, F4 and F6, on their release.
    void functionKey(int key);
    void createControls();
    void hideTypeControls();
    void updateButtons();
    void setType(int type);
    void send(bool server);
    // codepage -1: the contact's
    void sendIn(bool server, int codepage);
    // The code-page control and the check before sending (msgcodepage.cpp).
    bool showsCodepage() const;
    uint32_t contactUin() const;
    void createCodepageControl();
    void refreshCodepage();
    void chooseCodepage(int codepage);
    void redecodeShown();
    int codepageWidthNeeded() const;
    void placeCodepage(int x, int width, int height);
    // True when the text needs another code page: the user is asked, and the
    // send goes on from the answer.
    bool askForCodepage(bool server, const QByteArray& body, const QByteArray& second);
    // 5363: the file specification of a request matched nothing.
    void noFileMatches(int error);
    void quoteText();
    void reject();
    void selectFile();
    void createUrlObject();
    void runCommandFile(const char* name, TelvoProfile profile);
    void showWindow(bool activate);
    void setFieldText(int id, const QString& text);
    QString fieldText(int id) const;
    int textWidth(int id) const;
    void clickFirst(std::initializer_list<int> ids);
    // The text field: its keys and its menu (standard edits, then the scripts).
    void setUpTextField(QPlainTextEdit* edit);
    void showTextMenu(QPlainTextEdit* edit, const QPoint& at);
    bool enterSends() const;
    // The send button the keys press names them in its tooltip.
    void updateSendTips();
    QString fieldButtonText(int id) const;
    // For this type's action buttons.
    QSize minimumLayoutSize(const std::vector<int>& actions) const;
    // The conversation pane: shown when the setting is on and the contact known.
    bool showsConversation() const;
    bool historyOff() const;
    // Opens the contact's conversation in the pane once its contact is known.
    void updateConversation();
    // Height the pane takes from the body, 0 when hidden.
    int conversationHeight(int body) const;
    // Once the user saw them, closing the window forgets them.
    void forgetShownNotDelivered();

    int m_type;
    uint32_t m_uin = 0;
    int m_textLength = 0;
    bool m_authRequired = false;
    ICQSession* m_session;
    ICQUser* m_user = nullptr;
    ICQMessage* m_message = nullptr;
    bool m_online = false;
    bool m_direct = false;
    int m_nextPluginButton = kFirstPluginButton;
    bool m_readNext = false;
    bool m_readNextEnabled = false;
    QString m_beyondBound;   // "N more in history", "N more not received"
    QString m_notDelivered;  // what kLabelNotDelivered says, empty: hidden
    bool m_controls = false;
    QString m_firstName, m_lastName;
    bool m_closing = false;
};

// The F4 quote of a text: each line prefixed with '>' within 1024 bytes.
QByteArray quoteLines(const QByteArray& text);

// The core's "MM/DD/YYYY" date or "HH:MM" time (field 253 or 254) in the
// user's locale, as the transfer windows group their numbers; else unchanged.
QString localDateOrTime(int id, const QString& text);

// Local text for the core, at most maxBytes of UTF-8 cut on a character boundary.
QByteArray boundedUtf8(const QString& text, int maxBytes);

// Creates a push button for a plug-in (ICQPAddMsgButtons).
int createPluginButton(TelvoWindow parent, int id, const char* caption);

}  // namespace telvo::gui
