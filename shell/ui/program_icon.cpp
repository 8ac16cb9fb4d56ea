/*
 * Sets the application's window icon from a picture in the share folder.
 */
#include "shell/ui/program_icon.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

namespace shell {

void ApplyProgramIcon(const platform::AppFolders& folders) {
    const auto file = platform::FindShareFile(folders, ProgramIconFile);
    if (!file) {
        return;
    }
    const QPixmap picture(QString::fromStdString(file->string()));
    // A file that Qt cannot read as a picture gives a null pixmap, and the icon then stays as it
    // was.
    if (!picture.isNull()) {
        QApplication::setWindowIcon(QIcon(picture));
    }
}

} // namespace shell
