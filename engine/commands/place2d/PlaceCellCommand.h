#pragma once
// "Place Cell" (`TPlaceCellCommand`): copies of the active cell into the active drawing. Placed
// directly, every data point places one copy scaled per axis and turned about Z by the panel's
// values; placed interactively, three points give the insertion point, the size and the rotation
// of one copy laid into the plane of the view. Each copy is one undo operation "Установка блока".
// Starting the command again while it runs takes up the active cell anew.
#include "engine/app/commands/PCommand.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/place2d/FormPlaceCell.h"
#include "engine/foundation/Types3D.h"

#include <memory>
#include <string>

namespace cvp {

class TCommandManager;
class TPLCell;

// The point interactive placement waits for: the insertion point, the size point, the rotation.
enum class TCellStep { Origin, Size, Rotation };

class TPlaceCellCommand final : public TPLCommand {
public:
    TPlaceCellCommand();
    ~TPlaceCellCommand() override;

    TPlaceCellForm& Panel() { return *FPanel; }
    // The copy being placed (the preview), or none.
    const TPLCell* Preview() const { return ACell.get(); }
    bool OriginPlaced() const { return FStep != TCellStep::Origin; }
    bool ScalePlaced() const { return FStep == TCellStep::Rotation; }
    TCellStep Step() const { return FStep; }

    // The values shared by every run of the command while the program runs.
    struct TShared {
        double Angle = 0;  // radians
        double Scales[3] = {1, 1, 1};
        bool Interactive = false;
    };
    static TShared& Shared();

private:
    void Activate();
    void Deactivate();
    void PanelChanged();
    // A cell name typed into the panel: the loaded library's cell of that name becomes the active
    // cell and is placed; a name no loaded library holds is reported.
    void CellNamed(const std::string& typed);
    void DataPoint(IView* view, const TVector3D& pt);
    void MouseMove(IView* view, const TVector3D& pt);
    void Reset();
    bool FreshCopy();
    void Register();
    TMatrix4x4D PanelMatrix() const;
    bool ScaleFrom(const TVector3D& p, TMatrix4x4D& m) const;
    // The copy turned about the insertion point towards p.
    void RotateTo(const TVector3D& p);

    TPlaceCellForm* FPanel = nullptr;
    std::unique_ptr<TPLCell> ACell;
    TVector3D OriginDP, startX, startY, startN;
    TCellStep FStep = TCellStep::Origin;
    double Xsize = 0, Ysize = 0;
    TMatrix4x4D mod_matrix = IdentityMatrix, sc_matrix = IdentityMatrix;
    commands::TCursorStack FCursors;  // the cursors it pushed
};

// True when the element or, for a cell, any of its sub-elements at any depth is a solid.
bool ContainsSolid(const TPLElement& e);

void RegisterCellCommand(TCommandManager& cm);

}  // namespace cvp
