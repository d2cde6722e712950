// The history window: one conversation as a transcript, and search as you
// type across every contact's history with filters, copy and export.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "gui/historytranscript.h"
#include "platform/historyindex/historyindexstore.h"
#include "telvo/types.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;
class QTimer;

namespace telvo::gui {

class HistoryWorker;

class HistoryWindow : public QWidget {
    Q_OBJECT
  public:
    // One window per session; uin 0 opens it without a conversation.
    static HistoryWindow* open(ICQSession* session, uint32_t uin);
    ~HistoryWindow() override;

    // For tests and the buttons: the state the window shows.
    uint32_t conversation() const { return m_uin; }
    const std::vector<platform::SearchHit>& results() const { return m_hits; }
    uint64_t markedOffset() const { return m_mark; }
    bool transcriptLoaded() const { return m_loaded; }
    void showResult(int row);
    bool exportConversation(const QString& path, bool html) const;
    bool exportResults(const QString& path, bool html) const;

  private:
    HistoryWindow(ICQSession* session);
    void nameControls();
    void showConversation(uint32_t uin, const uint64_t* target);
    void searchNow();
    void searchFinished(uint64_t generation, platform::SearchResult result);
    void transcriptReady(uint64_t generation, uint32_t uin, Transcript transcript);
    void updateStatus();
    void fillContacts();
    platform::SearchFilter currentFilter() const;
    QString contactName(uint32_t uin) const;
    QString ownName() const;
    void copySelection();
    // Asks, window-modal, and runs action on yes.
    void confirm(const QString& question, std::function<void()> action);
    // Takes the results gone says are gone out of the list.
    void forget(const std::function<bool(const platform::IndexedMessage&)>& gone);
    void chooseExport();
    // The transcript's menu reads received texts as another code page.
    void setUpReadAs();
    void readAs(int codepage);

    ICQSession* m_session;
    std::unique_ptr<HistoryWorker> m_worker;
    std::unique_ptr<platform::HistoryIndexStore> m_store;  // used on the worker only
    unsigned long m_storeFile = 0;                         // its inode, on the worker too
    QLineEdit* m_query;
    QComboBox* m_contact;
    QComboBox* m_direction;
    QComboBox* m_type;
    QCheckBox* m_dates;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QListWidget* m_resultList;
    QTextBrowser* m_transcript;
    QLabel* m_status;
    QLabel* m_historyOff;
    QPushButton* m_turnOn;
    QTimer* m_typing;
    QTimer* m_statusTimer;
    std::vector<platform::SearchHit> m_hits;
    Transcript m_shown;
    uint32_t m_uin = 0;
    uint64_t m_mark = UINT64_MAX;
    bool m_loaded = false;
    uint64_t m_searchGeneration = 0;
    uint64_t m_transcriptGeneration = 0;
    bool m_unwritableSaid = false;
    int m_readAs = 0;  // 0: the contact's own code page, if it has one
};

}  // namespace telvo::gui
