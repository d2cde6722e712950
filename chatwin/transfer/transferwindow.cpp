#include "chatwin/transfer/transferwindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "chatwin/library.h"
#include "gui/standardbuttons.h"
#include "gui/windowkeys.h"
#include "telvo/contacts.h"
#include "telvo/kit.h"
#include "telvo/windows.h"
#include "telvo/wm.h"

namespace telvo::chatwin {

namespace {

constexpr int kMaxName = 255;
// showState adds the low four bits of a state to this to get the id of its text.
constexpr int kStateTexts = 6270;

QString nickOf(ICQSession* session, uint32_t uin) {
    ICQUser* user = session != nullptr ? ICQQueryUser(session, uin) : nullptr;
    const char* nick = user != nullptr ? ICQQueryUserNick(user) : nullptr;
    return QString::fromUtf8(nick != nullptr ? nick : "");
}

// The name after its last folder separator.
QString lastComponent(const QString& name) {
    // Starting at -1 makes a name without a separator come back whole, since mid() then begins at
    // 0. The last of the three kinds counts, whichever it is: a/b\c gives c.
    int cut = -1;
    for (QChar separator : {QChar('\\'), QChar('/'), QChar(':')})
        cut = std::max(cut, int(name.lastIndexOf(separator)));
    return name.mid(cut + 1);
}

}  // namespace

TransferWindow::TransferWindow(ICQSession* session, ICQTransfer* transfer)
    : gui::QtWindow(nullptr, Qt::Window), m_session(session), m_transfer(transfer) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(gui::settingFont(session, 6255));
    const bool sending = transfer->direction == FILE_SENDING;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    // each label names the field after it for a screen reader
    auto label = [](const QString& text, QWidget* field) {
        auto* l = new QLabel(text);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(field);
        return l;
    };
    QWidget* files = addField(kFiles, {});
    grid->addWidget(label(tr("Files:"), files), 0, 0);
    grid->addWidget(files, 0, 1, 1, 3);
    QWidget* number = addField(kFileNumber, "1/1");
    number->setAccessibleName(QCoreApplication::translate("TransferWindow", "File number"));
    grid->addWidget(number, 0, 4);
    QWidget* current = addField(kCurrent, {});
    grid->addWidget(label(tr("Current:"), current), 1, 0);
    grid->addWidget(current, 1, 1, 1, 4);
    QWidget* status = addField(kStatus, tr("Starting"));
    grid->addWidget(label(tr("Status:"), status), 2, 0);
    grid->addWidget(status, 2, 1, 1, 4);
    auto* fileBar = new QProgressBar;
    auto* allBar = new QProgressBar;
    for (auto [bar, id] :
         {std::pair{fileBar, int(kFileProgress)}, std::pair{allBar, int(kAllProgress)}}) {
        gui::setControlId(bar, id);
        bar->setRange(0, kProgressSteps);
        bar->setValue(0);
        bar->setTextVisible(false);
        bar->setFixedHeight(14);
    }
    fileBar->setAccessibleName(QCoreApplication::translate("TransferWindow", "Current file"));
    allBar->setAccessibleName(QCoreApplication::translate("TransferWindow", "All files"));
    grid->addWidget(fileBar, 3, 1, 1, 2);
    QWidget* fileDone = addField(kFileDone, "0");
    grid->addWidget(label(tr("Size:"), fileDone), 3, 3);
    grid->addWidget(fileDone, 3, 4);
    grid->addWidget(allBar, 4, 1, 1, 2);
    QWidget* total = addField(kTotal, "0");
    grid->addWidget(label(tr("Size:"), total), 4, 3);
    grid->addWidget(total, 4, 4);
    QWidget* elapsed = addField(kElapsed, "00:00:00");
    grid->addWidget(label(tr("Elapsed:"), elapsed), 5, 0);
    grid->addWidget(elapsed, 5, 1);
    QWidget* remaining = addField(kRemaining, "00:00:00");
    grid->addWidget(label(tr("Remaining:"), remaining), 5, 2);
    grid->addWidget(remaining, 5, 3);
    QWidget* rate = addField(kRate, "0");
    grid->addWidget(label(tr("CPS:"), rate), 6, 0);
    grid->addWidget(rate, 6, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    auto* speedLabel = new QLabel(tr("Speed:"));
    gui::setControlId(speedLabel, 123);
    m_speed = new QSlider(Qt::Horizontal);
    gui::setControlId(m_speed, kSpeed);
    m_speed->setRange(0, 100);
    m_speed->setPageStep(10);
    speedLabel->setBuddy(m_speed);
    connect(m_speed, &QSlider::valueChanged, this, [this](int position) { speedMoved(position); });
    auto* speedRow = new QHBoxLayout;
    speedRow->addWidget(speedLabel);
    speedRow->addWidget(m_speed, 1);

    auto button = [this](int id, const QString& text) {
        auto* b = new QPushButton(text);
        gui::setControlId(b, id);
        connect(b, &QPushButton::clicked, this, [this, id] {
            if (id == kClose) {
                for (int off : {kClose, kSkip, kAbort}) controls().setEnabled(off, false);
                close();
            } else if (m_transfer != nullptr) {
                controls().setEnabled(id, false);
                m_transfer->state = id == kSkip ? FILE_ASK_SKIP : FILE_ASK_ABORT;
            }
        });
        return b;
    };
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button(kSkip, tr("Skip")));
    buttons->addWidget(button(kAbort, gui::standardButtonText(QDialogButtonBox::Abort)));
    buttons->addWidget(button(kClose, gui::standardButtonText(QDialogButtonBox::Close)));
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(speedRow);
    outer->addLayout(buttons);

