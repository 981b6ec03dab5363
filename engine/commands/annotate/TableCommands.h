#pragma once
// The table commands: "Place Table" (`TPlaceTableCommand`) places a table of the panel's columns,
// rows and row kinds, in the panel's table style, at an insertion point (the panel's sizes) or
// filling a rectangle spanned by two points. Each table is one undo step; the command goes on.
#include "engine/cells/PLTable.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/common/PickElementCommand.h"

#include <memory>
#include <string>

class QObject;

namespace cvp {

class TCommandManager;
class TPG_Polyline;
class TPLLineString;
class TPlaceTableForm;
class TTableStyle;

// The corner the region method waits for: the first, then the opposite one, which places the table.
enum class TTableStep { FirstCorner, SecondCorner };

class TPlaceTableCommand final : public TPLCommand {
public:
    TPlaceTableCommand();
    ~TPlaceTableCommand() override;

    // A change on the panel: the setting of the control with the tag, then the preview.
    void ChangeSettings(int tag);

    TPlaceTableForm& Panel() const { return *FPanel; }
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
    void UpdateRectangle();
    void CreateTable();
    void StylesWindowEdit(QObject* sender);

    TPlaceTableForm* FPanel = nullptr;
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

// "Edit Table": started from a size, border, parts-placement or break grip of a table; a changed
// copy follows the pointer and the next data point changes the table (one undo step) and ends it.
class TEditTableCommand final : public TPickElementCommand {
public:
    TEditTableCommand();
    ~TEditTableCommand() override;

    static void LaunchFromHandle(TCommandDef& cd, TPLHandle* handle, TSelectionMode sm, const TVector3D& pt);

    const TPLTable* Preview() const { return dt; }
    // The outline of the first part that the break grip shows; null for the other grips.
    const TPG_Polyline* BreakOutline() const { return br_rect.get(); }

private:
    void Activate();
    void Deactivate();
    // The change for the pointer at P applied to t, from FTable's own sizes.
    void Apply(TPLTable& t, const TVector3D& P, bool preview);
    void DataPoint(const TVector3D& P, bool& Handled);
    void DrawDynamics();

    std::int32_t VIndex = 0;
    TPLTable* FTable = nullptr;  // not owned
    TPLTable* dt = nullptr;      // the preview, owned by the dynamic list
    THandleType htype = htGeneral;
    TVector3D tx, ty;
    std::unique_ptr<TPG_Polyline> br_rect;
    commands::TCursorStack FCursors;
};

// "Place Table", "Edit Table", "Edit TableProperties" and the nine variables of "Place Table".
void RegisterTableCommands(TCommandManager& cm);

}  // namespace cvp
