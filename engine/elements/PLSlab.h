// TPLSlab: the box element (etSlab) on a TPG_Box: a rectangular base of Length x Width from
// a corner (the origin) along X and Y = Z x X, and a Height along Z. TClipBox: the box the
// clip volume shows, drawn dashed, with corner, centre, rotation and face grips of its own;
// it writes the slab's record and is copied and read back as a plain slab.
//
// Record: the current layout of 171 bytes and the 219-byte layout of version 1 (its Y axis is
// skipped). The record holds neither top sizes nor top offsets, so a slab keeps its top equal
// to its base and no offsets: SetParams takes the base sizes for the top and the offset
// setters leave the box unchanged (the pyramid element holds those values).
#pragma once

#include "engine/elements/P3DElement.h"
#include "engine/solids/PG_Box.h"

namespace cvp {

class TPLSlab : public TP3DElement {
public:
    TPLSlab();

    static std::unique_ptr<TPLSlab> Cube(const TVector3D& origin, const TVector3F& x_axe, const TVector3F& z_axe,
                                         double size, bool Solid);
    static std::unique_ptr<TPLSlab> Slab(const TVector3D& origin, const TVector3F& x_axe, const TVector3F& z_axe,
                                         double length, double width, double height, bool Solid);
    // Centred on center: the corner is center - X length/2 - Y width/2 - Z height/2.
    static std::unique_ptr<TPLSlab> SlabC(const TVector3D& center, const TVector3F& x_axe, const TVector3F& z_axe,
                                          double length, double width, double height, bool Solid);

    TPG_Box* Box() const { return static_cast<TPG_Box*>(FGeometry.get()); }
    // Every value at once; the top takes the base sizes and the offsets stay 0 (tl, tw, dx and
    // dy have no place in the record).
    void SetParams(const TVector3D& o, const TVector3F& z, const TVector3F& x, double l, double w, double tl, double tw,
                   double h, double dx, double dy, bool s);

    double Length() const { return Box()->BaseLength(); }
    double Width() const { return Box()->BaseWidth(); }
    double Height() const { return Box()->Height(); }
    double DeltaX() const { return Box()->DeltaX(); }
    double DeltaY() const { return Box()->DeltaY(); }
    void SetLength(double v);
    void SetWidth(double v);
    void SetHeight(double v);
    // The slab has no top offsets: the box stays as it is; the change is still notified.
    void SetDeltaX(double v);
    void SetDeltaY(double v);

    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    // Eight corners, the centre and three rotation grips; none for an invalid box.
    void GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) override;
    const char* KindWord() const override { return "Slab"; }
    void FillKindProperties(TKindProperties& p) const override;
    TSolidParameters SolidParameters() override;

protected:
    TSolidDrawing Drawing() const override { return {false, false, true}; }
    void CopyShapeTo(TP3DElement& copy, bool rebuild) const override;
    // The corner, centre and rotation grips with the given types.
    void AddBoxGrips(std::vector<std::unique_ptr<TPLHandle>>& hl, THandleType vertex, THandleType centre,
                     THandleType rotate);
};

class TClipBox : public TPLSlab {
public:
    TClipBox() = default;

    bool IsSelected = false;
    bool Located = false;

    // Sets IsSelected; the slab's twelve grips as clip-volume grips, then six face grips.
    void GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) override;
    // Dashed yellow (selection or highlight colour when selected or located); in selection
    // mode only the box's own pick name and its outline.
    void Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
};

}  // namespace cvp
