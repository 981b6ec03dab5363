#pragma once
// "Place Torus" (`TPlaceTorusCommand`): a torus or an elbow (part of one) by three points: a start
// point on the ring (the circle through the centres of the pipe's cross-sections), the centre of
// the ring, and a point that gives the sweep angle and the pipe radius. The ring radius, the pipe
// radius and the sweep can be fixed on the panel. Until the centre is given a dashed circle shows
// the ring (the torus itself when the pipe radius is fixed). A third point out of the ring's plane
// tilts the ring about the start direction; with a fixed sweep a point beyond the half turn turns
// the elbow the other way. A reset abandons the torus. Each torus is one undo operation
// "Создание тора".
#include "engine/commands/solid/Place3DCommand.h"

#include <memory>

namespace cvp {

class TPLCurve;
class TPLTorus;

class TPlaceTorusCommand final : public TPlace3DCommand {
public:
    TPlaceTorusCommand();
    ~TPlaceTorusCommand() override;
    const TPLTorus& PreviewTorus() const { return *torus; }
    const TPLCurve& RingCircle() const { return *dynam_arc; }

private:
    TP3DElement& Preview() override;
    void ParamChanged(int row) override;
    void DataPoint(IView* view, const TVector3D& pt) override;
    void MouseMove(IView* view, const TVector3D& pt) override;
    void Reset() override;
    // The centre and the axes of the ring for a centre point; false when it is on the start point.
    bool Centre(IView* view, const TVector3D& pt, double r1, TVector3D& centre, solid::TFrame& f) const;
    // The sweep and the pipe for a third point; false when it is on the centre.
    bool Sweep(const TVector3D& pt, bool rubber);
    void Finish(bool create);

    double tr1 = 0, tr2 = 0, tang = 0, last_ang = 0;
    TVector3D sx{1, 0, 0}, sy{0, 1, 0}, sz{0, 0, 1}, p1, p2;
    std::unique_ptr<TPLTorus> torus;
    std::unique_ptr<TPLCurve> dynam_arc;
};

void RegisterTorusCommand(TCommandManager& cm);

}  // namespace cvp
