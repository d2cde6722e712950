// File selection for the option pages: starts where the user last picked a
// file for the same window, and remembers the folder.
#include "dialogs/selectfile.h"

#include <QFileDialog>

#include "gui/qtwindow.h"
#include "platform/controls.h"
#include "platform/profile/profilestore.h"
#include "telvo/core.h"
#include "telvo/dialogs.h"
#include "telvo/kit.h"

namespace telvo::dialogs {

namespace {

// Longest path in bytes without the null; the buffers below are one byte larger.
constexpr size_t kPathBytes = 259;
constexpr int kTitleChars = 29;

// The block's profile, or its session's when the block came without one.
TelvoProfile profileOf(const ICQDialogData* data) {
    if (data == nullptr)
        return 0;
    // A profile in the block takes precedence; the session is asked only when it is zero.
    if (data->profile == 0 && data->session != nullptr)
        return ICQQueryInifile(data->session);
    return data->profile;
}

}  // namespace

std::string initialFileName(TelvoWindow dialog, int id, const ICQDialogData* data,
                            const char* pattern) {
    std::string name = platform::controlText(dialog, id).substr(0, kPathBytes);
    if (name.empty() && data != nullptr && data->windowName[0] != 0) {
        char folder[kPathBytes + 1] = {};
        ICQQueryPrfString(profileOf(data), "FileDLG", data->windowName, "", folder, sizeof folder);
        if (folder[0] != 0 && pattern != nullptr)
            name = std::string(folder) + pattern;
    }
    // Also reached when a folder was remembered but no pattern was given.
    if (name.empty()) {
        char folder[kPathBytes + 1] = {};
        ICQQueryPrfString(profileOf(data), "MAIN", "DataPath", "./", folder, sizeof folder);
        name = std::string(folder) + (pattern != nullptr ? pattern : "Sounds/*.wav");
    }
    return name;
}

bool rememberFolder(const ICQDialogData* data, const std::string& path) {
    if (data == nullptr || data->windowName[0] == 0)
        return false;
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return false;
    platform::ProfileStore* store = platform::profileStore(profileOf(data));
    if (store == nullptr)
        return false;
    // Keeps the slash that initialFileName() relies on: in "/snd/a.wav" it is at 4, so the first
    // five characters, "/snd/", are stored.
    const std::string folder = path.substr(0, slash + 1);
    // The length is bounded because the name may fill its field without a closing null.
    const std::string key(data->windowName, strnlen(data->windowName, ICQ_DLG_NAME_SIZE));
    return store->write("FileDLG", key, folder.data(), folder.size());
}

}  // namespace telvo::dialogs

extern "C" int ICQSelectFile(TelvoWindow dialog, int id, ICQDialogData* data, const char* pattern,
                             const char* title) {
    try {
        using namespace telvo::dialogs;
        const QString start = QString::fromStdString(initialFileName(dialog, id, data, pattern));
        const QFileInfo info(start);
        telvo::gui::QtWindow* owner = telvo::gui::QtWindow::fromHandle(dialog);
        QFileDialog box(owner, QString::fromUtf8(title != nullptr ? title : "").left(kTitleChars),
                        info.path());
        box.setFileMode(QFileDialog::ExistingFile);
        if (info.fileName().contains('*'))
            box.setNameFilter(info.fileName());
        else
            box.selectFile(start);
        // On Cancel the control and the remembered folder stay as they were.
        if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
            return 0;
        const std::string path = box.selectedFiles().first().toStdString();
        telvo::platform::setControlText(dialog, id, path);
        // The result is ignored: the file has been chosen and is in the control even if its folder
        // cannot be remembered.
        rememberFolder(data, path);
        return 1;
    } catch (...) {
        return 0;
    }
}
