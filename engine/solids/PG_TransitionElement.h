// TPG_TransitionElement: a transition piece from a rectangular base (BaseLength along X,
// BaseWidth along Y, one corner at the origin) to an elliptical top (Diameter1 along X,
// Diameter2 along Y) at Height along Z, its centre shifted by DeltaX, DeltaY from the point
// above the base centre. The lateral surface runs flat from each base edge to the nearest
// point of the top and fans from each base corner over a quarter of the top. With the
// solid flag base and top are closed.
//
// Boundary (relative to the origin): Edges = base region, top region (four arcs and four
// straight pieces each), the eight ruling lines; Faces = base, top (solids), then eight
// lateral faces (corner patches at even positions, flat patches at odd ones). Render arrays
// are shared between pieces of equal proportions under keyed names.
#pragma once

#include "engine/solids/P_3DGeometry.h"

namespace cvp {

class TPG_TransitionElement : public TP_3DGeometry {
public:
    TPG_TransitionElement() = default;
    ~TPG_TransitionElement() override;
    // Note the order: the X axis before the Z axis, the height after the diameters.
    static std::unique_ptr<TPG_TransitionElement> Create1(const TVector3D& orgn, const TVector3F& Xaxe,
                                                          const TVector3F& Zaxe, double base_length, double base_width,
                                                          double diam1, double diam2, double h, double dx, double dy,
                                                          bool is_solid);
    void SetData(const TVector3D& o, const TVector3F& z, const TVector3F& x, double l, double w, double d1, double d2,
                 double h, double dx, double dy, bool s, bool needRebuild);

    double BaseLength() const { return FLength; }
    double BaseWidth() const { return FWidth; }
    double Diameter1() const { return FD1; }
    double Diameter2() const { return FD2; }
    double DeltaX() const { return FDX; }
    double DeltaY() const { return FDY; }
    double Height() const { return FHeight; }
    void SetBaseLength(double v) { SetField(FLength, v); }
    void SetBaseWidth(double v) { SetField(FWidth, v); }
    void SetDiameter1(double v) { SetField(FD1, v); }
    void SetDiameter2(double v) { SetField(FD2, v); }
    void SetDeltaX(double v) { SetField(FDX, v); }
    void SetDeltaY(double v) { SetField(FDY, v); }
    void SetHeight(double v) { SetField(FHeight, v); }

    void Validate() override;
    std::unique_ptr<TP_Geometry> Clone() const override;
    std::unique_ptr<TP_Geometry> NewInstance() const override { return std::make_unique<TPG_TransitionElement>(); }
    void Rebuild() override;
    // The convex hull of base and top: H/3 (L W + (L D2 + W D1)/2 + pi D1 D2/4); with a shell
    // thickness the volume between the body and its bounding hexahedron moved by it.
    double CalcVolume(double shell_thickness, bool only_lateral) const override;
    void ScaleUniform(double value, const TVector3D& point) override;
    // Mirrors the frame and moves the origin to the new base corner; rebuilds.
    void Mirror(const TVector3D& point, const TVector3D& direction) override;

    std::shared_ptr<TP_RenderMesh> PrepareRenderMesh(TVOManager& rdm, int SLOD, double tlr, double min_da,
                                                     double max_da, bool external_store) override;
    TAcadMeshList CalcAcadMesh(bool pf_mode, double tlr, double min_da, double max_da) const override;
    void CalcVisibleEdges(const TVector3D& ViewDir, const TMatrix4x4D& ViewTM, double Tol) override;
    std::unique_ptr<TBoundingObject> GetBoundingObject() const override;
    std::unique_ptr<TBoundingMeshObject> GetBoundingMesh(int tlr_type, double tlr, bool bplanes_only) const override;

    // The top centre relative to the origin.
    TVector3D TopCenter() const;

private:
    void SetField(double& f, double v);
    // The bounding hexahedron (relative to the origin) and its six outward planes through
    // the zero point (left, front, bottom) or P2 / P4 (right, back, top).
    void Hexahedron(TVector3DArray& P, TVector3DArray& N, TDoubleArray& D) const;

    double FLength = 0;
    double FWidth = 0;
    double FD1 = 0;
    double FD2 = 0;
    double FDX = 0;
    double FDY = 0;
    double FHeight = 0;
};

// The volume of the convex hull of an L x W rectangle and a D1 x D2 ellipse in a parallel
// plane at distance H (the top's shift does not change it).
double TransitionVolume(double L, double W, double D1, double D2, double H);

}  // namespace cvp