    // attach
    transfer->window = handle();
    for (int id : {kSpeed, kSkip, kAbort}) controls().setEnabled(id, false);
    controls().setEnabled(kClose, false);
    controls().setText(kFiles, transfer->text.substr(0, kMaxName));
    m_data.window = handle();
    m_data.session = session;
    m_data.uin = session->uin;
    m_data.user = ICQQueryUser(session, transfer->uin);
    m_data.profile = session->profile;
    std::snprintf(m_data.windowName, sizeof m_data.windowName, "%s",
                  sending ? "sendfile" : "recvfile");
    transfer->windowData = &m_data;
    controls().setText(kFileNumber,
                       QStringLiteral("0/%1").arg(transfer->fileCount.load()).toStdString());
    QString title = chatText(sending ? 9100 : 9101);
    title.replace(QLatin1String("%s"), nickOf(session, transfer->uin))
        .replace(QLatin1String("%d"), QString::number(transfer->uin));
    setWindowTitle(title);
    QSignalBlocker block(m_speed);
    m_speed->setValue(100 - int(std::min<uint32_t>(transfer->speed, 100)));
    resize(520, sizeHint().height());
    gui::closeWithKeys(this);
}

// Covers destruction without a close event. detach() comes first because it still needs the handle
// to store the window position.
TransferWindow::~TransferWindow() {
    detach();
    releaseHandle();
}

QWidget* TransferWindow::addField(int id, const QString& text) {
    auto* field = new QLineEdit(text);
    gui::setControlId(field, id);
    field->setReadOnly(true);
    field->setMaxLength(kMaxName);
    // Names and the status read from the left; the numbers and times are aligned right.
    if (id != kFiles && id != kCurrent && id != kStatus)
        field->setAlignment(Qt::AlignRight);
    return field;
}

// Null when the id belongs to a control that is not a progress bar.
QProgressBar* TransferWindow::progress(int id) const {
    return qobject_cast<QProgressBar*>(control(id));
}

void TransferWindow::showPlaced() {
    ICQRestoreWindowPos(m_session, handle(), m_data.windowName, 0, 0);
    show();
}

// Sets a bar to its share of the 229 steps, rounded down: 50 of 200 gives 57. More than the total
// counts as full, and a total of 0 leaves the bar as it was, which also avoids dividing by zero.
void TransferWindow::setProgress(int id, uint64_t done, uint64_t total) {
    if (total == 0)
        return;
    if (QProgressBar* bar = progress(id))
        bar->setValue(int(std::min<uint64_t>(done, total) * kProgressSteps / total));
}

void TransferWindow::refreshSliders() {
    ICQTransfer* t = m_transfer;
    // The file bar follows bytes only while a file is being sent. When receiving, it counts files
    // instead, moved by takeName and the state messages. At the end of a file it is left alone
    // here and filled by the state message.
    if (t->direction == FILE_SENDING && t->filePosition < t->fileSize && t->fileSize != 0)
        setProgress(kFileProgress, t->filePosition, t->fileSize);
    setProgress(kAllProgress, t->bytesDone, t->bytesTotal);
}

