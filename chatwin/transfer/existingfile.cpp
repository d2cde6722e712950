// "File already exists": resume, replace or skip a received file that is there.
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "chatwin/library.h"
#include "chatwin/transfer/transferwindow.h"
#include "gui/dialogkeys.h"
#include "gui/standardbuttons.h"
#include "telvo/contacts.h"
#include "telvo/kit.h"

namespace telvo::chatwin {

ExistingFileDialog::ExistingFileDialog(QWidget* parent, ICQSession* session, ICQTransfer* transfer,
                                       const QString& currentName, std::function<void()> finished)
    : gui::QtWindow(parent, Qt::Dialog), m_transfer(transfer), m_finished(std::move(finished)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(chatText(9102));
    auto field = [this](int id, const QString& text) {
        auto* f = new QLineEdit(text);
        gui::setControlId(f, id);
        f->setReadOnly(true);
        f->setMaxLength(255);
        return f;
    };
    ICQUser* user = ICQQueryUser(session, transfer->uin);
    const char* nick = user != nullptr ? ICQQueryUserNick(user) : nullptr;
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(tr("Name:")), 0, 0);
    top->addWidget(field(kName, currentName), 0, 1, 1, 3);
    top->addWidget(new QLabel(tr("From:")), 1, 0);
    top->addWidget(field(kFrom, QString::fromUtf8(nick != nullptr ? nick : "")), 1, 1);
    top->addWidget(new QLabel(tr("ICQ#:")), 1, 2);
    top->addWidget(field(kUin, QString::number(transfer->uin)), 1, 3);

    QString groupTitle = coreText(6055, "File %d/%d");
    groupTitle.replace(groupTitle.indexOf(QLatin1String("%d")), 2,
                       QString::number(transfer->fileNumber));
    groupTitle.replace(groupTitle.indexOf(QLatin1String("%d")), 2,
                       QString::number(transfer->fileCount));
    auto* group = new QGroupBox(groupTitle);
    gui::setControlId(group, kGroup);
    auto* numbers = new QGridLayout(group);
    const uint64_t done = transfer->bytesDone;
    const uint64_t total = transfer->bytesTotal;
    numbers->addWidget(new QLabel(tr("Transferred:")), 0, 0);
    numbers->addWidget(field(kDoneBytes, groupedNumber(done)), 0, 1);
    numbers->addWidget(new QLabel(tr("To transfer:")), 1, 0);
    numbers->addWidget(field(kLeftBytes, groupedNumber(total > done ? total - done : 0)), 1, 1);

    auto* always = new QCheckBox(tr("Always resume files"));
    gui::setControlId(always, kAlways);
    auto* buttons = new QGridLayout;
    const std::pair<int, QString> labels[] = {
        {kResume, tr("Resume")},
        {kReplace, tr("Replace")},
        {kResumeAll, tr("Resume all")},
        {kReplaceAll, tr("Replace all")},
        {kSkipFile, tr("Skip")},
        {kCancel, gui::standardButtonText(QDialogButtonBox::Cancel)}};
    int at = 0;
    for (auto [id, text] : labels) {
        auto* b = new QPushButton(text);
        gui::setControlId(b, id);
        b->setDefault(id == kResume);
        if (id == kCancel)
            gui::setCancelButton(b);
        connect(b, &QPushButton::clicked, this, [this, id = id] { press(id); });
        buttons->addWidget(b, at / 2, at % 2);
        ++at;
    }
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(group);
    outer->addWidget(always);
    outer->addLayout(buttons);
}

// finish() runs here too, for a dialog that is destroyed without a close event. After a normal
// close it has nothing left to do.
ExistingFileDialog::~ExistingFileDialog() {
    finish();
    releaseHandle();
}

// Turns a button into a decision in the record and closes the dialog. Once finish() has let go of
// the record, further presses do nothing.
void ExistingFileDialog::press(int id) {
    if (m_transfer == nullptr)
        return;
    // Skip is the starting value, so the Skip button, Cancel and any other id end with it unless a
    // case below sets something else.
    uint8_t decision = FILE_DECIDE_SKIP;
    switch (id) {
        case kResume:
            decision = FILE_DECIDE_RESUME;
            break;
        case kReplace:
            decision = FILE_DECIDE_REPLACE;
            break;
        case kResumeAll:
            decision = FILE_DECIDE_RESUME | FILE_DECIDE_ALL;
            break;
        case kReplaceAll:
            decision = FILE_DECIDE_REPLACE | FILE_DECIDE_ALL;
            break;
        case kCancel:
            // Cancel ends the whole transfer as well as skipping the file, but the state is
            // touched only while the transfer has a thread. It is set before the decision is
            // written.
            if (m_transfer->thread.load() > 0)
                m_transfer->state = FILE_TERMINATED;
            break;
        default:
            break;
    }
    // Has to be set before close(), because closing leads to finish(), which would otherwise
    // overwrite the decision with a skip.
    m_decided = true;
    m_transfer->decision = decision;
    close();
}

void ExistingFileDialog::closeEvent(QCloseEvent* event) {
    finish();
    event->accept();
}

// The shared dialog keys come first, and only what they leave over reaches the Esc test and then
// the base class.
void ExistingFileDialog::keyPressEvent(QKeyEvent* event) {
    if (gui::dialogKey(this, event))
        return;
    // Esc without a Cancel button to press still ends the question
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    gui::QtWindow::keyPressEvent(event);
}

void ExistingFileDialog::showEvent(QShowEvent* event) {
    gui::QtWindow::showEvent(event);
    gui::orderTabsVisually(this);
}

// The single way out for a button, a plain close and destruction.
void ExistingFileDialog::finish() {
    ICQTransfer* transfer = m_transfer;
    if (transfer == nullptr)
        return;
    // Cleared before the callback runs, so a second call, such as the one from the destructor,
    // returns early and the callback runs only once.
    m_transfer = nullptr;
    // closed without an answer: the file is kept as it is rather than the
    // transfer waiting for a decision that never comes
    if (!m_decided)
        transfer->decision = FILE_DECIDE_SKIP;
    if (m_finished)
        m_finished();
}

}  // namespace telvo::chatwin
