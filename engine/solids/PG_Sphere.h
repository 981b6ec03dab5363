// TPG_Sphere: the sphere family in one solid: sphere, spheroid (three semi-axes R1, R2, R3
// along X, Y = Z x X and Z), hemisphere and spherical band, the part of the ellipsoid
// between two latitudes, open or closed by flat caps (Solid). The origin is the centre.
//
// Boundary: Edges = lower circle, upper circle, meridian; Faces = lower cap, upper cap
// (solid bands short of a pole) and the spherical surface, always last. Render arrays hold
// the unit sphere; the radii live in the mesh matrix, so equal full spheres and
// hemispheres share their arrays at one level of detail.
#pragma once

#include "engine/solids/P_3DGeometry.h"

namespace cvp {

class TPT_SphericalSurface;

class TPG_Sphere : public TP_3DGeometry {
public:
    TPG_Sphere() = default;

    static std::unique_ptr<TPG_Sphere> Sphere(const TVector3D& origin, double Radius, bool solid);
    static std::unique_ptr<TPG_Sphere> Spheroid(const TVector3D& origin, const TVector3F& x_axe, const TVector3F& z_axe,
                                                double Radius1, double Radius2, double Radius3, bool solid);
    // Latitudes 0 and pi/2.
    static std::unique_ptr<TPG_Sphere> SemiSphere(const TVector3D& origin, const TVector3F& x_axe,
                                                  const TVector3F& z_axe, double Radius1, double Radius2,
                                                  double Radius3, bool solid);
    // Latitude1 the smaller of the angles, Latitude2 the larger.
    static std::unique_ptr<TPG_Sphere> SphereBand(const TVector3D& origin, const TVector3F& x_axe,
                                                  const TVector3F& z_axe, double Radius1, double Radius2,
                                                  double Radius3, double Angle1, double Angle2, bool solid);

    // Stores everything as passed; rebuilds only when needRebuild.
    void SetData(const TVector3D& o, const TVector3F& z, const TVector3F& x, double r1, double r2, double r3, double a1,
                 double a2, bool s, bool needRebuild);

    double Radius1() const { return FRadius1; }
    double Radius2() const { return FRadius2; }
    double Radius3() const { return FRadius3; }
    double Latitude1() const { return FLatitude1; }
    double Latitude2() const { return FLatitude2; }
    // Each ignores a change below 1e-7, else stores and rebuilds.
    void SetRadius1(double v) { SetField(FRadius1, v); }
    void SetRadius2(double v) { SetField(FRadius2, v); }
    void SetRadius3(double v) { SetField(FRadius3, v); }
    void SetLatitude1(double v) { SetField(FLatitude1, v); }
    void SetLatitude2(double v) { SetField(FLatitude2, v); }

    // The spherical surface (the last face), or null while invalid.
    TPT_SphericalSurface* Surface() const;

    // Valid with every radius and the latitude span at least 1e-7, -pi/2 <= Latitude1 and
    // Latitude2 <= pi/2, finite values and axes of at least 1e-7.
    void Validate() override;
    std::unique_ptr<TP_Geometry> Clone() const override;
    std::unique_ptr<TP_Geometry> NewInstance() const override { return std::make_unique<TPG_Sphere>(); }
    void Rebuild() override;
    // The volume of the ellipsoid zone; with shell_thickness t the shell of thickness |t|
    // outside (t > 0) or inside (t < 0), the cap planes moved by t.
    double CalcVolume(double shell_thickness, bool only_lateral) const override;
    // Inside the ellipsoid (in the solid's frame) and between the planes of the latitude
    // circles, by more than 1e-7 in the normalised form.
    bool IsPointInside(const TVector3D& p) override;
    // Only the origin is scaled; radii and boundary stay.
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) override;
    void ScaleUniform(double value, const TVector3D& point) override;
    std::unique_ptr<TBoundingObject> GetBoundingObject() const override;
    std::unique_ptr<TBoundingMeshObject> GetBoundingMesh(int tlr_type, double tlr, bool bplanes_only) const override;
    TAcadMeshList CalcAcadMesh(bool pf_mode, double tlr, double min_da, double max_da) const override;
    void CalcVisibleEdges(const TVector3D& ViewDir, const TMatrix4x4D& ViewTM, double Tol) override;
    // SLOD points per latitude circle (at least 3); null, and no kept mesh, while invalid.
    std::shared_ptr<TP_RenderMesh> PrepareRenderMesh(TVOManager& rdm, int SLOD, double tlr, double min_da,
                                                     double max_da, bool external_store) override;
    // A single point when the solid is hardly larger than tlr (and not for picking).
    void Draw(bool Wireframe, bool FillMode, bool Construction, double tlr, bool DynLOD) const override;

    bool AtLowerPole() const;
    bool AtUpperPole() const;

private:
    void SetField(double& f, double v);
    // The extents of the bounding box in the frame: half sizes a, b and the heights.
    void BoxExtents(double& a, double& b, double& bottom, double& top) const;

    double FRadius1 = 0;
    double FRadius2 = 0;
    double FRadius3 = 0;
    double FLatitude1 = 0;
    double FLatitude2 = 0;
};

}  // namespace cvp
