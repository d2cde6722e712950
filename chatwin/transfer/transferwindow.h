// The progress window of a file transfer and the existing-file question.
#pragma once

#include <functional>

#include <QCoreApplication>
#include <QPointer>

#include "gui/qtwindow.h"
#include "telvo/dialogdata.h"
#include "telvo/transfer.h"

class QProgressBar;
class QSlider;

namespace telvo::chatwin {

// Control ids of the transfer window.
enum TransferControl {
    kFiles = 101,
    kClose = 102,
    kFileNumber = 103,
    kCurrent = 105,
    kStatus = 107,
    kFileProgress = 110,
    kFileDone = 112,
    kAllProgress = 114,
    kTotal = 116,
    kElapsed = 118,
    kRemaining = 119,
    kRate = 120,
    kSpeed = 124,
    kSkip = 125,
    kAbort = 126,
};

// Progress bars run in 229 steps.
constexpr int kProgressSteps = 229;

class ExistingFileDialog;

class TransferWindow : public gui::QtWindow {
    Q_DECLARE_TR_FUNCTIONS(TransferWindow)

  public:
    TransferWindow(ICQSession* session, ICQTransfer* transfer);
    ~TransferWindow() override;

    TelvoParam receive(uint32_t message, TelvoParam first, TelvoParam second) override;

    ICQSession* session() const { return m_session; }
    ICQTransfer* transfer() const { return m_transfer; }
    ExistingFileDialog* question() const { return m_question; }
    QProgressBar* progress(int id) const;
    // Restores the position (centred the first time) and shows the window.
    void showPlaced();
    // Lets go of the record; idempotent.
    void detach();
    // The speed slider moved to position.
    void speedMoved(int position);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* addField(int id, const QString& text);
    void refreshSliders();
    void refreshStatistics();
    void showState(uint8_t state);
    void fileDone();
    void takeName(const char* name);
    void ask();
    void setProgress(int id, uint64_t done, uint64_t total);

    ICQSession* m_session;
    ICQTransfer* m_transfer;
    ICQDialogData m_data{};
    uint64_t m_seconds = 0;
    QSlider* m_speed = nullptr;
    QPointer<ExistingFileDialog> m_question;
};

// "File already exist": window-modal over the transfer window; finished runs
// once when it goes, whatever closed it.
class ExistingFileDialog : public gui::QtWindow {
    Q_DECLARE_TR_FUNCTIONS(ExistingFileDialog)

  public:
    enum Control {
        kName = 101,
        kDoneBytes = 102,
        kFrom = 103,
        kResume = 104,
        kUin = 105,
        kLeftBytes = 106,
        kSkipFile = 107,
        kReplace = 108,
        kCancel = 109,
        kResumeAll = 110,
        kAlways = 111,
        kReplaceAll = 112,
        kGroup = 200,
    };

    ExistingFileDialog(QWidget* parent, ICQSession* session, ICQTransfer* transfer,
                       const QString& currentName, std::function<void()> finished);
    ~ExistingFileDialog() override;

    TelvoParam receive(uint32_t, TelvoParam, TelvoParam) override { return 0; }
    // A button: its decision, and the transfer's end for Cancel.
    void press(int id);
    bool decided() const { return m_decided; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void finish();

    ICQTransfer* m_transfer;
    std::function<void()> m_finished;
    bool m_decided = false;
};

}  // namespace telvo::chatwin
