// The style windows by class name, for the program's tool-window factory: "TTextStylesForm",
// "TDimensionStylesForm", "TCalloutStylesForm", "TTableStylesForm", "TTableCellStylesForm",
// "TValueFormatsForm", "TLineStylesForm", "TDesignUnitsForm". (The colour table window is a
// modal dialog of its own, TFormCT.)
#pragma once

#include "engine/app/seams/ToolWindows.h"

#include <memory>
#include <string>
#include <vector>

namespace cvp {

class TCADApplication;

// A new window of the class; null for a class that is none of these.
std::unique_ptr<IToolWindow> CreateStyleToolWindow(TCADApplication& app, const std::string& className);
// The class names CreateStyleToolWindow knows.
const std::vector<std::string>& StyleToolWindowClasses();

// A factory of the style windows alone (App set before the first window is asked for).
class TStyleWindowFactory : public IToolWindowFactory {
public:
    TCADApplication* App = nullptr;
    std::unique_ptr<IToolWindow> CreateToolWindow(const std::string& className) override {
        return App ? CreateStyleToolWindow(*App, className) : nullptr;
    }
};

}  // namespace cvp
