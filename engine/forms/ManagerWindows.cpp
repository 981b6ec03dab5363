/*
 * Ties the manager window classes to the names they are registered under, and offers the same
 * names as a list.
 */
#include "engine/forms/ManagerWindows.h"

#include "engine/forms/FormAppSettings.h"
#include "engine/forms/FormCellLibs.h"
#include "engine/forms/FormCellsManager.h"
#include "engine/forms/FormDynamicFilter.h"
#include "engine/forms/FormFilesManager.h"
#include "engine/forms/FormLevelsManager.h"
#include "engine/forms/FormPrint.h"
#include "engine/forms/FormRefFiles.h"

namespace cvp {

const std::vector<std::string>& ManagerToolWindowClasses() {
    // Built on the first call and kept, so the returned reference stays valid. The list is written
    // by hand beside RegisterManagerToolWindows(): a class added to one has to be added to the
    // other, or the list no longer tells what is registered.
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
