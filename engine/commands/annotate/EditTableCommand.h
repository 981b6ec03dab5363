#pragma once
// "Edit Table": a table changed through its size, border, parts-placement and break grips.
#include "engine/cells/PLTable.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/common/PickElementCommand.h"

#include <memory>

namespace cvp {

class TPG_Polyline;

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

}  // namespace cvp
