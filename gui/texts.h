#pragma once

#include <QString>

#include "gui/coreapi.h"

namespace telvo::gui {

// A text of the core's string table, or the fallback while the table lacks it.
inline QString coreText(int id, const char* fallback) {
    char buffer[128] = {};
    if (ICQLoadMsg(nullptr, id, sizeof buffer, buffer) > 0)
        return QString::fromUtf8(buffer);
    return QString::fromUtf8(fallback);
}

}  // namespace telvo::gui
