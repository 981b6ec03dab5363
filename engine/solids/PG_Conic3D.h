// TPG_Conic3D: the cone and cylinder solid: a body between a base circle (radius R1, at
// the origin, across Z) and a top circle (radius R2, Height along Z, shifted by DeltaX
// along X and DeltaY along Y = Z x X), each end optionally cut by a plane turned about Y
// (normal cos(a) Z - sin(a) X). One class covers cylinders, cones, truncated and pointed
// cones, the oblique and the cut forms.
//
// Boundary: Edges = base curve, top curve, seam; Faces = base cap, top cap (solid only) and
// the side, an extruded surface for equal radii without cuts, a lofted one otherwise.
// The silhouettes for a view are the side's silhouette edges, made by the visible-edge
// pass from the view direction it is given. Cylinders share their render arrays per
// level of detail, right cones per proportion; oblique and cut bodies have their own.
#pragma once

#include "engine/solids/P_3DGeometry.h"

namespace cvp {

class TPG_Conic3D : public TP_3DGeometry {
public:
    TPG_Conic3D() = default;

    static std::unique_ptr<TPG_Conic3D> Cone(const TVector3D& startPoint, const TVector3D& endPoint, double radius1,
                                             double radius2, bool Solid);
    static std::unique_ptr<TPG_Conic3D> ExcentricCone(const TVector3D& origin, const TVector3F& direction,
                                                      double radius1, double radius2, double height, double dx,
                                                      double dy, bool Solid);
    void SetData(const TVector3D& o, const TVector3F& z, const TVector3F& x, double r1, double r2, double h, double dx,
                 double dy, double bca, double tca, bool s, bool needRebuild);

    double BaseRadius() const { return FR1; }
    double TopRadius() const { return FR2; }
    double Height() const { return FHeight; }
    double DeltaX() const { return FDX; }
    double DeltaY() const { return FDY; }
    double BaseCutAngle() const { return FBaseCutAngle; }
    double TopCutAngle() const { return FTopCutAngle; }
    const TVector3D& StartPoint() const { return FOrigin; }
    const TVector3D& EndPoint() const { return FEndPoint; }
    // Each stores the magnitude; a change below 1e-7 is ignored, otherwise rebuilds.
    void SetBaseRadius(double v) { SetField(FR1, v); }
    void SetTopRadius(double v) { SetField(FR2, v); }
    void SetHeight(double v) { SetField(FHeight, v); }
    void SetDeltaX(double v) { SetField(FDX, v); }
    void SetDeltaY(double v) { SetField(FDY, v); }
    void SetBaseCutAngle(double v) { SetField(FBaseCutAngle, v); }
    void SetTopCutAngle(double v) { SetField(FTopCutAngle, v); }
    // Moves one end and keeps the other: the shifts and the height follow, and the frame
    // turns when the moved end passes behind the base.
    void SetStartPoint(const TVector3D& value);
    void SetEndPoint(const TVector3D& value);

    // No shift and no cut.
    bool IsRight() const;
    bool HasCut() const;

    void Validate() override;
    std::unique_ptr<TP_Geometry> Clone() const override;
    std::unique_ptr<TP_Geometry> NewInstance() const override { return std::make_unique<TPG_Conic3D>(); }
    void Rebuild() override;
    double GetArea(bool only_lateral) const override;
    // The volume; with shell_thickness t the shell of thickness |t| outside (t > 0) or
    // inside (t < 0), the ends kept in place with only_lateral.
    double CalcVolume(double shell_thickness, bool only_lateral) const override;
    // Inside the lateral surface (whose sections parallel to the base are circles) and
    // between the end planes, by more than 1e-7.
    bool IsPointInside(const TVector3D& p) override;
    std::unique_ptr<TBoundingObject> GetBoundingObject() const override;
    void Translate(const TVector3D& value, bool Unconditional) override;
    // The origin and the top centre scaled per axis; height and shifts follow (signed).
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) override;
    void ScaleUniform(double value, const TVector3D& point) override;
    void Transform(const TMatrix4x4D& mat) override;
    void Mirror(const TVector3D& point, const TVector3D& direction) override;
    std::unique_ptr<TBoundingMeshObject> GetBoundingMesh(int tlr_type, double tlr, bool bplanes_only) const override;
    TAcadMeshList CalcAcadMesh(bool pf_mode, double tlr, double min_da, double max_da) const override;
    void CalcVisibleEdges(const TVector3D& ViewDir, const TMatrix4x4D& ViewTM, double Tol) override;
    // SLOD segments around the axis (at least 3); null, and no kept mesh, while invalid or
    // lower than 1e-4.
    std::shared_ptr<TP_RenderMesh> PrepareRenderMesh(TVOManager& rdm, int SLOD, double tlr, double min_da,
                                                     double max_da, bool external_store) override;
    // One line from base to top when the body is hardly thicker than tlr.
    void Draw(bool Wireframe, bool FillMode, bool Construction, double tlr, bool DynLOD) const override;

private:
    void SetField(double& f, double v);
    // The top centre relative to the origin.
    TVector3D TopOffset() const;
    // The shifts and height of the top centre at offset p in the current frame.
    void TakeTop(const TVector3D& p);
    // The volume of the ruled body between the planes (pb, nb) and (pt, nt) whose generators
    // run from (r1 cos, r1 sin, 0) to (dx + r2 cos, dy + r2 sin, h), each moved out by
    // offset along its normal, in local coordinates; a fine polyhedron of it.
    static double RuledVolume(double r1, double r2, double dx, double dy, double h, double offset, const TVector3D& pb,
                              const TVector3D& nb, const TVector3D& pt, const TVector3D& nt);

    TVector3D FEndPoint;
    double FR1 = 0;
    double FR2 = 0;
    double FHeight = 0;
    double FDX = 0;
    double FDY = 0;
    double FBaseCutAngle = 0;
    double FTopCutAngle = 0;
};

}  // namespace cvp
