#include "engine/forms/ManagerWindows.h"

#include "engine/forms/FormAppSettings.h"
#include "engine/forms/FormFilesManager.h"
#include "engine/forms/FormLevelsManager.h"

namespace cvp {

const std::vector<std::string>& ManagerToolWindowClasses() {
    static const std::vector<std::string> names{"TForm_settings", "TFormLM2", "TFilesManagerForm"};
    return names;
}

void RegisterManagerToolWindows() {
    RegisterToolWindowClass<TForm_settings>("TForm_settings");
    RegisterToolWindowClass<TFormLM2>("TFormLM2");
    RegisterToolWindowClass<TFilesManagerForm>("TFilesManagerForm");
}

}  // namespace cvp
