// The main window at twice the scale (run with QT_SCALE_FACTOR=2): every
// control inside the window, the pictures drawn at the device's ratio rather
// than enlarged, and a screenshot for reviewers.
#include <QImage>
#include <QPainter>

#include "gui/artwork.h"
#include "telvo/gui.h"
#include "tests/gui/guifixture.h"

namespace telvo::test {
namespace {

// A status cell painted on a device of that ratio, read back in device pixels.
QImage cellAt(qreal ratio) {
    QImage image(QSize(16, 16) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter p(&image);
    gui::drawCell(p, ICQ_BMP_STATUS, 5, 0, 15);
    return image;
}

TEST_F(GuiTest, MainWindowAtScaleTwo) {
    ASSERT_DOUBLE_EQ(qGuiApp->devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2";
    online(3001, "Echo", 0);
    online(3002, "Anna (away)", 1);
    online(3003, "Boris", 0x11);
    fixture->add(3004, "Fiona (offline)");
    fixture->deliver(3001, 1, "a message waits");
    fixture->session->mode.store(0);
    fixture->session->flags.fetch_or(SF_LOGGED_ON);
    createMain();
    platform::sendMessage(main->handle(), UM_SYSTEMEVENT, SYSEVT_ONLINE, 0);
    main->resize(240, 480);
    main->show();
    pump();
    rebuild();

    const QRect inside = main->rect();
    for (QWidget* child : main->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible()) {
            EXPECT_TRUE(inside.contains(child->geometry()))
                << child->metaObject()->className() << " clipped at " << child->geometry().x()
                << "," << child->geometry().y();
        }
    }
    QPixmap shot = main->grab();
    EXPECT_DOUBLE_EQ(shot.devicePixelRatio(), 2.0);
    EXPECT_EQ(shot.width(), main->width() * 2);
    saveScreenshot(main, "main-window-scale2.png");

    // sharp: the 2x picture is drawn anew, not the 1x one with doubled pixels
    QImage native = cellAt(2.0);
    QImage doubled = cellAt(1.0).scaled(32, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    EXPECT_NE(native.convertToFormat(QImage::Format_ARGB32),
              doubled.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(native.size(), QSize(32, 32));
}

}  // namespace
}  // namespace telvo::test
