/*
 * Loads Qt's own translation for a locale and installs it in the application.
 */
#include "shell/ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace shell {

bool InstallQtTranslations(QCoreApplication& application, const QLocale& locale) {
    // The application owns the translator, which must stay alive while installed; one that failed
    // to load is deleted at once.
    auto* translator = new QTranslator(&application);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace shell
