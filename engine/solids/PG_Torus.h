// TPG_Torus: the torus and pipe elbow: a circular tube of radius Radius2 whose centre line
// is an arc of radius Radius1 about Z, swept from X towards Y = Z x X through Angle. A
// sweep of 2 pi is a full ring; a smaller one an elbow with two circular end faces. The
// fitting constructors put an elbow into the corner between two straight runs so that it
// starts and ends tangent to them. The origin is the centre of the arc.
//
// Boundary: Edges = start section, end section (elbows), rail; Faces = start cap, end cap
// (solid elbows) and the tube, always last. Render arrays hold the tube for a main radius
// of 1; tori of equal sweep, tube ratio and level of detail share them.
#pragma once

#include "engine/solids/P_3DGeometry.h"

namespace cvp {

class TPG_Torus : public TP_3DGeometry {
public:
    TPG_Torus() = default;

    static std::unique_ptr<TPG_Torus> Torus(const TVector3D& Center, const TVector3F& z_axe, const TVector3F& x_axe,
                                            double radius1, double radius2, double angle, bool Solid);
    // The elbow in the corner between the runs along axe1 and axe2 (both pointing away from
    // the corner).
    static std::unique_ptr<TPG_Torus> FitToCorner1(const TVector3D& Corner, const TVector3D& axe1,
                                                   const TVector3D& axe2, double radius1, double radius2, bool Solid);
    // The same with the runs given by their far points.
    static std::unique_ptr<TPG_Torus> FitToCorner2(const TVector3D& Corner, const TVector3D& End1,
                                                   const TVector3D& End2, double radius1, double radius2, bool Solid);
    void SetData(const TVector3D& o, const TVector3F& z, const TVector3F& x, double r1, double r2, double a, bool s,
                 bool needRebuild);

    double Radius1() const { return FRadius1; }
    double Radius2() const { return FRadius2; }
    double Angle() const { return FAngle; }
    void SetRadius1(double v);
    void SetRadius2(double v);
    // The magnitude, at most 2 pi.
    void SetAngle(double v);
    // The centres of the start and end sections.
    TVector3D StartPoint() const;
    TVector3D EndPoint() const;
    // The sweep stops short of a full turn.
    bool IsOpen() const;

    // Valid with both radii and the sweep at least 1e-7, the sweep at most 2 pi, finite
    // values and axes of at least 1e-7.
    void Validate() override;
    std::unique_ptr<TP_Geometry> Clone() const override;
    std::unique_ptr<TP_Geometry> NewInstance() const override { return std::make_unique<TPG_Torus>(); }
    void Rebuild() override;
    double GetArea(bool only_lateral) const override;
    double CalcVolume(double shell_thickness, bool only_lateral) const override;
    // Inside the tube (in the solid's frame) and within the sweep, by more than 1e-7.
    bool IsPointInside(const TVector3D& p) override;
    std::unique_ptr<TBoundingObject> GetBoundingObject() const override;
    void ScaleUniform(double value, const TVector3D& point) override;
    // Reflects origin and axes so that the sweep from X towards Y covers the mirrored arc.
    void Mirror(const TVector3D& point, const TVector3D& direction) override;
    std::unique_ptr<TBoundingMeshObject> GetBoundingMesh(int tlr_type, double tlr, bool bplanes_only) const override;
    TAcadMeshList CalcAcadMesh(bool pf_mode, double tlr, double min_da, double max_da) const override;
    void CalcVisibleEdges(const TVector3D& ViewDir, const TMatrix4x4D& ViewTM, double Tol) override;
    // SLOD points per section (at least 4); null, and no kept mesh, while invalid. Indices are
    // 32-bit where the tube has more than 65 536 vertices (a full ring at 256).
    std::shared_ptr<TP_RenderMesh> PrepareRenderMesh(TVOManager& rdm, int SLOD, double tlr, double min_da,
                                                     double max_da, bool external_store) override;
    // The rail alone when the tube is hardly thicker than tlr.
    void Draw(bool Wireframe, bool FillMode, bool Construction, double tlr, bool DynLOD) const override;

private:
    void SetField(double& f, double v);

    double FRadius1 = 0;
    double FRadius2 = 0;
    double FAngle = 0;
};

}  // namespace cvp
