// The starting point and the remembered folder of the file selection.
#pragma once

#include <string>

#include "telvo/dialogdata.h"

namespace telvo::dialogs {

// The name the file dialog starts with: the control's text, else the folder
// last used for the block's window followed by pattern, else the data folder
// followed by pattern (or "Sounds/*.wav").
std::string initialFileName(TelvoWindow dialog, int id, const ICQDialogData* data,
                            const char* pattern);
// Stores the folder of a chosen path for the block's window; false when the
// path has no folder part or the block no window name.
bool rememberFolder(const ICQDialogData* data, const std::string& path);

}  // namespace telvo::dialogs
