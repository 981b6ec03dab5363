// The style windows as tool-window classes: "TTextStylesForm", "TDimensionStylesForm",
// "TCalloutStylesForm", "TTableStylesForm", "TTableCellStylesForm", "TValueFormatsForm",
// "TLineStylesForm" and "TDesignUnitsForm", found and made through the application's dialog-form
// lookup once registered. (The colour table window is a modal dialog of its own, TFormCT.)
#pragma once

#include <string>
#include <vector>

namespace cvp {

// Registers the classes with the tool-window factory (once at start-up; again is harmless).
void RegisterStyleToolWindows();
// The class names it registers.
const std::vector<std::string>& StyleToolWindowClasses();

}  // namespace cvp
