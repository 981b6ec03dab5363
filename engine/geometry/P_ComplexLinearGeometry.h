// TP_ComplexLinearGeometry: curves made of other curves. A chain is open (normally one
// contour); a region is closed and planar, its first contour the outer boundary and every
// further contour a hole (reversed on adding). A contour is a list of curves that run end
// to end. The contours refer to their curves (as a rule the geometries of sub-elements);
// the geometry owns only the curves handed to it with Adopt (its clones' curves, say).
// A region may be filled: one triangulation of all contours by the shared tessellator
// (odd winding), referring to the curves' vertices by address.
#pragma once

#include <memory>
#include <vector>

#include "engine/geometry/P_LinearGeometry.h"

namespace cvp {

using TContour = std::vector<TP_LinearGeometry*>;  // not owning

class TP_ComplexLinearGeometry : public TP_LinearGeometry {
public:
    TP_ComplexLinearGeometry();
    ~TP_ComplexLinearGeometry() override;
    static std::unique_ptr<TP_ComplexLinearGeometry> Chain();
    static std::unique_ptr<TP_ComplexLinearGeometry> Region();

    const std::vector<TContour>& Contours() const { return FContours; }
    // Checks the contour (joints within 1e-4 when CheckElems, one plane, the region's plane)
    // and takes it; a contour after the first is reversed. False changes nothing.
    bool AddContour(TContour contour, bool CheckElems);
    // Appends to the last contour without checks.
    void AddGeometry(TP_LinearGeometry* element);
    // Appends a contour without checks.
    void AppendContour(TContour contour);
    // Chains only: appends when the curve starts within 0.01 of the chain's end.
    bool AddElement(TP_LinearGeometry* element);
    // The geometry owns curve from now on; answers it for adding.
    TP_LinearGeometry* Adopt(std::unique_ptr<TP_LinearGeometry> curve);
    // Appends a contour of curves the geometry takes over, without checks.
    void AppendOwnedContour(std::vector<std::unique_ptr<TP_LinearGeometry>> curves);
    // Empties the contours (frees no curve); plane, flags and fill stay.
    void Clear();
    void SetData(const TVector3F& normal, double dist, bool cl, bool fill, bool needRebuild);
    void SetNormal(const TVector3F& value) { FNormal = value; }
    double Distance() const { return FDistance; }
    // The curve before (previous) or after elem in its contour; cyclic for a region.
    TP_Geometry* GetElementNeighbour(const TP_Geometry* elem, bool previous) const;
    void GetJoinedElements(const TP_LinearGeometry* elem, TP_LinearGeometry*& pe, TP_LinearGeometry*& ne,
                           int& cont_ind) const;
    // One vertex list per contour (shared end points once; a region's closing point dropped).
    TVector3DArray2 CalcContourVertices(double tlr, double min_da, double max_da, int sc) const;

    const TTessModeArray& Modes() const { return FModes; }
    const TNativeIntArray2& Addresses() const { return FAddresses; }

    // TP_Geometry
    void Validate() override { FInvalid = FContours.empty(); }
    void Tessellate() override;
    std::unique_ptr<TP_Geometry> Clone() const override;
    TRange3D GetRange() const override;
    TRange3D CalcRealRange(const TMatrix4x4D& tm) const override;
    // The area of the contours with holes (odd winding), filled or not.
    double GetArea(bool only_lateral) const override;
    bool IsPointInside(const TVector3D& p) override;
    std::unique_ptr<TBoundingObject> GetBoundingObject() const override;
    void SetOwner(TGeometryOwner* owner) override;
    void Translate(const TVector3D& value, bool Unconditional) override;
    void Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool Unconditional) override;
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) override;
    void ScaleUniform(double value, const TVector3D& point) override;
    void Transform(const TMatrix4x4D& mat) override;
    void Mirror(const TVector3D& point, const TVector3D& direction) override;
    void Rebuild() override;
    void ProjectToXYPlane() override;
    void Draw(bool Wireframe, bool FillMode, bool Construction, double tlr, bool DynLOD) const override;
    std::unique_ptr<TP_Geometry> NewInstance() const override;

    // TP_LinearGeometry
    bool Fill() const override { return FFilled; }
    void SetFill(bool Value) override;
    void DrawVertices(bool Wireframe, bool FillMode, bool Construction) const override;
    double GetLength() const override;
    // A concatenated copy of the curves' vertices (this kind keeps none of its own).
    TVertexList& GetVertices() override;
    TVector3D GetStartPoint() const override;
    TVector3D GetEndPoint() const override;
    TVector3D GetCentroid(double& glength, double& garea) override;
    // Over the length of a single contour; other geometries answer the zero vector.
    TVector3D PointAtParameter(double t) const override;
    TVector3F TangentAtParameter(double t) const override;

private:
    template <class F>
    void ForEachCurve(F f) const {
        for (const TContour& c : FContours)
            for (TP_LinearGeometry* g : c) f(*g);
    }
    void MoveISPoints(const std::function<TVector3D(const TVector3D&)>& f);
    void UpdateDistance();
    // A region's normal again from its first contour (after a scale, mirror or general matrix).
    void RenormalFromContour();
    // The curve of the single contour at length parameter t and its local parameter.
    TP_LinearGeometry* CurveAt(double t, double& local) const;
    void DrawFill(bool Wireframe) const;
    void Retessellate() const;

    std::vector<TContour> FContours;
    std::vector<std::unique_ptr<TP_LinearGeometry>> FOwned;
    // The fill: Draw may refine it on a const geometry (it is not part of the value).
    mutable TTessModeArray FModes;
    mutable TNativeIntArray2 FAddresses;
    mutable std::vector<std::unique_ptr<TVector3D>> FISPoints;
    TVertexList FJoined;
    bool FFilled = false;
};

}  // namespace cvp
