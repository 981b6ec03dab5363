#pragma once
// The table commands: "Place Table" (`TPlaceTableCommand`) places a table of the panel's columns,
// rows and row kinds, in the panel's table style, at an insertion point (the panel's sizes) or
// filling a rectangle spanned by two points. Each table is one undo step; the command goes on.
#include "engine/cells/PLTable.h"
#include "engine/commands/annotate/EditTableCommand.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/common/PickElementCommand.h"
#include "engine/commands/panel/CommandPanel.h"

#include <memory>
#include <string>

namespace cvp {

class TCommandManager;
class TPG_Polyline;
class TPLLineString;
class TPlaceTableCommand;
class TTableStyle;

// The panel "Создание таблицы": the placing method, the numbers and sizes of columns and rows
// (the sizes as typed, taking input for the insertion point only), the table style ("..." shows
// the table styles window), the kinds of the first, second and further rows and the table's name.
class TPlaceTablePanel final : public TCommandPanel {
public:
    explicit TPlaceTablePanel(TPlaceTableCommand& command);
    TPanelList Method, TableStyle, FirstRow, SecondRow, OtherRows;
    TPanelNumber Columns{3, true, true, 1, 10000, 0}, Rows{3, true, true, 1, 10000, 0};
    TPanelText ColumnsWidth, RowsHeight, TableName;
    // What the name holds that the drawing cannot keep (hidden when nothing).
    TPanelText TableNameNotice{"", true, false};
    bool StylesDown = false;
};

// The corner the region method waits for: the first, then the opposite one, which places the table.
enum class TTableStep { FirstCorner, SecondCorner };

class TPlaceTableCommand final : public TPLCommand {
public:
    TPlaceTableCommand();
    ~TPlaceTableCommand() override;

    // A change on the panel: the setting of the control with the tag (the method's two items 0 and
    // 1, the columns, rows, column width, row height 2 to 5, the table style 6, the row kinds 7 to 9,
    // the name 10), then the preview.
    void ChangeSettings(int tag);

    TPlaceTablePanel& Panel() const { return *FPanel; }
    TPLTable* Preview() const { return FTable.get(); }
    const TPLLineString* Rectangle() const { return FRectangle.get(); }
    bool ByRegion() const { return by_region; }
    TTableStep Step() const { return FStep; }
    const TVector3D& TableOrigin() const { return tbl_origin; }

private:
    void Activate();
    void MouseMove(IView* view, const TVector3D& p);
    void DataPoint(const TVector3D& p, bool& Handled);
    void Reset(bool& Handled);
    void RefillStyles();
    void FillPanel();
    void UpdatePreview();
    // The panel's notice of what the typed name holds that the drawing cannot keep.
    void ShowNameNotice();
    void UpdateRectangle();
    void CreateTable();
    void StylesWindowEdit(int tag);

    TPlaceTablePanel* FPanel = nullptr;
    std::shared_ptr<TTableStyle> FActiveStyle;
    std::unique_ptr<TPLTable> FTable;
    std::unique_ptr<TPLLineString> FRectangle;
    std::string FTableName;
    TCellsCollectionType r1_type = cctTitleRow, r2_type = cctHeaderRow, r3_type = cctDataRow;
    double t_width = 0, t_height = 0, columns_width = 100;
    int rows_height = 1, ccount = 3, rcount = 3;
    std::int32_t lastView = -1;
    TVector3D DP1, DP2, tbl_origin;
    TVector3F normal{0, 0, 1}, X_Axe{1, 0, 0}, Y_Axe{0, 1, 0};
    TMatrix4x4D RotMat = IdentityMatrix;
    TTableStep FStep = TTableStep::FirstCorner;
    bool UpdatingForm = true, by_region = false;
    commands::TCursorStack FCursors;
};

// "Place Table", "Edit Table", "Edit TableProperties" and the nine variables of "Place Table".
void RegisterTableCommands(TCommandManager& cm);

}  // namespace cvp
