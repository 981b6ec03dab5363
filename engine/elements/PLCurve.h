// TPLCurve: circles, ellipses and their arcs (etCurve; etArc for the arcs of old files), a
// region element over a TPG_ConicCurve. Its properties speak degrees, the geometry and the
// record radians. The record has the current layout (with fill and hatch), the layout of
// file versions 2 to 5, and two of version 1 (10-byte reals; the old arc with gaps).
#pragma once

#include "engine/elements/PLinearElement.h"
#include "engine/geometry/PG_ConicCurve.h"

namespace cvp {

// The element keeps no center, axes, angles or radii of its own: the accessors forward to the
// conic held in FGeometry. A value changed through the conic is therefore seen at once through the
// element, and the geometry must be in place before an accessor is used.
class TPLCurve : public TPRegionElement {
public:
    TPLCurve();
    // The curve made for type code 4: a record of file version 1 is read as an old arc.
    static std::unique_ptr<TPLCurve> Arc_OldVersion();
    // Angles in degrees.
    static std::unique_ptr<TPLCurve> Arc(const TVector3D& center, const TVector3F& x_axe, const TVector3F& z_axe,
                                         double rad1, double rad2, double st_angle, double end_angle);
    static std::unique_ptr<TPLCurve> Circle(const TVector3D& Center, const TVector3F& Norm, double Radius);
    static std::unique_ptr<TPLCurve> Ellipse(const TVector3D& Center, const TVector3F& Norm, const TVector3F& VectX,
                                             double R1, double R2);
    static std::unique_ptr<TPLCurve> Ellipse1(const TVector3D& P1, const TVector3D& P2, const TVector3D& P3,
                                              const TVector3D& P4, const TVector3D& P5);
    static std::unique_ptr<TPLCurve> ArcBy3Points(const TVector3D& P1, const TVector3D& P2, const TVector3D& P3);
    static std::unique_ptr<TPLCurve> CircleBy3Points(const TVector3D& P1, const TVector3D& P2, const TVector3D& P3);
    static std::unique_ptr<TPLCurve> ByPointRotation(const TVector3D& startPoint, const TVector3D& Center,
                                                     const TVector3F& axe, double rot_angle);

    // The cast is not checked at run time. FGeometry must hold a TPG_ConicCurve and nothing else,
    // and the forwarders below dereference the result without a null test.
    TPG_ConicCurve* Conic() const { return static_cast<TPG_ConicCurve*>(FGeometry.get()); }
    bool OldArc() const { return FOldArc; }
    bool IsCircle() const { return Conic()->IsCircle(); }
    TVector3D Center() const { return Conic()->Center(); }
    void SetCenter(const TVector3D& v);
    TVector3F Normal() const { return Conic()->Normal(); }
    void SetNormal(const TVector3F& v) { Conic()->SetNormal(v); }
    TVector3F X_Axe() const { return Conic()->X_Axe(); }
    void SetX_Axe(const TVector3F& v) { Conic()->SetX_Axe(v); }
    TVector3F Y_Axe() const { return Conic()->Y_Axe(); }
    void SetY_Axe(const TVector3F& v) { Conic()->SetY_Axe(v); }
    // Degrees.
    double StartAngle() const;
    void SetStartAngle(double value);
    double EndAngle() const;
    void SetEndAngle(double value);
    double Radius1() const { return Conic()->Radius1(); }
    void SetRadius1(double value);
    double Radius2() const { return Conic()->Radius2(); }
    void SetRadius2(double value);
    double CurveLength() const { return ELength(); }
    // Angles in degrees.
    void SetParams(const TVector3D& c, const TVector3F& n, const TVector3F& x, double r1, double r2, double a1,
                   double a2, bool cl);
    TVector3F TangentAtParameter(double t) const { return Conic()->TangentAtParameter(t); }

    // The false asks for the full area instead of the lateral part only. The base method returns 0
    // without geometry; this one needs the conic to exist.
    double Area() const override { return Conic()->GetArea(false); }
    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    // FinishWrite compares this with the bytes really written, so a change to the layout in
    // WriteToStream needs the same change here, or a size error is reported.
    int GetSize(int version) const override;
    std::unique_ptr<TPLElement> CopyElement() const override;
    std::unique_ptr<TPLElement> CopyElement2() const override;
    void GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) override;
    void SetTransform(double ox, double oy, double oz, double ax, double ay, double az) override;
    void Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) override;
    // Goes together with VertexCount() returning 0: a loop over the vertices makes no call, while
    // a direct call throws EAbstractError whatever the index.
    TVector3D GetVertex(int /*index*/) const override { Abstract("GetVertex"); }
    int VertexCount() const override { return 0; }
    bool isClosed() const override { return Conic()->Closed(); }
    bool isPlanar(TVector3F& Normal, double& D) const override;
    bool AttachPattern(std::unique_ptr<TPG_HatchObject> pattern, bool inv_norm) override;
    // Used as the prefix of record and size messages, for example "Curve - size error!".
    const char* KindWord() const override { return "Curve"; }
    TVertexEditing VertexEditing() const override { return TVertexEditing::Arc; }
    // Hands out the element's own conic, not a copy. The element stays the owner, so the pointer
    // must not be deleted or kept beyond the element or its geometry.
    TPG_ConicCurve* ArcCurve() override { return Conic(); }
    void TakeArc(const TPG_ConicCurve& shape) override;
    void FillKindProperties(TKindProperties& p) const override;

private:
    // Ownership of the conic passes to the new element, and the caller's pointer is empty
    // afterwards.
    static std::unique_ptr<TPLCurve> Made(std::unique_ptr<TPG_ConicCurve> g);
    std::unique_ptr<TPLElement> Copy(bool rebuild, bool pattern) const;
    // Starts false and can be read from outside through OldArc(), with no public setter, so only
    // the class itself decides it.
    bool FOldArc = false;
};

}  // namespace cvp
