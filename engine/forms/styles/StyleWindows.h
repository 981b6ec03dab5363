// The style windows as tool-window classes: "TTextStylesForm", "TDimensionStylesForm",
// "TCalloutStylesForm", "TTableStylesForm", "TTableCellStylesForm", "TValueFormatsForm",
// "TLineStylesForm" and "TDesignUnitsForm", found and made through the application's dialog-form
// lookup once registered; "TFormCT" opens the modal colour table dialog on the active drawing.
#pragma once

#include <string>
#include <vector>

namespace cvp {

// Registers the classes with the tool-window factory (once at start-up; again is harmless).
void RegisterStyleToolWindows();
// The class names of the windows it registers (the colour table dialog apart).
const std::vector<std::string>& StyleToolWindowClasses();

}  // namespace cvp
