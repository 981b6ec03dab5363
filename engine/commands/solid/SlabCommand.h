#pragma once
// "Place Slab" (`TPlaceSlabCommand`): a rectangular box by up to four points: the insertion point
// (a corner of the base), a point for the X direction and the length, one for the Y direction and
// the width, and one for the height along Z. Each size can be fixed on the panel; its point then
// gives only a direction (for the height, the side). A height point below the base puts the box
// under the plane of the insertion point; with the height fixed, a point in the base's plane (a
// plan view's) puts it above. A reset completes the slab when the sizes still missing
// are all fixed, else abandons it; with no point given it ends the command. Each slab is one undo
// operation "Создание параллелепипеда".
#include "engine/commands/solid/Place3DCommand.h"

#include <memory>

namespace cvp {

class TPLSlab;

class TPlaceSlabCommand final : public TPlace3DCommand {
public:
    TPlaceSlabCommand();
    ~TPlaceSlabCommand() override;
    const TPLSlab& PreviewSlab() const { return *slab; }

private:
    TP3DElement& Preview() override;
    void ParamChanged(int row) override;
    void DataPoint(IView* view, const TVector3D& pt) override;
    void MouseMove(IView* view, const TVector3D& pt) override;
    void Reset() override;
    // The computation of the next point (the step after PtsCount) on pt; false when pt is too near
    // what it is measured from. commit: the point is taken.
    bool Step(IView* view, const TVector3D& pt, bool commit);
    void SetBox(const TVector3D& o, double l, double w, double h);
    // The box of height h on the side of the base that d's sign gives (below for d < 0: the base
    // moves down by h); commit: the base and the height are taken.
    void HeightBox(double d, double h, bool commit);
    // A fixed height that no point off the base gives a side: above the base, on the side of the
    // working plane's normal taken with the length, whichever side the width was picked on.
    double FixedHeightAbove() const;
    void Finish(bool create);

    double sl = 0, sw = 0, sh = 0;
    TVector3D sx{1, 0, 0}, sy{0, 1, 0}, sz{0, 0, 1}, p1;
    TVector3D up{0, 0, 1};  // the working plane's normal at the length
    std::unique_ptr<TPLSlab> slab;
};

void RegisterSlabCommand(TCommandManager& cm);

}  // namespace cvp
