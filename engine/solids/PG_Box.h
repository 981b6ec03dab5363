// TPG_Box: the slab (rectangular box), the cube and the rectangular pyramid frustum whose
// top may be smaller or larger than its base and shifted sideways. The origin is a corner
// of the base; the base spans BaseLength along X and BaseWidth along Y = Z x X, the top
// lies Height along Z, centred over the base, shifted by DeltaX and DeltaY and spanning
// TopLength by TopWidth.
//
// Boundary: Edges = base polygon, top polygon, four lateral lines; Faces = bottom and top
// (solid only) and the four lateral faces along the base segments P0P1, P1P2, P2P3, P3P0.
// Render arrays hold the box in the unit cube; boxes of equal proportions share them.
#pragma once

#include <array>

#include "engine/solids/P_3DGeometry.h"

namespace cvp {

class TPG_Box : public TP_3DGeometry {
public:
    TPG_Box() = default;

    static std::unique_ptr<TPG_Box> Cube(const TVector3D& origin, const TVector3F& x_axe, const TVector3F& z_axe,
                                         double Size, bool Solid);
    static std::unique_ptr<TPG_Box> Slab(const TVector3D& origin, const TVector3F& x_axe, const TVector3F& z_axe,
                                         double X_Size, double Y_Size, double Z_Size, bool Solid);
    // IsPyramid even when top and base are equal. Note the axes: Z before X.
    static std::unique_ptr<TPG_Box> Pyramid(const TVector3D& Origin, const TVector3F& z_axe, const TVector3F& x_axe,
                                            double pyr_height, double base_length, double base_width, double top_length,
                                            double top_width, double dx, double dy, bool is_solid);

    // Stores everything as given; IsPyramid when top and base sizes differ by more than 1e-7.
    void SetData(const TVector3D& o, const TVector3F& z, const TVector3F& x, double l, double w, double tl, double tw,
                 double h, double dx, double dy, bool s, bool needRebuild);

    double BaseLength() const { return FLength; }
    double BaseWidth() const { return FWidth; }
    double TopLength() const { return FTopLength; }
    double TopWidth() const { return FTopWidth; }
    double DeltaX() const { return FDX; }
    double DeltaY() const { return FDY; }
    double Height() const { return FHeight; }
    bool IsPyramid() const { return FIsPyramid; }
    // Each ignores a change below 1e-7, else stores and rebuilds. BaseLength stores the
    // magnitude; the base setters carry the size to the top unless the box is a pyramid.
    void SetBaseLength(double v);
    void SetBaseWidth(double v);
    void SetHeight(double v) { SetField(FHeight, v); }
    void SetTopLength(double v) { SetField(FTopLength, v); }
    void SetTopWidth(double v) { SetField(FTopWidth, v); }
    void SetDeltaX(double v) { SetField(FDX, v); }
    void SetDeltaY(double v) { SetField(FDY, v); }

    // No shift and equal base and top: the cheaper forms of render and bounding data.
    bool IsPlain() const;
    // Base corners P0..P3 then top corners T0..T3, relative to the origin.
    std::array<TVector3D, 8> Corners() const;

    // Valid with both axes at least 1e-7 long; sizes are not checked.
    void Validate() override;
    std::unique_ptr<TP_Geometry> Clone() const override;
    std::unique_ptr<TP_Geometry> NewInstance() const override { return std::make_unique<TPG_Box>(); }
    void Rebuild() override;
    TVector3D GetCenter() const override;
    double GetArea(bool only_lateral) const override;
    // The frustum volume; with shell_thickness t the shell of thickness |t| outside (t > 0)
    // or inside (t < 0) the body, the caps kept in place with only_lateral.
    double CalcVolume(double shell_thickness, bool only_lateral) const override;
    // Inside every face plane (the caps only when solid) by more than 1e-4.
    bool IsPointInside(const TVector3D& p) override;
    // Non-uniform scaling leaves a box unchanged.
    void Scale(double, double, double, const TVector3D&) override {}
    void ScaleUniform(double value, const TVector3D& point) override;
    // Reflects the frame and moves the reference corner across the base, then rebuilds.
    void Mirror(const TVector3D& point, const TVector3D& direction) override;
    std::unique_ptr<TBoundingObject> GetBoundingObject() const override;
    std::unique_ptr<TBoundingMeshObject> GetBoundingMesh(int tlr_type, double tlr, bool bplanes_only) const override;
    TAcadMeshList CalcAcadMesh(bool pf_mode, double tlr, double min_da, double max_da) const override;
    void CalcVisibleEdges(const TVector3D& ViewDir, const TMatrix4x4D& ViewTM, double Tol) override;
    // Null, and no kept mesh, while invalid or when a frustum has a base side below 1e-7
    // (its proportions cannot be put into the unit cube; it draws from its boundary).
    std::shared_ptr<TP_RenderMesh> PrepareRenderMesh(TVOManager& rdm, int SLOD, double tlr, double min_da,
                                                     double max_da, bool external_store) override;
    void Draw(bool Wireframe, bool FillMode, bool Construction, double tlr, bool DynLOD) const override;

private:
    void SetField(double& f, double v);
    // The six planes of the faces, outward: -X side, +X side, -Y side, +Y side, base, top
    // (relative to the origin).
    void FacePlanes(std::array<TVector3D, 6>& N, std::array<double, 6>& d) const;

    double FLength = 0;
    double FWidth = 0;
    double FTopLength = 0;
    double FTopWidth = 0;
    double FDX = 0;
    double FDY = 0;
    double FHeight = 0;
    bool FIsPyramid = false;
};

}  // namespace cvp
