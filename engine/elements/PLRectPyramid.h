// TPLRectPyramid: the pyramid element (etPyramid): a truncated rectangular pyramid on a
// TPG_Box in pyramid form, with base and top sizes of their own and a top shifted by DeltaX
// and DeltaY. Its record (203 bytes, every version) holds every value of the box. No grips.
#pragma once

#include "engine/elements/P3DElement.h"
#include "engine/solids/PG_Box.h"

namespace cvp {

class TPLRectPyramid : public TP3DElement {
public:
    TPLRectPyramid();

    static std::unique_ptr<TPLRectPyramid> Create1(const TVector3D& orgn, const TVector3F& Zaxe, const TVector3F& Xaxe,
                                                   double base_length, double base_width, double top_length,
                                                   double top_width, double pyr_height, double dx, double dy,
                                                   bool is_solid);

    TPG_Box* Box() const { return static_cast<TPG_Box*>(FGeometry.get()); }
    void SetParams(const TVector3D& o, const TVector3F& z, const TVector3F& x, double l1, double w1, double l2,
                   double w2, double h, double dx, double dy, bool is_solid);

    double BaseLength() const { return Box()->BaseLength(); }
    double BaseWidth() const { return Box()->BaseWidth(); }
    double TopLength() const { return Box()->TopLength(); }
    double TopWidth() const { return Box()->TopWidth(); }
    double Height() const { return Box()->Height(); }
    double DeltaX() const { return Box()->DeltaX(); }
    double DeltaY() const { return Box()->DeltaY(); }
    void SetBaseLength(double v);
    void SetBaseWidth(double v);
    void SetTopLength(double v);
    void SetTopWidth(double v);
    void SetHeight(double v);
    void SetDeltaX(double v);
    void SetDeltaY(double v);

    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    const char* KindWord() const override { return "RectPyramid"; }
    void FillKindProperties(TKindProperties& p) const override;
    TSolidParameters SolidParameters() override;

protected:
    TSolidDrawing Drawing() const override { return {false, true, false}; }
    void CopyShapeTo(TP3DElement& copy, bool rebuild) const override;
};

}  // namespace cvp
