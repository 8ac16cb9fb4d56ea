/*
 * Opens the installed help file and the home page through the desktop's own programs, and hands
 * back the text to show on failure, or null or an empty string on success.
 */
#include "shell/ui/help_files.h"

#include <QDesktopServices>
#include <QUrl>
#include <string>

#include "platform/profile.h"

namespace shell {

namespace {

// The longest address the setting holds.
constexpr size_t AddressBufferBytes = 1024;

} // namespace

const char* OpenHelpFile(const platform::AppFolders& folders) {
    const auto help = platform::FindShareFile(folders, HelpFileName);
    if (!help) {
        return HelpMissingText;
    }
    const bool opened =
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(help->string())));
    return opened ? nullptr : HelpViewerMissingText;
}

QString HomePageAddress() {
    return QString::fromStdString(
        platform::ProfileGetText("Condition", HomePageKey, DefaultHomePage, AddressBufferBytes));
}

QString OpenHomePage() {
    const QString text = HomePageAddress();
    const QUrl address(text);
    // A setting could otherwise name a local program or file to run.
    const bool web =
        address.isValid() && (address.scheme() == "https" || address.scheme() == "http");
    if (web && QDesktopServices::openUrl(address)) {
        return {};
    }
    return QString::fromUtf8(HomePageFailedText).arg(text);
}

} // namespace shell
