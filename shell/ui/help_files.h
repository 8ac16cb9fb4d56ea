#pragma once
// The help file beside the program, opened with the desktop's viewer for its type, and the
// maker's home page. Help windows belong to that viewer, so the program has none to close.

#include <QString>

#include "platform/app_folders.h"

namespace shell {

inline constexpr const char* HelpFileName = "CORVEX.CHM";
// [Condition] "HomePage": the address the home-page command opens.
inline constexpr const char* HomePageKey = "HomePage";
inline constexpr const char* DefaultHomePage = "https://ostrand.example/";

// What the user is told when the help cannot be shown.
inline constexpr const char* HelpMissingText =
    "ヘルプファイル CORVEX.CHM がインストールされていません。";
inline constexpr const char* HelpViewerMissingText =
    "ヘルプファイル CORVEX.CHM を表示できるプログラムがありません。";

// Shown with the address when the desktop could not open the home page.
inline constexpr const char* HomePageFailedText =
    "ホームページ %1 を開けませんでした。ブラウザが設定されているか確かめてください。";

// Opens the installed help file; the text to show when it could not (null when it opened).
const char* OpenHelpFile(const platform::AppFolders& folders);
// The home page of the setting; only http and https addresses are opened.
QString HomePageAddress();
// Opens the home page in the desktop's browser; the text to show when it could not (empty when
// it opened).
QString OpenHomePage();

} // namespace shell
