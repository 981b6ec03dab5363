#include "engine/forms/styles/StyleWindows.h"

#include "engine/forms/styles/FormCalloutStyles.h"
#include "engine/forms/styles/FormDesignUnits.h"
#include "engine/forms/styles/FormDimensionStyles.h"
#include "engine/forms/styles/FormLineStyles.h"
#include "engine/forms/styles/FormTableCellStyles.h"
#include "engine/forms/styles/FormTableStyles.h"
#include "engine/forms/styles/FormTextStyles.h"
#include "engine/forms/styles/FormValueFormats.h"

namespace cvp {

const std::vector<std::string>& StyleToolWindowClasses() {
    static const std::vector<std::string> names{"TTextStylesForm",      "TDimensionStylesForm", "TCalloutStylesForm",
                                                "TTableStylesForm",     "TTableCellStylesForm", "TValueFormatsForm",
                                                "TLineStylesForm",      "TDesignUnitsForm"};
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
}

}  // namespace cvp
