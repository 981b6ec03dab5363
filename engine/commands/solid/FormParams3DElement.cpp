/*
 * Keeps the rows of a parameter panel as plain data and applies the user's actions to them. Each
 * added row puts one entry into params, def_values, par_fixes and FRows, so one index addresses
 * all four, and the row's controls call back with that index. Actions update the data first and
 * then raise the owner's handler if one is set. To refill the panel, call DeleteControls, add the
 * rows, then UpdatePSize.
 */
#include "engine/commands/solid/FormParams3DElement.h"

#include "infrastructure/uloc.h"

#include <algorithm>
#include <cmath>

namespace cvp {

namespace {
constexpr int RowStep = 23;
constexpr int ButtonRow = 35;
}  // namespace

TParams3DElementForm::TParams3DElementForm(std::string caption, int minWidth, int minHeight)
    : TCommandPanel(std::move(caption), minWidth, minHeight) {}

// Moves the next row down and keeps 5 pixels below it: the first row takes ly from 5 to 28 and the
// height to 33.
void TParams3DElementForm::Grow(int by) {
    ly += by;
    MinHeight = Height = ly + 5;
}

void TParams3DElementForm::AddSolidCombo(bool IsSolid) {
    auto& loc = LocStrings();
    cbx3DType = {{loc.L("Тело"), loc.L("Поверхность")}, IsSolid ? 0 : 1, true};
    FHasType = true;
    AddList(loc.L("Тип элемента"), cbx3DType, [this](int index) { ChooseType(index); });
    Grow(RowStep);
}

void TParams3DElementForm::AddRow(const std::string& parname, bool add_check, bool set_check, double value,
                                  double def_value, bool ranged, double min_value, double max_value) {
    // The index must be read before the push, because Count is the size of params.
    const int i = Count();
    params.push_back(value);
    def_values.push_back(def_value);
    par_fixes.push_back(add_check && set_check);
    TRow& r = FRows.emplace_back();
    r.Caption = parname;
    // A row without a check box always takes input; one with a box takes it only while ticked.
    r.Edit = {value, !add_check || set_check, true};
    r.HasCheck = add_check;
    r.Fix = {"", set_check, true};
    r.Ranged = ranged;
    r.Min = min_value;
    r.Max = max_value;
    if (ranged) {
        r.Edit.Min = min_value;
        r.Edit.Max = max_value;
    }
    // The callbacks hold the index rather than a reference to the row, so a call that comes after
    // the rows are gone fails the range test and does nothing.
    AddNumber(parname, r.Edit, [this, i](double v) { ApplyParamValue(i, v); });
    if (add_check) AddCheck("", r.Fix, [this, i](bool on) { FixParamClick(i, on); });
    Grow(RowStep);
}

void TParams3DElementForm::AddCalcEdit(const std::string& parname, bool add_check, bool set_check, double value,
                                       double def_value) {
    AddRow(parname, add_check, set_check, value, def_value, false, 0, 0);
}

void TParams3DElementForm::AddSpinEdit(const std::string& parname, bool add_check, bool set_check, double value,
                                       double def_value, double min_value, double max_value) {
    AddRow(parname, add_check, set_check, value, def_value, true, min_value, max_value);
}

void TParams3DElementForm::AddButtons() {
    // A repeated call must not reserve the space for the buttons twice.
    if (!FButtons) Grow(ButtonRow);
    FButtons = true;
}

void TParams3DElementForm::SetCEValue(int ind, double val) {
    if (ind < 0 || ind >= Count()) return;
    FRows[static_cast<std::size_t>(ind)].Edit.Value = val;
    Changed();
}

void TParams3DElementForm::DeleteControls() {
    // The controls refer to data inside FRows, so they go before the rows. The handlers set by the
    // owner stay, and the view is not told until UpdatePSize.
    Controls.clear();
    FRows.clear();
    params.clear();
    par_fixes.clear();
    def_values.clear();
    FHasType = false;
    FButtons = false;
    cbx3DType = {};
    MinHeight = 5;
    Height = 1;
    ly = 5;
}

void TParams3DElementForm::UpdatePSize() {
    if (OnRebuilt) OnRebuilt();
}

void TParams3DElementForm::ApplyParamValue(int i, double value) {
    if (i < 0 || i >= Count() || !std::isfinite(value)) return;
    TRow& r = FRows[static_cast<std::size_t>(i)];
    double v = value;
    if (r.Ranged) {
        // In a range without negative values the sign is dropped before clamping: with 1 to 10, an
        // entered -5 gives 5 rather than 1. With -90 to 90 the sign stays, and 120 gives 90.
        if (r.Min >= 0) v = std::abs(v);
        v = std::clamp(v, r.Min, r.Max);
    } else {
        v = std::abs(v);
    }
    r.Edit.Value = v;
    params[static_cast<std::size_t>(i)] = v;
    if (OnChangeParam) OnChangeParam(i);
}

void TParams3DElementForm::FixParamClick(int i, bool ticked) {
    if (i < 0 || i >= Count()) return;
    TRow& r = FRows[static_cast<std::size_t>(i)];
    if (!r.HasCheck) return;
    const auto k = static_cast<std::size_t>(i);
    r.Fix.Checked = ticked;
    par_fixes[k] = ticked;
    r.Edit.Enabled = ticked;
    // Clearing the box puts the default into params but leaves the edit's number in place. With 25
    // shown and a default of 0, clearing gives 0 and ticking again brings back 25.
    params[k] = ticked ? r.Edit.Value : def_values[k];
    if (OnFixParam) OnFixParam(i);
}

void TParams3DElementForm::ChooseType(int index) {
    if (!FHasType) return;
    // An index outside the list is brought to the nearer item, so a negative one chooses the
    // solid.
    cbx3DType.ItemIndex = std::clamp(index, 0, 1);
    if (OnChangeSolid) OnChangeSolid();
}

void TParams3DElementForm::ButtonClick(int tag) {
    // Presses count only after AddButtons, so a panel just emptied ignores them even if a handler
    // is still set.
    if (!FButtons) return;
    if (OnApplyParams) OnApplyParams(tag);
}

}  // namespace cvp
