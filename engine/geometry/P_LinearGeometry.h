// TP_LinearGeometry: the base of every 3D curve (line, polyline and polygon, conic,
// B-spline, chains and regions). It holds the vertex list (the defining vertices of
// straight kinds, a sample cache of smooth ones), the curve's plane N.X + FDistance = 0
// and its shape flags, and defines the curve protocol: vertices and segments, sampling,
// evaluation by parameter (0 at the start, 1 at the end), the 2D projection, trimming
// and reversal.
//
// Index rule of GetVertex and SetVertex (n vertices): with one vertex every index is
// vertex 0; with two the index is clamped to 0..1; with more it is taken modulo n, so -1
// is the last vertex and n the first. A curve without vertices (or a Curved one, for
// GetVertex) answers the zero vector and ignores SetVertex.
#pragma once

#include <memory>

#include "engine/geometry/P_Geometry.h"
#include "engine/geometry/VertexList.h"

namespace cvp {

class TP_2DLinearGeometry;

class TP_LinearGeometry : public TP_Geometry {
public:
    TP_LinearGeometry() = default;

    bool Linear() const { return FLinear; }
    bool Curved() const { return FCurved; }
    bool Planar() const { return FPlanar; }
    bool SelfIntersect() const { return FSelfIntersect; }
    const TVector3F& Normal() const { return FNormal; }
    bool Closed() const { return FClosed; }

    // TP_Geometry
    std::unique_ptr<TP_Geometry> Clone() const override;
    TRange3D GetRange() const override;
    TRange3D CalcRealRange(const TMatrix4x4D& tm) const override;
    void ProjectToXYPlane() override;

    // Accessors of the curve protocol.
    virtual int VStep() const { return 1; }
    virtual int VertsCount() const { return static_cast<int>(FVertices.size()); }
    // VertsCount when closed, VertsCount - 1 when open.
    virtual int SCount() const;
    virtual bool Fill() const { return false; }
    virtual bool Convex() const { return false; }
    virtual int CalcSegmentCount(double /*tlr*/, double /*min_da*/, double /*max_da*/) const { return 1; }
    virtual void BuildVertices(int /*count*/) {}
    virtual void DrawVertices(bool /*Wireframe*/, bool /*FillMode*/, bool /*Construction*/) const {}
    virtual void SetClosed(bool Value) { FClosed = Value; }
    virtual void SetFill(bool /*Value*/) {}
    // Write the first (last) vertex, then Validate and Rebuild.
    virtual void SetStartPoint(const TVector3D& Value);
    virtual void SetEndPoint(const TVector3D& Value);
    virtual void SetVStep(int /*Value*/) {}
    virtual double GetLength() const { return 0; }
    virtual TVector3FArray CalcTangents(int /*dyn_LOD*/) const { return {}; }
    // The vertex list itself, not a copy.
    virtual TVertexList& GetVertices() { return FVertices; }
    const TVertexList& Vertices() const { return FVertices; }
    virtual TVector3DArray CalcVertices(double /*tlr*/, double /*min_da*/, double /*max_da*/, int /*sc*/) const {
        return {};
    }
    virtual TVector3D GetStartPoint() const;
    // The start point when closed, else the last vertex.
    virtual TVector3D GetEndPoint() const;
    // The centroid; glength the length, garea the enclosed area (0 for open curves).
    virtual TVector3D GetCentroid(double& glength, double& garea);
    // The segment ind (index rule as above, wrapping also for open curves).
    virtual bool GetSegment(int ind, TVector3D& stp, TVector3D& ep) const;
    virtual TVector3D PointAtParameter(double t) const;
    // Unit tangent in the direction of increasing t.
    virtual TVector3F TangentAtParameter(double t) const;
    virtual TVector3F CurvVectorAtParameter(double /*t*/) const { return {}; }
    virtual double ParameterAtPoint(const TVector3D& /*pt*/) const { return 0; }
    // The 2D curve of the projection onto the XY plane; the caller owns it.
    virtual std::unique_ptr<TP_2DLinearGeometry> Generate2DGeometry() const;
    // A new curve from t1 to t2 (from t2 to t1 when reverse); the caller owns it.
    virtual std::unique_ptr<TP_LinearGeometry> GetTrimmed(double t1, double t2, bool reverse) const;
    virtual void GetPlane(double& D, TVector3F& N) const {
        D = FDistance;
        N = FNormal;
    }
    // Reverses the curve's direction in place.
    virtual void Inverse();

    TVector3D StartPoint() const { return GetStartPoint(); }
    TVector3D EndPoint() const { return GetEndPoint(); }
    TVector3D GetVertex(int index) const;
    void SetVertex(int index, const TVector3D& value);

protected:
    // The position of index under the index rule; -1 without vertices.
    int VertexIndex(int index) const;

    // The flags first: they take the room left at the end of the base.
    bool FLinear = false;
    bool FCurved = false;
    bool FClosed = false;
    bool FPlanar = false;
    bool FSelfIntersect = false;
    TVertexList FVertices;
    double FDistance = 0;
    TVector3F FNormal;
};

}  // namespace cvp