void TransferWindow::refreshStatistics() {
    ICQTransfer* t = m_transfer;
    // Elapsed time is a count of calls, not a clock reading, so this should be called once a
    // second. detach() makes one last call.
    ++m_seconds;
    controls().setText(kElapsed, clockText(m_seconds).toStdString());
    controls().setText(kFileDone, groupedNumber(t->filePosition).toStdString());
    // Copied first, so that the test and the division use the same values even if the record
    // changes in between.
    const uint64_t counted = t->bytesCounted;
    const uint32_t active = t->activeSeconds;
    if (counted != 0 && active != 0)
        controls().setText(kRate, groupedNumber(counted / active).toStdString());
    const uint64_t done = t->bytesDone;
    const uint64_t total = t->bytesTotal;
    // Projects the average pace so far onto the rest: 250 of 1000 bytes after 10 seconds leaves
    // 750 * 10 / 250 = 30 seconds. With nothing done yet there is no pace, and the field keeps its
    // text.
    if (done > 0 && done < total)
        controls().setText(kRemaining, clockText((total - done) * m_seconds / done).toStdString());
    else if (total != 0 && done >= total)
        controls().setText(kRemaining, clockText(0).toStdString());
}

// A whole file is there: its size is what was transferred, and nothing is
// left to wait for once every byte is in.
void TransferWindow::fileDone() {
    ICQTransfer* t = m_transfer;
    if (t == nullptr)
        return;
    // The larger of the two, so the field shows the full size even if the position was last seen
    // short of the end.
    const uint64_t size = std::max<uint64_t>(t->fileSize, t->filePosition);
    controls().setText(kFileDone, groupedNumber(size).toStdString());
    if (t->bytesTotal != 0 && t->bytesDone >= t->bytesTotal)
        controls().setText(kRemaining, clockText(0).toStdString());
}

void TransferWindow::showState(uint8_t state) {
    // Only the low four bits count, so the ids run from 6270 to 6285. State 3 asks for 6273, while
    // 5 and 6 lead to the two ids left out below.
    const int id = kStateTexts + (state & 15);
    if (id == 6275 || id == 6276)
        return;  // no text: the field keeps its own
    QString text = coreText(id, "");
    if (!text.isEmpty())
        controls().setText(kStatus, text.toStdString());
}

// Starts the display of a new file. The number, count, total and name are all taken before
// nameTaken is set, since the transfer thread may go on from that moment.
void TransferWindow::takeName(const char* name) {
    ICQTransfer* t = m_transfer;
    const uint32_t number = t->fileNumber;
    const uint32_t count = t->fileCount;
    controls().setText(kFileNumber, QStringLiteral("%1/%2").arg(number).arg(count).toStdString());
    controls().setText(kTotal, groupedNumber(t->bytesTotal).toStdString());
    for (int id : {kSpeed, kSkip, kAbort}) controls().setEnabled(id, true);
    ICQStoreWindowPos(m_session, handle(), m_data.windowName);
    controls().setText(kCurrent,
                       lastComponent(QString::fromUtf8(name != nullptr ? name : "")).toStdString());
    t->nameTaken = true;  // the transfer thread waits for it
    QSignalBlocker block(m_speed);
    m_speed->setValue(100 - int(std::min<uint32_t>(t->speed, 100)));
    // When receiving, the bar shows the files already finished, so the current one is not counted:
    // file 3 of 4 gives 2 * 229 / 4 = 114. The test on number keeps 0 from wrapping below zero.
    if (t->direction == FILE_RECEIVING && count != 0)
        setProgress(kFileProgress, number > 0 ? number - 1 : 0, count);
}

// Turns the slider position back into a speed, so position 70 means 30, then stores it in the
// record and tells the core. An unchanged speed stops early, without saving or calling anything.
void TransferWindow::speedMoved(int position) {
    if (m_transfer == nullptr)
        return;
    const int speed = 100 - std::clamp(position, 0, 100);
    if (uint32_t(speed) == m_transfer->speed)
        return;
    m_transfer->speed = uint32_t(speed);
    // a pause is not kept for the next transfer
    if (speed != 0)
        ICQSaveLong(m_session, "File:Speed", speed);
    if (core().setFileSpeed != nullptr)
        core().setFileSpeed(m_transfer, speed);
}

