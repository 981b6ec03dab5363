#pragma once
// `TMeasureForm`, the result window of measurement: nine rows of a caption, a read-only value and a
// unit. A model the command fills; a GUI host shows it as the command's user panel.
#include "engine/app/commands/PCommand.h"

#include <array>
#include <functional>
#include <string>

namespace cvp {

class TMeasureForm final : public TUserForm {
public:
    struct TRow {
        std::string Label, Value, Unit = "mm";
        bool Visible = false;
    };
    static constexpr int RowCount = 9;

    std::string Caption() const override { return FCaption; }
    void SetCaption(std::string c) { FCaption = std::move(c); }
    // Empties every value and hides every row.
    void ClearForm();
    // Row index (0 to 8) gets the caption and the unit and shows; other indices do nothing.
    void SetAddParamControls(int index, const std::string& name, const std::string& unit);
    void SetValue(int index, const std::string& value);
    const std::array<TRow, RowCount>& Rows() const { return FRows; }
    // The height the hosting panel asks for.
    int PanelHeight = 0;
    std::function<void()> OnChanged;

private:
    void Changed() {
        if (OnChanged) OnChanged();
    }
    std::string FCaption;
    std::array<TRow, RowCount> FRows;
};

}  // namespace cvp
