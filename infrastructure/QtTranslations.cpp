/*
 * Loads one Qt translation and installs it, using the application's child objects as the record of
 * what is already there.
 */
#include "infrastructure/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace cvp {

bool LoadQtTranslations() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    static const char* const name = "qtbase_ru";
    // The translator belongs to the application object and goes with it.
    if (app->findChild<QTranslator*>(QLatin1String(name), Qt::FindDirectChildrenOnly)) return true;
    auto* translator = new QTranslator(app);
    // The lookup above finds the translator by this name; a failed one is deleted, so a later call
    // tries again.
    translator->setObjectName(QLatin1String(name));
    if (!translator->load(QLatin1String(name), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

}  // namespace cvp
