// TPLTransitionElement: the transition element (etTransitionElement): a transition piece from
// a rectangular base to an elliptical top on a TPG_TransitionElement, which holds its whole
// shape. Record: the common part and 105 bytes (origin, X and Z axes, base length and width,
// the two diameters, height, top offsets, solid flag), one layout for every version; the Y
// axis is derived on reading. No grips.
#pragma once

#include "engine/elements/P3DElement.h"
#include "engine/solids/PG_TransitionElement.h"

namespace cvp {

class TPLTransitionElement : public TP3DElement {
public:
    TPLTransitionElement();

    // Note the order: the Z axis before the X axis. The axes are stored as given.
    static std::unique_ptr<TPLTransitionElement> Create1(const TVector3D& orgn, const TVector3F& Zaxe,
                                                         const TVector3F& Xaxe, double base_length, double base_width,
                                                         double diam1, double diam2, double h, double dx, double dy,
                                                         bool is_solid);

    TPG_TransitionElement* Transition() const { return static_cast<TPG_TransitionElement*>(FGeometry.get()); }
    void SetParams(const TVector3D& o, const TVector3F& z, const TVector3F& x, double l, double w, double d1, double d2,
                   double h, double dx, double dy, bool is_solid);

    double BaseLength() const { return Transition()->BaseLength(); }
    double BaseWidth() const { return Transition()->BaseWidth(); }
    double Diameter1() const { return Transition()->Diameter1(); }
    double Diameter2() const { return Transition()->Diameter2(); }
    double Height() const { return Transition()->Height(); }
    double DeltaX() const { return Transition()->DeltaX(); }
    double DeltaY() const { return Transition()->DeltaY(); }
    // Each hands the value to the geometry (which ignores a change below 1e-7) and notifies.
    void SetBaseLength(double v);
    void SetBaseWidth(double v);
    void SetDiameter1(double v);
    void SetDiameter2(double v);
    void SetHeight(double v);
    void SetDeltaX(double v);
    void SetDeltaY(double v);

    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    const char* KindWord() const override { return "TransitionElement"; }
    void FillKindProperties(TKindProperties& p) const override;
    TSolidParameters SolidParameters() override;

protected:
    TSolidDrawing Drawing() const override {
        TSolidDrawing how;
        how.Curved = true;
        how.KeepDist = true;
        return how;
    }
    void CopyShapeTo(TP3DElement& copy, bool rebuild) const override;

private:
    void Notify(void (TPG_TransitionElement::*set)(double), double v);
};

}  // namespace cvp
