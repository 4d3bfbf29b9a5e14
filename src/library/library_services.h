#pragma once
// What the library commands work with besides the window state: the notice call, the dialogs
// and desktop services, the download request of the category mount and the settings file.
#include "game/settings_file.h"
#include "library/stored_name.h"
#include "platform/desktop/shell_dialogs.h"
#include "platform/fs/game_operation.h"
#include "state/download_request.h"
#include "state/notice.h"

namespace korvana {

struct LibraryServices {
    Notice& notice;
    FileDialog& files;
    DesktopShell& desktop;
    DownloadRequester& downloads;
    const SettingsFile& settings;
    // Lets the window handle its pending messages during a long conversion; may be empty.
    PendingMessages processPending;
};

}  // namespace korvana
