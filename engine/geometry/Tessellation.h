// Polygon tessellation and the small routines all curves share.
//
// One GLU tessellator serves the process (GLU's defaults: odd winding rule, normal found
// from the input). In recording mode each primitive GLU emits is kept as its mode and
// vertex count (TessModes) and the list of vertex-data pointers it passed (TessAddresses);
// in direct mode the primitives go to CurrentGL(). Where edges cross, the combine step
// makes a new vertex; while OnTessCombine() is assigned the vertex is handed to it
// (it owns it from then on), otherwise the tessellator keeps it until the next reset.
// Used on the user-interface thread only and not re-entrant.
//
// Beside it: the angular step of curve sampling, circle point and tangent tables, the
// normal and shape flags of a polygon, the intersection of parameter-interval lists and
// the user-visible name of a geometry's kind.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/foundation/Types3D.h"

namespace cvp {

class TP_Geometry;

using TTessCombineEvent = std::function<void(std::unique_ptr<TVector3D> Vertex)>;

// Creates the tessellator when there is none (done on first use as well) and sets
// direct mode; FreeTessellator deletes it.
void InitTessellator();
void FreeTessellator();
// Direct drawing, or recording (which empties the shared result first).
void SetTessellationMode(bool Direct);
// The process-wide combine event.
TTessCombineEvent& OnTessCombine();
void GetTessellationResult(TTessModeArray& Modes, TNativeIntArray2& Addresses);
// The recorded result as it stands.
const TTessModeArray& TessModes();
const TNativeIntArray2& TessAddresses();
int TessCount();

// Feeding the tessellator: a polygon of contours of vertices, each given by its three
// coordinates and the data pointer that comes back in the result. In recording mode a
// polygon of simple contours (one outer contour, holes directly inside it, no edges that
// cross or touch) is triangulated by ear clipping of our own into one GL_TRIANGLES
// primitive of the input vertices, wound as GLU winds them and covering what GLU covers;
// any other polygon goes to GLU (its winding rule, crossings and combine step).
void TessBeginPolygon();
void TessBeginContour();
void TessVertex(const TVector3D& Coords, const void* Data);
void TessEndContour();
void TessEndPolygon();
// The fast path on (the default) or off (every polygon to GLU, for comparisons), and
// whether the last polygon took it.
void SetTessellationFastPath(bool Enabled);
bool LastTessellationWasFast();

// Records the triangulation of the contours; the data pointer of vertex k (counting all
// contours from 0) is Indices + k. Crossing edges make no new vertex.
void TessellatePolygon(const TVector3DArray2& Contours, const std::uint16_t* Indices);
// Triangulates the contours into faces of four 1-based vertex numbers appended to
// Faces (a triangle repeats its first number); leaves the shared result empty.
void TessellateContours(TNativeIntArray& Faces, const TVector3DArray2& Contours);
// Area, and area centroid with the area, of a triangulation whose data pointers address
// vertices (three doubles).
double TessellationArea(const TTessModeArray& Modes, const TNativeIntArray2& Addresses);
TVector3D TessellationCentroid(const TTessModeArray& Modes, const TNativeIntArray2& Addresses, double& Area);

// The angle by which a circle may be stepped with the chord within ratio (tolerance over
// radius): a halving of MaxAngle not above 2*arccos(1 - ratio), within MinAngle..MaxAngle.
double TessellationStepAngle(double ratio, double MinAngle, double MaxAngle);
// Count points (at least 3, else 4) of the arc of radius R over Sweep in the XY plane, the
// end angle excluded; the unit tangents of a full circle.
TVector3FArray CirclePoints3F(double R, double Sweep, int Count);
TVector3FArray CircleTangents3F(int Count);
// The unit normal about which the closed polygon runs counter-clockwise, with the flags
// Linear (no normal), Planar and SelfIntersect (the turning is not one full turn).
TVector3F PolygonNormal3F(TVector3DSpan Points, bool& Linear, bool& Planar, bool& SelfIntersect);
inline TVector3F PolygonNormal3F(std::initializer_list<TVector3D> Points, bool& Linear, bool& Planar,
                                 bool& SelfIntersect) {
    return PolygonNormal3F(TVector3DSpan(Points.begin(), Points.size()), Linear, Planar, SelfIntersect);
}
// Replaces the sorted intervals (start, end, ...) of A by their intersection with B.
void IntersectParamIntervals(TSingleArray& A, const TSingleArray& B);
void IntersectParamIntervals(TDoubleArray& A, const TDoubleArray& B);
// The user-visible name of the geometry's kind; Name is left as it is for other kinds.
void GeometryKindName(std::string& Name, const TP_Geometry* Geometry);

}  // namespace cvp
