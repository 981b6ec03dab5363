#pragma once
// "Place Conic" (`TPlaceConicCommand`): a cone, truncated cone or cylinder by the centre of its
// base, the base radius, the height (which also gives the axis), the top radius and the turn
// about the axis. The radii and the height can be fixed on the panel; the offsets of the top
// centre along the cone's X and Y come from the panel only. The top-radius point is skipped when
// that radius is fixed, and the cone is made at the height point when the top radius and both
// offsets are fixed. A reset completes the cone when what is still missing is fixed, else abandons
// it. Each cone is one undo operation "Создание конуса".
#include "engine/commands/solid/Place3DCommand.h"

#include <memory>

namespace cvp {

class TPLConicElement;

class TPlaceConicCommand final : public TPlace3DCommand {
public:
    TPlaceConicCommand();
    ~TPlaceConicCommand() override;
    const TPLConicElement& PreviewCone() const { return *cone; }

private:
    TP3DElement& Preview() override;
    void ParamChanged(int row) override;
    void DataPoint(IView* view, const TVector3D& pt) override;
    void MouseMove(IView* view, const TVector3D& pt) override;
    void Reset() override;
    bool Step(IView* view, const TVector3D& pt, bool commit);
    void SetCone(const TVector3D& o, const TVector3D& z, const TVector3D& x, double r1, double r2, double h);
    void Finish(bool create);

    double cr1 = 0, cr2 = 0, ch = 0;
    TVector3D sx{1, 0, 0}, sy{0, 1, 0}, sz{0, 0, 1}, p1, p2;
    std::unique_ptr<TPLConicElement> cone;
};

void RegisterConicCommand(TCommandManager& cm);

}  // namespace cvp
