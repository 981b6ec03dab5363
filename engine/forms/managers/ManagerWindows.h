// The engine's manager windows as tool-window classes, found and made through the application's
// dialog-form lookup once registered: "TForm_settings" (application settings), "TFormLM2"
// (levels), "TFilesManagerForm" (files and groups), "TDynamicFilterForm" (the filter tree and
// the executor of filter tasks), "TFormCLibs" (cell libraries), "TCellsManagerForm" (cells),
// "TFRefFiles" (reference files) and "TPrintForm" (printing).
#pragma once

#include <string>
#include <vector>

namespace cvp {

// Registers the classes with the tool-window factory (once at start-up; again is harmless).
void RegisterManagerToolWindows();
const std::vector<std::string>& ManagerToolWindowClasses();

}  // namespace cvp
