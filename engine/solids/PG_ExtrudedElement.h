// TPG_ExtrudedElement: the body a planar profile curve sweeps along a straight vector
// T = X*DeltaX + Y*DeltaY + Z*Distance from the start point (the origin). A closed profile
// with the solid flag gives a solid with two flat caps; otherwise the side walls only.
// The profile belongs to the caller (the element's profile sub-element or the prism) and
// is never freed; the solid works on copies of it.
//
// Boundary (relative to the origin): Edges = profile copy at the start, copy at the end,
// then the side lines; Faces = start cap, end cap (solids only), then one extruded side
// surface per profile edge, loop by loop (a closed loop from its last edge to its first).
// Render arrays are the solid's own (never shared between extrusions).
#pragma once

#include "engine/solids/P_SweptGeometry.h"

namespace cvp {

class TPG_ExtrudedElement : public TP_SweptGeometry {
public:
    TPG_ExtrudedElement() = default;
    ~TPG_ExtrudedElement() override;
    // From startPoint to endPoint; a profile may be null (the solid is then invalid).
    static std::unique_ptr<TPG_ExtrudedElement> Create1(TP_LinearGeometry* profile, const TVector3D& startPoint,
                                                        const TVector3D& endPoint, bool is_solid);
    // Along unit direction by dist, the end offset by dx along x_axe and dy along Z x X.
    static std::unique_ptr<TPG_ExtrudedElement> Create2(TP_LinearGeometry* profile, const TVector3D& origin,
                                                        const TVector3F& direction, const TVector3F& x_axe, double dist,
                                                        double dx, double dy, bool is_solid);

    TP_LinearGeometry* Profile2() const { return FProfile2; }
    const TVector3D& StartPoint() const { return FOrigin; }
    const TVector3D& EndPoint() const { return FEndPoint; }
    double Distance() const { return FDistance; }
    double DeltaX() const { return FDX; }
    double DeltaY() const { return FDY; }
    // The extrusion vector T.
    TVector3D Extrusion() const;

    // Ignored while a profile is set (ClearProfile first).
    void SetProfile(TP_LinearGeometry* Value);
    void ClearProfile();
    // Keeps the end point; turns the axis towards it. Onto the end point: the origin moves
    // there and the offsets are cleared.
    void SetStartPoint(const TVector3D& Value);
    void SetEndPoint(const TVector3D& Value);
    void SetDistance(double a);
    void SetDeltaX(double a);
    void SetDeltaY(double a);
    void SetData(const TVector3D& o, const TVector3F& z, const TVector3F& x, double dist, double dx, double dy, bool s,
                 bool needRebuild);

    void Validate() override;
    std::unique_ptr<TP_Geometry> Clone() const override;
    std::unique_ptr<TP_Geometry> NewInstance() const override { return std::make_unique<TPG_ExtrudedElement>(); }
    void Rebuild() override;
    // The side walls (section perimeter across T times |T|), plus both caps for a solid.
    double GetArea(bool only_lateral) const override;
    // Profile area times the height of T over the profile plane.
    double CalcVolume(double shell_thickness, bool only_lateral) const override;
    void SetOrigin(const TVector3D& Value) override;
    void Translate(const TVector3D& value, bool Unconditional) override;
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) override;
    void ScaleUniform(double value, const TVector3D& point) override;
    void Transform(const TMatrix4x4D& mat) override;
    void SetTransformation(const TVector3D& orgn, const TVector3F& z, const TVector3F& x) override;
    void OrientZAxe(const TVector3F& axe) override;
    void Mirror(const TVector3D& point, const TVector3D& direction) override;

    std::shared_ptr<TP_RenderMesh> PrepareRenderMesh(TVOManager& rdm, int SLOD, double tlr, double min_da,
                                                     double max_da, bool external_store) override;
    TAcadMeshList CalcAcadMesh(bool pf_mode, double tlr, double min_da, double max_da) const override;
    void CalcVisibleEdges(const TVector3D& ViewDir, const TMatrix4x4D& ViewTM, double Tol) override;
    std::unique_ptr<TBoundingObject> GetBoundingObject() const override;
    std::unique_ptr<TBoundingMeshObject> GetBoundingMesh(int tlr_type, double tlr, bool bplanes_only) const override;

private:
    void SetField(double& f, double v);
    // The profile's solid flag and the fill of the profile and its copies.
    // The profile's curves in contour order with the last-of-contour flag.
    template <class F>
    void ForEachCurve(const TP_LinearGeometry* profile, F f) const;
    // Sample points of the profile copy, one list per contour.
    TVector3DArray2 CapContours(double tlr, double min_da, double max_da, int sc) const;
    // The frame of the bounding forms: D, the plane normal N5 and the in-plane axes A, B,
    // with the point extents along them.
    void BoundingFrame(TVector3D& D, TVector3D& N5, TVector3D& A, TVector3D& B) const;

    TVector3D FEndPoint;
    double FDistance = 0;
    double FDX = 0;
    double FDY = 0;
};

}  // namespace cvp
