/*
 * Edits the nine rows of the measurement result window and calls OnChanged after each accepted
 * edit.
 */
#include "engine/commands/view/FormMeasure.h"

namespace cvp {

void TMeasureForm::ClearForm() {
    for (TRow& r : FRows) {
        // Label and Unit stay; a hidden row gets both afresh when SetAddParamControls shows it
        // again.
        r.Value.clear();
        r.Visible = false;
    }
    Changed();
}

void TMeasureForm::SetAddParamControls(int index, const std::string& name, const std::string& unit) {
    if (index < 0 || index >= RowCount) return;
    TRow& r = FRows[static_cast<std::size_t>(index)];
    r.Label = name;
    r.Unit = unit;
    r.Visible = true;
    Changed();
}

void TMeasureForm::SetValue(int index, const std::string& value) {
    if (index < 0 || index >= RowCount) return;
    FRows[static_cast<std::size_t>(index)].Value = value;
    Changed();
}

}  // namespace cvp
