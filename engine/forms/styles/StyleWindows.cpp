/*
 * Ties class names to window types, so that a style window can be made from its name alone. Most
 * types are registered as they are; the colour table goes through a small launcher that forwards
 * showing, visibility and closing to the dialog. The list of names and the registrations are
 * separate, so a new window has to be entered in both.
 */
#include "engine/forms/styles/StyleWindows.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/forms/styles/FormCalloutStyles.h"
#include "engine/forms/styles/FormColorTable.h"
#include "engine/forms/styles/FormDesignUnits.h"
#include "engine/forms/styles/FormDimensionStyles.h"
#include "engine/forms/styles/FormLineStyles.h"
#include "engine/forms/styles/FormTableCellStyles.h"
#include "engine/forms/styles/FormTableStyles.h"
#include "engine/forms/styles/FormTextStyles.h"
#include "engine/forms/styles/FormValueFormats.h"

namespace cvp {

namespace {

// The colour table is a modal dialog: its tool-window class only opens it on the active drawing.
class TColorTableLauncher : public TAppChildForm {
public:
    explicit TColorTableLauncher(QWidget* parentForm) : TAppChildForm(parentForm) {}
    void Show() override {
        // Without an application there is no drawing to work on, and the call does nothing.
        if (TCADApplication* app = CADApplication()) ShowColorTableDialog(*app);
    }
    // The launcher keeps no state of its own: with no dialog it counts as hidden.
    bool IsVisible() const override { return ColorTableDialog() && ColorTableDialog()->isVisible(); }
    void Close() override {
        // reject() ends the dialog as a cancel.
        if (ColorTableDialog()) ColorTableDialog()->reject();
    }
};

}  // namespace

const std::vector<std::string>& StyleToolWindowClasses() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::string> names{"TTextStylesForm",  "TDimensionStylesForm", "TCalloutStylesForm",
                                                "TTableStylesForm", "TTableCellStylesForm", "TValueFormatsForm",
                                                "TLineStylesForm",  "TDesignUnitsForm"};
    return names;
}

void RegisterStyleToolWindows() {
    RegisterToolWindowClass<TTextStylesForm>("TTextStylesForm");
    RegisterToolWindowClass<TDimensionStylesForm>("TDimensionStylesForm");
    RegisterToolWindowClass<TCalloutStylesForm>("TCalloutStylesForm");
    RegisterToolWindowClass<TTableStylesForm>("TTableStylesForm");
    RegisterToolWindowClass<TTableCellStylesForm>("TTableCellStylesForm");
    RegisterToolWindowClass<TValueFormatsForm>("TValueFormatsForm");
    RegisterToolWindowClass<TLineStylesForm>("TLineStylesForm");
    RegisterToolWindowClass<TDesignUnitsForm>("TDesignUnitsForm");
    RegisterToolWindowClass<TColorTableLauncher>("TFormCT");
}

}  // namespace cvp
