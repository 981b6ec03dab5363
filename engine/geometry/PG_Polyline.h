// TPG_Polyline: the geometry of straight-segment curves, an open polyline or, when
// Closed, a polygon that can be drawn filled. The vertex list is its only geometric data;
// Rebuild derives the plane and flags, one pick record per segment and, when filled, the
// fill triangulation from the shared tessellator.
//
// The triangulation refers to vertices by index (an index of VertsCount and above names
// one of the crossing vertices the tessellator made, which the polyline owns). Transforms
// move the vertices and the crossing vertices in place, so a fill survives every move,
// rotation and scale; whatever replaces or resizes the vertex list ends in Rebuild.
//
// Parameters: PointAtParameter, ParameterAtPoint and GetTrimmed take the segment
// parameter i + f (fraction f of the segment from vertex i); TangentAtParameter takes
// the fraction of the length.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/geometry/P_LinearGeometry.h"

namespace cvp {

class TPG_Polyline : public TP_LinearGeometry {
public:
    // No vertices: invalid until it has three.
    TPG_Polyline();
    // Takes verts over; closed, filled when fill, rebuilt.
    static std::unique_ptr<TPG_Polyline> Polygon(TVertexList verts, bool fill);
    // Takes verts over; open, not filled, rebuilt.
    static std::unique_ptr<TPG_Polyline> Polyline(TVertexList verts);

    // Replaces the vertices (taken over) and the fill flag; Closed is not changed.
    void SetData(TVertexList value, bool fill, bool needRebuild);
    void ClearVertices();
    void AddVertex(const TVector3D& value);
    // Only for 0 <= Index < VertsCount; appending is AddVertex.
    void InsertVertex(int Index, const TVector3D& value);
    void RemoveVertex(int index);

    // One record per segment: Obj the polyline, Data the index of the segment's first vertex.
    const std::vector<TConstructData>& SegmentData() const { return FSegmentData; }
    // The segment whose pick record is record, or -1 when it is none of this polyline's.
    int SegmentOfRecord(const TConstructData* record) const;
    // The fill primitives: mode and vertex count, and the vertex indices of each.
    const TTessModeArray& Modes() const { return FModes; }
    const std::vector<std::vector<int>>& FillIndices() const { return FFillIndices; }
    // The addresses of each fill primitive's vertices as they stand.
    TNativeIntArray2 Addresses() const;
    // The crossing vertices of the fill.
    int ISP_number() const { return static_cast<int>(ISPoints.size()); }
    const TVector3D& ISPoint(int i) const { return *ISPoints[static_cast<std::size_t>(i)]; }
    bool Filled() const { return FFilled; }

    // TP_Geometry
    void Validate() override;
    void Tessellate() override;
    std::unique_ptr<TP_Geometry> Clone() const override;
    double GetArea(bool only_lateral) const override;
    bool IsPointInside(const TVector3D& p) override;
    std::unique_ptr<TBoundingObject> GetBoundingObject() const override;
    void Translate(const TVector3D& value, bool Unconditional) override;
    void Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool Unconditional) override;
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) override;
    void ScaleUniform(double value, const TVector3D& point) override;
    void Transform(const TMatrix4x4D& mat) override;
    void Mirror(const TVector3D& point, const TVector3D& direction) override;
    void Rebuild() override;
    void Draw(bool Wireframe, bool FillMode, bool Construction, double tlr, bool DynLOD) const override;
    std::unique_ptr<TP_Geometry> NewInstance() const override { return std::make_unique<TPG_Polyline>(); }

    // TP_LinearGeometry
    bool Fill() const override { return FFilled; }
    // Stores the flag and Closed together; a closed, now filled polyline triangulates.
    void SetFill(bool Value) override;
    void DrawVertices(bool Wireframe, bool FillMode, bool Construction) const override;
    double GetLength() const override;
    TVector3FArray CalcTangents(int dyn_LOD) const override;
    TVector3DArray CalcVertices(double tlr, double min_da, double max_da, int sc) const override;
    TVector3D GetCentroid(double& glength, double& garea) override;
    TVector3D PointAtParameter(double t) const override;
    TVector3F TangentAtParameter(double t) const override;
    double ParameterAtPoint(const TVector3D& pt) const override;
    std::unique_ptr<TP_2DLinearGeometry> Generate2DGeometry() const override;
    // Null for an invalid polyline; two points give a TPG_Line.
    std::unique_ptr<TP_LinearGeometry> GetTrimmed(double t1, double t2, bool reverse) const override;
    void Inverse() override;

private:
    const TVector3D& FillVertex(int index) const;
    void MovePoints(const std::function<TVector3D(const TVector3D&)>& f);
    void UpdateDistance();
    void RecalcNormal();
    void ClearFill();

    std::vector<TConstructData> FSegmentData;
    TTessModeArray FModes;
    std::vector<std::vector<int>> FFillIndices;
    std::vector<std::unique_ptr<TVector3D>> ISPoints;
    bool FFilled = false;
};

}  // namespace cvp
