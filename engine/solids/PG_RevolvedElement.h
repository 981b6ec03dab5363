// TPG_RevolvedElement: the body a planar profile curve sweeps turning about an axis
// through the origin with direction Z, from the X axis towards Y = Z x X by Angle (up to
// one full turn). A closed profile with the solid flag gives a solid, with two flat end
// caps while the sweep is partial; otherwise an open surface. The profile belongs to the
// caller (the element's profile sub-element, the ring element) and is never freed.
//
// Boundary (relative to the origin): Edges = the profile copy, its turned copy (partial
// sweeps), then the arcs the profile's vertices trace; Faces = start cap, end cap (partial
// solids), then one revolved surface per profile edge, loop by loop (a closed loop from
// its last edge to its first). Render arrays are the solid's own (never shared).
#pragma once

#include "engine/solids/P_SweptGeometry.h"

namespace cvp {

class TPG_RevolvedElement : public TP_SweptGeometry {
public:
    TPG_RevolvedElement() = default;
    ~TPG_RevolvedElement() override;
    // The axis from startPoint to endPoint; the X axis aims at the profile's centroid.
    static std::unique_ptr<TPG_RevolvedElement> Create1(TP_LinearGeometry* profile, const TVector3D& startPoint,
                                                        const TVector3D& endPoint, double angle, bool is_solid);
    static std::unique_ptr<TPG_RevolvedElement> Create2(TP_LinearGeometry* profile, const TVector3D& Point,
                                                        const TVector3F& axe, double angle, bool is_solid);

    const TVector3F& Axe() const { return FZ_Axe; }
    double Angle() const { return FAngle; }
    // The sweep stops short of a full turn (by more than 1e-7).
    bool IsPartial() const { return TwoPi - FAngle > ParameterTolerance; }

    // Ignored while a profile is set (ClearProfile first).
    void SetProfile(TP_LinearGeometry* Value);
    void ClearProfile();
    // A new axis direction; X becomes unit(Z x (0, 0, 1)), or (1, 0, 0) along world Z.
    void SetAxe(const TVector3F& Value);
    // The magnitude, at most 2 pi.
    void SetAngle(double val);
    void SetData(const TVector3D& o, const TVector3F& z, const TVector3F& x, double a, bool s, bool needRebuild);

    void Validate() override;
    std::unique_ptr<TP_Geometry> Clone() const override;
    std::unique_ptr<TP_Geometry> NewInstance() const override { return std::make_unique<TPG_RevolvedElement>(); }
    void Rebuild() override;
    // Pappus: the sweep times the profile length times the distance of its length
    // centroid from the axis, plus both caps of a partial solid.
    double GetArea(bool only_lateral) const override;
    // Pappus: the sweep times the profile area times the distance of its area centroid.
    double CalcVolume(double shell_thickness, bool only_lateral) const override;
    void SetOrigin(const TVector3D& Value) override;
    void Translate(const TVector3D& value, bool Unconditional) override;
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) override;
    void ScaleUniform(double value, const TVector3D& point) override;
    void Transform(const TMatrix4x4D& mat) override;
    void SetTransformation(const TVector3D& orgn, const TVector3F& z, const TVector3F& x) override;
    void Mirror(const TVector3D& point, const TVector3D& direction) override;

    std::shared_ptr<TP_RenderMesh> PrepareRenderMesh(TVOManager& rdm, int SLOD, double tlr, double min_da,
                                                     double max_da, bool external_store) override;
    TAcadMeshList CalcAcadMesh(bool pf_mode, double tlr, double min_da, double max_da) const override;
    void CalcVisibleEdges(const TVector3D& ViewDir, const TMatrix4x4D& ViewTM, double Tol) override;
    std::unique_ptr<TBoundingObject> GetBoundingObject() const override;
    std::unique_ptr<TBoundingMeshObject> GetBoundingMesh(int tlr_type, double tlr, bool bplanes_only) const override;

private:
    // X aimed at the centroid C (projected into the plane across the axis), else the default.
    void AimXAxis(const TVector3D& C);
    template <class F>
    void ForEachCurve(F f) const;
    TVector3DArray2 ProfileContours(double tlr, double min_da, double max_da, int sc) const;
    // p turned about the axis through the zero point by a.
    TVector3D Turn(const TVector3D& p, double a) const;
    TVector3F TurnV(const TVector3F& v, double a) const;
    // The box of the bounding forms: extents of the profile along X and Z, corners.
    void Extents(double tlr, double& Xmin, double& Xmax, double& Zmin, double& Zmax, TVector3DArray2* contours) const;

    double FAngle = 0;
};

}  // namespace cvp
