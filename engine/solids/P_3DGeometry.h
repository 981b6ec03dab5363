// TP_3DGeometry: the base of every solid and surface geometry. It keeps the placement
// frame (origin and three axes), the Solid flag and the boundary that each kind builds in
// Rebuild: the boundary curves (Edges) and the faces on winged edges of those curves
// (Faces), all relative to the origin, so that moving a solid changes only its origin.
// On top of that it moves, turns, scales and mirrors the frame and the boundary, answers
// ranges, area and the point-inside test, draws the cached render mesh or the boundary,
// and snaps a view direction to its axes for the per-view visible-edge passes.
//
// Solids are heap objects with stable addresses (faces read the frame through pointers to
// it); they are not copyable, Clone makes an independent copy of every field. The render
// arrays of all kinds come from the shared pool (TVOManager) under keys that name the
// normalised shape; RenderKeyNumber writes the numbers of such keys.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/brep/BoundingMesh.h"
#include "engine/brep/PG_AcadMesh.h"
#include "engine/brep/PT_Face.h"
#include "engine/geometry/P_Geometry.h"
#include "engine/geometry/P_LinearGeometry.h"

namespace cvp {

using TEdgeCurveList = std::vector<std::unique_ptr<TP_LinearGeometry>>;
using TFaceList = std::vector<std::unique_ptr<TPT_Face>>;

// The largest level of detail and the default one of the grids.
inline constexpr int MaxLevelOfDetail = 256;
inline constexpr int DefaultLevelOfDetail = 32;

// x rounded to decimals places in the shortest general decimal form with a point,
// whatever the locale ("0.5", "3", "-0.125"); -0 is written as "0".
std::string RenderKeyNumber(double x, int decimals);

class GLApi;

// The state a render mesh is drawn under. A mirroring placement (the current matrix times the
// mesh's own) turns the winding seen on screen, so the front face is turned with it; else a
// mirrored solid would be lit as its back side. A closed mesh whose outside alone can be seen
// is drawn with back faces culled and one-sided light (half the vertex lighting): not while a
// clip plane may open the body, not inside a pass that culls already (transparency), and not
// when the handedness of the placement is unknown. The destructor restores what it changed.
class TMeshDrawState {
public:
    TMeshDrawState(GLApi& gl, const TMatrix4x4D& tm, bool closed);
    ~TMeshDrawState();
    TMeshDrawState(const TMeshDrawState&) = delete;
    TMeshDrawState& operator=(const TMeshDrawState&) = delete;

private:
    GLApi& FGL;
    bool FTurned = false, FCulled = false;
    std::int32_t FTwoSide = 0, FFront = 0;
};

class TP_3DGeometry : public TP_Geometry {
public:
    TP_3DGeometry();
    ~TP_3DGeometry() override;

    const TVector3D& Origin() const { return FOrigin; }
    const TVector3F& X_Axe() const { return FX_Axe; }
    const TVector3F& Y_Axe() const { return FY_Axe; }
    const TVector3F& Z_Axe() const { return FZ_Axe; }
    bool Solid() const { return FSolid; }
    int ULOD() const { return FLOD_U; }
    int VLOD() const { return FLOD_V; }
    const TEdgeCurveList& GEdges() const { return Edges; }
    const TFaceList& GFaces() const { return Topo.Faces; }
    const TPT_EdgeList& WEdges() const { return Topo.WEdges; }
    // The range of the faces relative to the origin, as GetRange last found it.
    const TRange3D& FaceRange() const { return rng; }
    TVector3D Center() const { return GetCenter(); }

    virtual TVector3D GetCenter() const { return FOrigin; }
    // Stores the origin (a move below 1e-7 is ignored); no rebuild.
    virtual void SetOrigin(const TVector3D& Value);
    // Stores the flag and rebuilds when it changes.
    virtual void SetSolid(bool Value);
    // Frees the faces, their winged edges and the curves, in that order.
    virtual void ClearTopology();
    // Edge visibility for one view: ViewDir from the viewer into the scene, ViewTM the
    // view matrix the edges are projected with, Tol the snapping tolerance.
    virtual void CalcVisibleEdges(const TVector3D& ViewDir, const TMatrix4x4D& ViewTM, double Tol) = 0;
    virtual TVector3DArray2 GetVertices() const { return {}; }
    // The polyface or grid mesh form in model coordinates (a new list for the caller).
    virtual TAcadMeshList CalcAcadMesh(bool pf_mode, double tlr, double min_da, double max_da) const = 0;
    // The bounding box, the parameters of the exact shape and a polygon mesh of the body,
    // in model coordinates (a new object for the caller). tlr_type 1: tlr relative to the
    // size, 2: tlr an angle, otherwise a length. Empty for kinds without one.
    virtual std::unique_ptr<TBoundingMeshObject> GetBoundingMesh(int /*tlr_type*/, double /*tlr*/,
                                                                 bool /*bplanes_only*/) const {
        return std::make_unique<TBoundingMeshObject>();
    }
    // Stores the axes as given and rebuilds.
    virtual void SetAxes(const TVector3F& x, const TVector3F& y, const TVector3F& z);

