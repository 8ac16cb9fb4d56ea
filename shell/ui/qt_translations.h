#pragma once
// Qt's own texts (the buttons of message boxes, the file dialogs) in the user's language, from
// the translations installed with Qt.

#include <QLocale>

class QCoreApplication;

namespace shell {

// Installs Qt's translation for the locale's languages into the application; false when Qt has
// none installed for them.
bool InstallQtTranslations(QCoreApplication& application, const QLocale& locale);

} // namespace shell
