// Writes the application icon's hicolor sizes from the same drawing the
// program uses: make-icons FOLDER (the tree under data/icons).
#include <cstdio>
#include <filesystem>

#include <QGuiApplication>
#include <QImage>

#include "gui/artwork.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: telvo-make-icons FOLDER\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        std::filesystem::path folder = std::filesystem::path(argv[1]) / "hicolor" /
                                       (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::filesystem::create_directories(folder);
        QImage image = telvo::gui::applicationImage(size);
        if (!image.save(QString::fromStdString((folder / "telvo.png").string()), "PNG")) {
            std::fprintf(stderr, "telvo-make-icons: cannot write %s\n", folder.c_str());
            return 1;
        }
    }
    return 0;
}
