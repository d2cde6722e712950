// The client's shortcut keys, and the debug dialog that sets the own status
// word bit by bit.
#include <cstdio>

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "dialogs/widgets.h"
#include "dialogs/windows.h"
#include "gui/dialogkeys.h"
#include "gui/standardbuttons.h"
#include "telvo/contacts.h"
#include "telvo/dialogs.h"
#include "telvo/protocol.h"
#include "telvo/session.h"
#include "telvo/windows.h"

namespace telvo::dialogs {

namespace {

// Bit n has control id kFirstBit + n, so the boxes take 101 to 132 and the other ids must stay
// outside that range.
constexpr int kFirstBit = 101, kBits = 32, kValue = 267, kCancel = 200, kSet = 201;
constexpr int kKeyEscape = 0x011B, kKeyEnter = 0x1C00, kKeyF11 = 0x8500, kKeyF12 = 0x8600;

}  // namespace

DebugModesWindow::DebugModesWindow(ICQSession* session) : DialogWindow(nullptr, Qt::Dialog) {
    m_session = session;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(tr("Debug Modes"));
    auto* bits = new QGridLayout;
    for (int bit = 0; bit < kBits; ++bit) {
        QCheckBox* box = makeCheck(kFirstBit + bit, QString::asprintf("0x%08x", 1u << bit));
        connect(box, &QCheckBox::toggled, this, [this] { showValue(); });
        m_boxes[bit] = box;
        bits->addWidget(box, bit % 8, bit / 8);
    }
    m_label = makeLabel({}, kValue);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_label);
    buttons->addStretch();
    QPushButton* cancel = makeButton(kCancel, gui::standardButtonText(QDialogButtonBox::Cancel));
    QPushButton* set = makeButton(kSet, tr("Set as current"));
    buttons->addWidget(cancel);
    buttons->addWidget(set);
    set->setDefault(true);
    gui::setCancelButton(cancel);
    connect(cancel, &QPushButton::clicked, this, [this] { close(); });
    connect(set, &QPushButton::clicked, this, [this] {
        ICQSetMode(m_session, int32_t(value()));
        close();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bits);
    layout->addLayout(buttons);
    const uint32_t status = uint32_t(session->mode.load());
    for (int bit = 0; bit < kBits; ++bit) m_boxes[bit]->setChecked((status >> bit) & 1);
    showValue();
}

DebugModesWindow::~DebugModesWindow() {
    releaseHandle();
}

// Puts the word together from the boxes: bits 0 and 5 ticked give 0x00000021. The unsigned 1u
// keeps the shift to bit 31 well defined.
uint32_t DebugModesWindow::value() const {
    uint32_t bits = 0;
    for (int bit = 0; bit < kBits; ++bit)
        if (m_boxes[bit]->isChecked())
            bits |= 1u << bit;
    return bits;
}

void DebugModesWindow::showValue() {
    m_label->setText(QString::asprintf("0x%08x", value()));
}

void DebugModesWindow::closeEvent(QCloseEvent* event) {
    // A window can get more than one close event, but its place is stored only at the first.
    if (!m_closed) {
        m_closed = true;
        ICQStoreWindowPos(m_session, handle(), "DBGmode");
    }
    event->accept();
}

}  // namespace telvo::dialogs

// Returns 1 when the key is one of the shortcuts and 0 when the caller should treat it as an
// ordinary key.
extern "C" int ICQChkKbrd(ICQSession* session, TelvoWindow window, int key) {
    using namespace telvo::dialogs;
    try {
        if (session == nullptr)
            return 0;
        switch (key) {
            case kKeyEscape:
                // Escape never closes the main window and works on others only while SF_ESC2CLOSE
                // is set. The key counts as handled even when nothing is closed.
                if (window != session->mainWindow.load() && (session->flags.load() & SF_ESC2CLOSE))
                    if (telvo::gui::QtWindow* w = telvo::gui::QtWindow::fromHandle(window))
                        w->window()->close();
                return 1;
            case kKeyEnter: {
                auto* dialog = new DebugModesWindow(session);
                // The place is restored before show, so the dialog does not appear elsewhere and
                // then jump. It deletes itself on closing.
                ICQRestoreWindowPos(session, dialog->handle(), "DBGmode", 0, 0);
                dialog->show();
                return 1;
            }
            case kKeyF11:
                ICQRedrawUsers(session);
                return 1;
            case kKeyF12:
                ICQRecconect(session);
                return 1;
            default:
                return 0;
        }
    } catch (...) {
        return 0;
    }
}
