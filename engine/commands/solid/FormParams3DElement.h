#pragma once
// The parameter panel of the solid commands (`TParams3DElementForm`): an optional row that chooses
// between a solid ("Тело") and a surface ("Поверхность"), one row per numeric parameter with its
// current value, default value and fixed flag, and for the editing command the buttons "Отмена"
// (tag 1) and "Применить" (tag 2). A row with a check box is fixed while the box is ticked; its
// edit takes input only then. Each command owns its own panel.
//
// The panel is a model: its rows are controls of a command panel (a number, and a check box beside
// it where the row can be fixed) that the command panels' view shows, and tests and the view call
// the user's actions (`ApplyParamValue`, `FixParamClick`, `ChooseType`, `ButtonClick`).
#include "engine/commands/panel/CommandPanel.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace cvp {

class TParams3DElementForm final : public TCommandPanel {
public:
    TParams3DElementForm(std::string caption, int minWidth, int minHeight);

    // The element-type row: item 0 when solid, else item 1.
    void AddSolidCombo(bool IsSolid);
    bool HasSolidCombo() const { return FHasType; }
    // Item 0 chosen.
    bool SolidChosen() const { return cbx3DType.ItemIndex == 0; }
    // A row with a number edit; with add_check a check box ticked as set_check (the edit takes
    // input only while ticked), else the row is never fixed.
    void AddCalcEdit(const std::string& parname, bool add_check, bool set_check, double value, double def_value);
    // The same with a range: values entered are kept within it, and a range below 0 keeps their
    // sign (latitudes); other rows take the absolute value of what is entered.
    void AddSpinEdit(const std::string& parname, bool add_check, bool set_check, double value, double def_value,
                     double min_value, double max_value);
    // The buttons "Отмена" and "Применить".
    void AddButtons();
    bool ButtonsShown() const { return FButtons; }
    // Shows val in row ind without applying it: neither params nor an event changes.
    void SetCEValue(int ind, double val);
    // Every row, the type row and the buttons removed; a second call changes nothing.
    void DeleteControls();
    // Tells the view that the rows or the caption changed (after the editing command refilled
    // the panel).
    void UpdatePSize();

    // --- the user's actions -----------------------------------------------------------------
    // A value entered in row i: its absolute value (kept within the row's range) goes into the
    // edit and params[i], then OnChangeParam.
    void ApplyParamValue(int i, double value);
    // Row i's check box toggled: the flag, the edit enabled while ticked, params[i] the edit's
    // value when ticked and the row's default when cleared, then OnFixParam.
    void FixParamClick(int i, bool ticked);
    // An item of the type list chosen (raises OnChangeSolid even when it was chosen already).
    void ChooseType(int index);
    // A button pressed: OnApplyParams with its tag (1 Cancel, 2 Apply).
    void ButtonClick(int tag);

    int Count() const { return static_cast<int>(params.size()); }
    // What row i's edit shows.
    double Shown(int i) const { return FRows[static_cast<std::size_t>(i)].Edit.Value; }
    bool EditEnabled(int i) const { return FRows[static_cast<std::size_t>(i)].Edit.Enabled; }
    const std::string& RowCaption(int i) const { return FRows[static_cast<std::size_t>(i)].Caption; }
    // The top of the next row and the panel's height, in pixels of the stored layout.
    int ly = 5;
    int Height = 1;

    std::vector<double> params;
    std::vector<double> def_values;
    std::vector<bool> par_fixes;
    TPanelList cbx3DType;

    std::function<void(int row)> OnChangeParam;
    std::function<void(int row)> OnFixParam;
    std::function<void(int tag)> OnApplyParams;
    std::function<void()> OnChangeSolid;
    // Raised by UpdatePSize.
    std::function<void()> OnRebuilt;

private:
    struct TRow {
        std::string Caption;
        TPanelNumber Edit;
        TPanelCheck Fix;
        bool HasCheck = false;
        bool Ranged = false;
        double Min = 0, Max = 0;
    };
    void AddRow(const std::string& parname, bool add_check, bool set_check, double value, double def_value, bool ranged,
                double min_value, double max_value);
    void Grow(int by);

    std::deque<TRow> FRows;  // stable addresses: the controls point into them
    bool FHasType = false;
    bool FButtons = false;
};

}  // namespace cvp
