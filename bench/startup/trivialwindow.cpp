// The reference of the start-up and idle benchmarks: a Qt Widgets program that
// shows one window and ends as soon as it has been shown, or with --stay stays
// open, idle, until it is terminated.
#include <cstring>

#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
    QApplication app(argc, argv);
    QWidget window;
    window.resize(240, 400);
    window.show();
    if (!stay)
        QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
