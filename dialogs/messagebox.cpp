// Message boxes from one title string, and the About box.
#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include "dialogs/dialogwindow.h"
#include "dialogs/widgets.h"
#include "telvo/dialogs.h"
#include "telvo/gui.h"
#include "telvo/session.h"
#include "telvo/version.h"

namespace telvo::dialogs {

namespace {

// The low four bits of style choose the buttons and the next four the icon, so callers combine one
// of each. An unknown value still leaves an Ok button to close the box with.
QMessageBox::StandardButtons buttonsOf(uint32_t style) {
    switch (style & 0x000F) {
        case ICQ_MB_OKCANCEL:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case ICQ_MB_RETRYCANCEL:
            return QMessageBox::Retry | QMessageBox::Cancel;
        case ICQ_MB_YESNO:
            return QMessageBox::Yes | QMessageBox::No;
        case ICQ_MB_YESNOCANCEL:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        default:
            return QMessageBox::Ok;
    }
}

// Reads only bits 4 to 7, independently of the buttons. A value not listed gives a box without an
// icon.
QMessageBox::Icon iconOf(uint32_t style) {
    switch (style & 0x00F0) {
        case ICQ_MB_QUERY:
            return QMessageBox::Question;
        case ICQ_MB_WARNING:
            return QMessageBox::Warning;
        case ICQ_MB_INFORMATION:
            return QMessageBox::Information;
        case ICQ_MB_ERROR:
            return QMessageBox::Critical;
        default:
            return QMessageBox::NoIcon;
    }
}

// Turns Qt's button into the id callers of ICQMessageBox expect. Anything unforeseen counts as
// Cancel, so it is never taken for consent.
int pressedId(int button) {
    switch (button) {
        case QMessageBox::Ok:
            return ICQ_MBID_OK;
        case QMessageBox::Cancel:
            return ICQ_MBID_CANCEL;
        case QMessageBox::Retry:
            return ICQ_MBID_RETRY;
        case QMessageBox::Yes:
            return ICQ_MBID_YES;
        case QMessageBox::No:
            return ICQ_MBID_NO;
        default:
            return ICQ_MBID_CANCEL;
    }
}

// Runs job on the interface thread and waits for it: boxes are modal and
// return the button, so a core thread waits, while the interface thread
// runs the box itself.
template <typename F>
int onInterface(F job) {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object no box can be shown, so the caller gets the error id at once.
    if (app == nullptr)
        return ICQ_MBID_ERROR;
    // The direct call is essential: a blocking queued call to one's own thread would wait for
    // itself forever.
    if (QThread::currentThread() == app->thread())
        return job();
    // Keeps the error id if the job does not run. The lambda may refer to local variables because
    // this function does not return before the job is done. A calling thread must hold no lock the
    // interface thread needs, or both will wait.
    int result = ICQ_MBID_ERROR;
    QMetaObject::invokeMethod(
        app, [&] { result = job(); }, Qt::BlockingQueuedConnection);
    return result;
}

// An owner of 0 stands for the session's main window. A handle that belongs to no window gives a
// null parent, and the box then opens without an owner.
QWidget* ownerWidget(ICQSession* session, TelvoWindow owner) {
    if (owner == 0 && session != nullptr)
        owner = session->mainWindow.load();
    gui::QtWindow* window = gui::QtWindow::fromHandle(owner);
    return window != nullptr ? window->window() : nullptr;
}

// The picture of the About box: a flower of status petals, drawn here.
QPixmap aboutPicture() {
    QPixmap pixmap(99, 94);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(49.5, 47);
    for (int i = 0; i < 8; ++i) {
        p.save();
        // The origin moves to the centre before the turn, so one ellipse drawn above it serves for
        // all eight petals, 45 degrees apart. Save and restore keep the turns from adding up.
        // Petal 6, at 270 degrees, points left and is the red one.
        p.translate(centre);
        p.rotate(i * 45.0);
        p.setBrush(i == 6 ? QColor(200, 40, 40) : QColor(60, 170, 60));
        p.setPen(QPen(QColor(20, 90, 20), 1.2));
        p.drawEllipse(QRectF(-9, -42, 18, 34));
        p.restore();
    }
    // Drawn last, so that the disc of radius 11 covers the inner ends of the petals, which begin 8
    // units from the centre.
    p.setBrush(QColor(240, 200, 40));
    p.setPen(QPen(QColor(150, 110, 0), 1.2));
    p.drawEllipse(centre, 11, 11);
    return pixmap;
}

class AboutBox final : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(AboutBox)

  public:
    explicit AboutBox(QWidget* owner) : QDialog(owner) {
        setWindowTitle(tr("About Telvo"));
        auto* grid = new QGridLayout(this);
        auto* picture = makeLabel({}, 101);
        picture->setPixmap(aboutPicture());
        grid->addWidget(picture, 0, 0, 4, 1, Qt::AlignTop);
        auto* name = makeLabel(coreText(900).left(255), 900);
        QFont big = name->font();
        big.setPointSize(24);
        big.setItalic(true);
        name->setFont(big);
        grid->addWidget(name, 0, 1);
        // the build date is for a bug report, not for reading: it waits in the tooltip
        auto* version = makeLabel(tr("Version %1").arg(TELVO_VERSION), 174);
        version->setToolTip(tr("Built on %1")
                                .arg(QLocale().toString(
                                    QDate::fromString(QString(__DATE__).simplified(), "MMM d yyyy"),
                                    QLocale::LongFormat)));
        grid->addWidget(version, 1, 1);
        grid->addWidget(makeLabel(coreText(901).left(255), 252), 2, 1);
        grid->setHorizontalSpacing(16);
        setContentsMargins(8, 8, 8, 8);
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            accept();
    }
    void keyPressEvent(QKeyEvent*) override { accept(); }
};

}  // namespace

}  // namespace telvo::dialogs

using namespace telvo::dialogs;

extern "C" {

// Shows a modal box and returns the id of the pressed button, or ICQ_MBID_ERROR when that fails.
// It may be called from any thread, and the caller waits until the user answers.
int ICQMessageBox(ICQSession* session, TelvoWindow owner, uint32_t module, int stringId,
                  uint32_t style) {
    try {
        std::string caption, text;
        splitTitle(moduleString(module, stringId), caption, text);
        return onInterface([&] {
            // Built inside the job because Qt widgets may only be created on the interface thread.
            QMessageBox box(iconOf(style), QString::fromStdString(caption),
                            QString::fromStdString(text), buttonsOf(style),
                            ownerWidget(session, owner));
            box.setObjectName(QString("messagebox%1").arg(stringId));
            return pressedId(box.exec());
        });
    } catch (...) {
        return ICQ_MBID_ERROR;
    }
}

void ICQAboutBox(ICQSession* session, TelvoWindow owner) {
    try {
        // The job returns a number only because onInterface expects one; the result is not used.
        onInterface([&] {
            AboutBox box(ownerWidget(session, owner));
            box.exec();
            return 0;
        });
    } catch (...) {
    }
}

}  // extern "C"