    // The view direction made exact when it nearly lies along one of the axes (Z, Y, X
    // in that order, |Dir x axis| < Tol) or across one of them (|Dir . axis| - Tol < 1e-7):
    // the projection on that axis or into its plane, unit. Otherwise Dir unchanged.
    TVector3D SnapToAxes(const TVector3D& Dir, double Tol) const;

    // Moves edges and faces by -origin (Back) or +origin.
    void ShiftTopology(bool Back) override;
    TRange3D GetRange() const override;
    TRange3D CalcRealRange(const TMatrix4x4D& tm) const override;
    // The sum of the face areas; planar faces skipped with only_lateral.
    double GetArea(bool only_lateral) const override;
    // Ray parity of the point against the faces. With OnGetModelTM the point is carried
    // back by the inverse model matrix; the solid itself is never moved.
    bool IsPointInside(const TVector3D& p) override;
    // The owner (when none is set yet) and the origin callback for every edge and rule.
    void SetOwner(TGeometryOwner* owner) override;
    void Translate(const TVector3D& value, bool Unconditional) override;
    void Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool Unconditional) override;
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) override;
    void ScaleUniform(double value, const TVector3D& point) override;
    void Transform(const TMatrix4x4D& mat) override;
    void SetTransformation(const TVector3D& orgn, const TVector3F& z, const TVector3F& x) override;
    void OrientZAxe(const TVector3F& axe) override;
    // Reflects origin and axes (MirrorFrame), then the edges and faces as they are; a kind
    // whose faces work out their normals from the frame rebuilds instead.
    void Mirror(const TVector3D& point, const TVector3D& direction) override;
    // The cached render mesh when there is one, else the edges (wireframe) or the faces.
    void Draw(bool Wireframe, bool FillMode, bool Construction, double tlr, bool DynLOD) const override;

protected:
    // Reflects the origin and the X and Z axes; Y := Z x X keeps the frame right-handed.
    void MirrorFrame(const TVector3D& point, const TVector3D& direction);
    // Every field of the base into a solid of a derived kind (used by Clone).
    void CopyBaseTo(TP_3DGeometry& other) const;
    // The frame matrix (X, Z x X, Z, origin) with its axes scaled by sx, sy, sz.
    TMatrix4x4D ScaledFrame(double sx, double sy, double sz) const;
    // The point p (model coordinates) in the coordinates the solid is stored in: p
    // itself, or p carried back by the inverse model matrix when OnGetModelTM is set.
    TVector3D ToSolidPoint(const TVector3D& p) const;
    // Drops the cached mesh (a solid that makes none must not keep drawing an old one).
    void DropRenderMesh() { rm.reset(); }
    // Index data with 16-bit entries while every value fits, 32-bit otherwise.
    static void SetIndexData(TSimpleArray& a, const std::vector<std::uint32_t>& idx);
    TP_LinearGeometry* AddEdge(std::unique_ptr<TP_LinearGeometry> e);
    TPT_Face* AddFace(std::unique_ptr<TPT_Face> f);

    TVector3D FOrigin;
    TVector3F FX_Axe = XAxis3F;
    TVector3F FY_Axe = YAxis3F;
    TVector3F FZ_Axe = ZAxis3F;
    int FCount_U = 0;
    int FCount_V = 0;
    int FLOD_U = DefaultLevelOfDetail;
    int FLOD_V = DefaultLevelOfDetail;
    int FStep_U = 0;
    int FStep_V = 0;
    bool FSolid = false;
    TEdgeCurveList Edges;
    TBoundary Topo;
    mutable TRange3D rng;
};

}  // namespace cvp
