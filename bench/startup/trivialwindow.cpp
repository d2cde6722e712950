// The reference of the start-up benchmark: a Qt Widgets program that shows
// one window and ends as soon as it has been shown.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(240, 400);
    window.show();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