// One question at a time. The QPointer turns null once the dialog is deleted, and a later file can
// then ask again.
void TransferWindow::ask() {
    if (m_question != nullptr)
        return;
    ICQTransfer* t = m_transfer;
    m_question = new ExistingFileDialog(this, m_session, t,
                                        QString::fromStdString(controls().text(kCurrent)), [this] {
                                            // The dialog may outlast the tie to the record, so the
                                            // pointer is checked when the callback runs, not when
                                            // it is made.
                                            if (m_transfer == nullptr)
                                                return;
                                            m_transfer->askWindow = 0;
                                        });
    t->askWindow = m_question->handle();
    // window-modal: the other windows and this one's messages go on meanwhile
    m_question->setWindowModality(Qt::WindowModal);
    m_question->show();
}

// Ends the tie between window and record for a finished transfer, a closed window or a destroyed
// one. Later calls return at once.
void TransferWindow::detach() {
    ICQTransfer* t = m_transfer;
    if (t == nullptr)
        return;
    refreshStatistics();
    // Done while m_transfer is still set, because the dialog's callback needs it to clear
    // askWindow.
    if (m_question != nullptr) {
        // the answer of a window that goes is a skip; the record is still ours here
        m_question->close();
    }
    m_transfer = nullptr;
    t->window = 0;
    t->windowData = nullptr;
    // A transfer that still has a thread is told to end, as nobody is left to watch it. Without a
    // thread the state stays as it is.
    if (t->thread.load() > 0)
        t->state = FILE_TERMINATED;
    for (int id : {kSpeed, kSkip, kAbort}) controls().setEnabled(id, false);
    if (m_session != nullptr)
        ICQStoreWindowPos(m_session, handle(), m_data.windowName);
}

void TransferWindow::closeEvent(QCloseEvent* event) {
    detach();
    event->accept();
}

// Works in two stages: activating and closing are possible for a window without a record, while
// everything after the null check needs one.
TelvoParam TransferWindow::receive(uint32_t message, TelvoParam first, TelvoParam second) {
    switch (message) {
        case UM_ACTIVATE:
            show();
            return 0;
        case TELVO_WM_CLOSE:
            close();
            return 0;
        default:
            break;
    }
    // a detached window ignores the transfer's messages
    if (m_transfer == nullptr)
        return 0;
    switch (message) {
        case UM_FILEENDED:
            // The window stays open with its last figures, and Close becomes the one enabled
            // button.
            detach();
            controls().setEnabled(kClose, true);
            return 0;
        case UM_FILESTATE: {
            const auto state = uint8_t(second);
            refreshSliders();
            // A received file moves the bar by whole files, so file 2 of 4 gives 114 steps, while
            // a sent file fills it. This comes after refreshSliders so that the finished state has
            // the last word on the bar.
            if (state == 8 || state == FILE_RECEIVED)
                setProgress(kFileProgress, m_transfer->fileNumber, m_transfer->fileCount);
            else if (state == 9 || state == FILE_SENT)
                setProgress(kFileProgress, 1, 1);
            if (state == 8 || state == FILE_RECEIVED || state == 9 || state == FILE_SENT)
                fileDone();
            showState(state);
            return 0;
        }
        case UM_FILENAME:
            // (transfer, name copy): the registry frees the copy
            if (reinterpret_cast<ICQTransfer*>(first) == m_transfer)
                takeName(reinterpret_cast<const char*>(second));
            return 0;
        case UM_FILESPEED: {
            // The speed comes from the record here, so the slider must not report it back through
            // speedMoved.
            QSignalBlocker block(m_speed);
            m_speed->setValue(100 - int(std::min<uint32_t>(m_transfer->speed, 100)));
            return 0;
        }
        case UM_FILEEXISTS:
            if (reinterpret_cast<ICQTransfer*>(first) == m_transfer)
                ask();
            return 0;
        case UM_FILETICK:
            refreshSliders();
            refreshStatistics();
            return 0;
        default:
            return 0;
    }
}

}  // namespace telvo::chatwin
