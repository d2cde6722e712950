#include "gui/fileopener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#ifdef TELVO_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#endif

namespace telvo::gui {

bool openFile(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool showInFolder(const QString& path) {
    QFileInfo file(path);
#ifdef TELVO_HAVE_QTDBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    constexpr const char* kManager = "org.freedesktop.FileManager1";
    if (bus.isConnected() && bus.interface() != nullptr &&
        bus.interface()->isServiceRegistered(kManager)) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            kManager, "/org/freedesktop/FileManager1", kManager, "ShowItems");
        call << QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString()} << QString();
        // no waiting for the file manager: the interface goes on at once
        if (bus.send(call))
            return true;
    }
#endif
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath()));
}

}  // namespace telvo::gui
