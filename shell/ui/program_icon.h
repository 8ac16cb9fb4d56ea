#pragma once

#include "platform/app_folders.h"

namespace shell {

// The window icon both programs carry (title bars, drawing windows, the task bar).
inline constexpr const char* ProgramIconFile = "CORVEX_ICON.XPM";

// Sets the program's window icon from the share folder; leaves Qt's default when the file is
// missing, since a missing icon is no reason to stop a start.
void ApplyProgramIcon(const platform::AppFolders& folders);

} // namespace shell
