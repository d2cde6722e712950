// The colour window: a colour wheel and red, green and blue dials, speaking
// the colour protocol with the window that opened it.
#include <memory>

#include <QCloseEvent>
#include <QColorDialog>
#include <QCoreApplication>
#include <QCursor>
#include <QDial>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "dialogs/dialogwindow.h"
#include "dialogs/widgets.h"
#include "platform/windowregistry.h"
#include "telvo/dialogs.h"
#include "telvo/windows.h"

namespace telvo::dialogs {

namespace {

// Codes sent as the first parameter of the owner's chosen message. For the two kAsk codes the
// owner's return value is used; for the others it is ignored.
enum : int { kAskTitle = 1, kCreated = 3, kClosed = 4, kAskColour = 5, kPicked = 6 };
constexpr int kWidth = 324, kHeight = 370;

class ColourWindow final : public DialogWindow {
    Q_DECLARE_TR_FUNCTIONS(ColourWindow)

  public:
    ColourWindow(TelvoWindow owner, uint32_t message)
        : DialogWindow(nullptr, Qt::Window), m_owner(owner), m_message(message) {
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName("colourWindow");
        setStyleSheet("ColourWindow { background: #d8d8d8; }");
        m_wheel = new QColorDialog(this);
        // As a plain widget the dialog sits inside this window instead of opening as one of its
        // own.
        m_wheel->setWindowFlags(Qt::Widget);
        m_wheel->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
        // The embedded picker is a dialog of its own: Esc would hide it and
        // Enter start its screen pick, so both keys belong to this window.
        m_wheel->installEventFilter(this);
        connect(m_wheel, &QColorDialog::currentColorChanged, this, [this](const QColor& c) {
            if (m_updating)
                return;
            // The rgb value carries alpha in its top byte; the mask turns opaque red, 0xFFFF0000,
            // into 0xFF0000.
            setDials(c.rgb() & 0xFFFFFF);
            tell(kPicked, TelvoParam(c.rgb() & 0xFFFFFF));
        });
        auto* dials = new QHBoxLayout;
        const char* backgrounds[] = {"#800000", "#008000", "#000080"};
        for (int i = 0; i < 3; ++i) {
            // Ids 101, 102 and 103 stand for red, green and blue, the order that setDials and
            // dialsChanged rely on.
            m_dials[i] = tagged(new QDial, 101 + i);
            m_dials[i]->setRange(0, 255);
            m_dials[i]->setNotchesVisible(true);
            m_dials[i]->setStyleSheet(QString("background: %1;").arg(backgrounds[i]));
            connect(m_dials[i], &QDial::valueChanged, this, [this] { dialsChanged(); });
            dials->addWidget(m_dials[i]);
        }
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_wheel, 1);
        layout->addLayout(dials);
        resize(kWidth, kHeight);
    }
    ~ColourWindow() override { releaseHandle(); }

    // Title from the owner, then the owner's colour; placed by the pointer.
    void start() {
        const int titleId = int(ask(kAskTitle, 0));
        setWindowTitle(coreText(titleId).left(79));
        // The owner learns the handle before it is asked for the colour.
        tell(kCreated, TelvoParam(handle()));
        const uint32_t colour = uint32_t(ask(kAskColour, 0)) & 0xFFFFFF;
        // Sets both views without a kPicked, so the owner's starting colour is not reported back
        // to it as a choice.
        setColour(colour);
        QPoint at = QCursor::pos() + QPoint(-10, 10);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect desk = screen->geometry();
            // Keeps the window on the desktop with a gap of 5: at x 900 on a desktop 1024 wide,
            // 900 + 324 is too far, so x becomes 695.
            if (at.x() + kWidth > desk.width())
                at.setX(desk.width() - kWidth - 5);
            if (at.y() + kHeight > desk.height())
                at.setY(desk.height() - kHeight - 5);
            // On a desktop smaller than the window the step above gives a negative position; the
            // top left corner then stays visible.
            at.setX(std::max(at.x(), 0));
            at.setY(std::max(at.y(), 0));
        }
        move(at);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_wheel && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape) {
                close();
                // Returning true stops the key here, so the picker never acts on it.
                return true;
            }
            // Enter is swallowed without closing the window or reporting a colour.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return true;
        }
        return DialogWindow::eventFilter(watched, event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        DialogWindow::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        // A window can receive more than one close event; the owner hears kClosed once.
        if (!m_closed) {
            m_closed = true;
            tell(kClosed, 0);
        }
        event->accept();
    }

  private:
    // Waits for the owner's answer. Without an owner the answer is 0, which makes the starting
    // colour black.
    TelvoParam ask(int code, TelvoParam second) {
        return m_owner != 0 ? platform::sendMessage(m_owner, m_message, code, second) : 0;
    }
    void tell(int code, TelvoParam second) { ask(code, second); }
    void setDials(uint32_t colour) {
        // Each setValue that changes a dial fires dialsChanged at once. Without the flag, the
        // first call would mix the new red with the old green and blue and send that to the owner.
        // For 0x102030 the dials get 16, 32 and 48.
        m_updating = true;
        m_dials[0]->setValue(int((colour >> 16) & 0xFF));
        m_dials[1]->setValue(int((colour >> 8) & 0xFF));
        m_dials[2]->setValue(int(colour & 0xFF));
        m_updating = false;
    }
    void setColour(uint32_t colour) {
        m_updating = true;
        m_wheel->setCurrentColor(QColor::fromRgb(colour));
        m_updating = false;
        // Called after the flag is down, since setDials raises and lowers it itself; a call inside
        // the block above would end the protection early.
        setDials(colour);
    }
    void dialsChanged() {
        if (m_updating)
            return;
        const uint32_t colour = uint32_t(m_dials[0]->value()) << 16 |
                                uint32_t(m_dials[1]->value()) << 8 | uint32_t(m_dials[2]->value());
        // The wheel follows silently, so this change is reported once, by the tell below.
        m_updating = true;
        m_wheel->setCurrentColor(QColor::fromRgb(colour));
        m_updating = false;
        tell(kPicked, TelvoParam(colour));
    }

    TelvoWindow m_owner;
    uint32_t m_message;
    QColorDialog* m_wheel = nullptr;
    QDial* m_dials[3] = {};
    bool m_updating = false;
    bool m_closed = false;
};

// Carries the two values through the single untyped argument of the window factory.
struct ColourRequest {
    TelvoWindow owner;
    uint32_t message;
};

TelvoWindow createColour(ICQSession*, TelvoWindow, void* argument) {
    std::unique_ptr<ColourRequest> request(static_cast<ColourRequest*>(argument));
    auto* window = new ColourWindow(request->owner, request->message);
    // Runs after construction, when the window has a handle to give to the owner.
    window->start();
    return window->handle();
}

}  // namespace

}  // namespace telvo::dialogs

// Returns 1 once the window is open and 0 without a session or on failure. Picked colours do not
// come back through the result; they reach the owner later as messages with the given number.
extern "C" int ICQSelectColor(TelvoWindow owner, ICQSession* session, uint32_t message) {
    try {
        if (session == nullptr)
            return 0;
        auto* request = new telvo::dialogs::ColourRequest{owner, message};
        if (ICQOpenWindow(session, nullptr, owner, "", &telvo::dialogs::createColour, request) ==
            0) {
            delete request;
            return 0;
        }
        return 1;
    } catch (...) {
        return 0;
    }
}
