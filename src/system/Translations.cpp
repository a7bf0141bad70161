#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tirilo {

bool LoadGermanQtTexts(QCoreApplication& app)
{
    return LoadGermanQtTexts(app, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

bool LoadGermanQtTexts(QCoreApplication& app, const QString& folder)
{
    // Owned by the application, which removes it when it goes.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_de"), folder)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace tirilo
