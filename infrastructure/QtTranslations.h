#pragma once
// Qt's own texts (the file dialogs, the standard buttons, the context menus of edit fields) in
// Russian: the translation "qtbase_ru" from Qt's translations folder, installed into the running
// application. Part of cvp_infrastructure_gui; UI thread only.

namespace cvp {

// Installs "qtbase_ru" once per application object (a second call keeps the first). False when
// there is no application object or the translation file is missing or unreadable; Qt then
// speaks English.
bool LoadQtTranslations();

}  // namespace cvp
