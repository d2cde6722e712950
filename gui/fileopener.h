// Hands a file to the desktop: opened with its usual program, or shown in
// the file manager with the file chosen. Through the desktop's own services
// (the file manager's bus interface, the portal or xdg-open behind Qt).
#pragma once

#include <QString>

namespace telvo::gui {

bool openFile(const QString& path);
// Falls back to opening the folder when no file manager answers on the bus.
bool showInFolder(const QString& path);

}  // namespace telvo::gui
