/*
 * Ties the class name of each manager window to its C++ type in the tool-window factory, so that a
 * window can be made from its name. The name list and the registrations are two separate tables
 * with the same eight names in the same order; nothing links them, so a new window needs an entry
 * in both.
 */
#include "engine/forms/managers/ManagerWindows.h"

#include "engine/forms/managers/FormAppSettings.h"
#include "engine/forms/managers/FormCellLibs.h"
#include "engine/forms/managers/FormCellsManager.h"
#include "engine/forms/managers/FormDynamicFilter.h"
#include "engine/forms/managers/FormFilesManager.h"
#include "engine/forms/managers/FormLevelsManager.h"
#include "engine/forms/print/FormPrint.h"
#include "engine/forms/managers/FormRefFiles.h"

namespace cvp {

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<std::string>& ManagerToolWindowClasses() {
    static const std::vector<std::string> names{"TForm_settings",     "TFormLM2",   "TFilesManagerForm",
                                                "TDynamicFilterForm", "TFormCLibs", "TCellsManagerForm",
                                                "TFRefFiles",         "TPrintForm"};
    return names;
}

void RegisterManagerToolWindows() {
    RegisterToolWindowClass<TForm_settings>("TForm_settings");
    RegisterToolWindowClass<TFormLM2>("TFormLM2");
    RegisterToolWindowClass<TFilesManagerForm>("TFilesManagerForm");
    RegisterToolWindowClass<TDynamicFilterForm>("TDynamicFilterForm");
    RegisterToolWindowClass<TFormCLibs>("TFormCLibs");
    RegisterToolWindowClass<TCellsManagerForm>("TCellsManagerForm");
    RegisterToolWindowClass<TFRefFiles>("TFRefFiles");
    RegisterToolWindowClass<TPrintForm>("TPrintForm");
}

}  // namespace cvp
