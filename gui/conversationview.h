// A conversation as a list that draws only the messages on screen: it opens
// on the latest (or on one message), reads older and newer parts of the
// history file off the interface thread as the user scrolls, and takes the
// messages recorded while it is open. The message window and the history
// window share it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QListView>

#include "core/history/rereading.h"
#include "telvo/types.h"

namespace telvo::gui {

class ConversationDelegate;
class ConversationModel;
struct ConversationEntry;
struct Transcript;
class HistoryWorker;

// From now on, every message recorded reaches the open conversations (and,
// when history does not keep it, the ones opened later in this session).
void listenForRecordedMessages();

// How a conversation's received texts are read: in the contact's own code
// page when it has one, or in readAs when not 0.
history::Rereading conversationRereading(ICQSession* session, uint32_t uin, int readAs = 0);

class ConversationView : public QListView {
    Q_OBJECT
  public:
    explicit ConversationView(QWidget* parent = nullptr);
    ~ConversationView() override;

    ConversationModel* conversation() const { return m_model; }
    // Reads the contact's conversation: the latest messages, or those around
    // the record at *target, which is marked; rereading as conversationRereading gives.
    void openConversation(ICQSession* session, uint32_t uin, const uint64_t* target = nullptr,
                          const history::Rereading* rereading = nullptr);
    void closeConversation();
    void setNames(const QString& contact, const QString& own);
    uint32_t uin() const { return m_uin; }
    // The first part has been read and shown.
    bool loaded() const { return m_loaded; }
    bool loadingMore() const { return m_loadingOlder || m_loadingNewer; }
    // The chosen messages as text, one per line.
    QString selectedText() const;
    // The link under a point of the viewport, else empty.
    QString linkAt(const QPoint& point) const;
    // A message of this conversation, recorded now.
    void addRecorded(const ConversationEntry& entry);
    ICQSession* session() const { return m_session; }

  signals:
    void conversationLoaded();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    enum class Part { First, Older, Newer };
    void load(Part part, uint64_t begin, uint64_t end, const uint64_t* target);
    void partRead(uint64_t generation, Part part, const Transcript& transcript);
    void loadMoreIfNear();
    bool atBottom() const;

    ConversationModel* m_model;
    ConversationDelegate* m_delegate;
    std::unique_ptr<HistoryWorker> m_worker;
    ICQSession* m_session = nullptr;
    uint32_t m_uin = 0;
    uint64_t m_mark = UINT64_MAX;
    std::optional<history::Rereading> m_rereading;
    uint64_t m_generation = 0;
    bool m_loaded = false;
    bool m_loadingOlder = false;
    bool m_loadingNewer = false;
    QString m_pressedLink;
};

}  // namespace telvo::gui
