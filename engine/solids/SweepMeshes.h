// Render-mesh building blocks that the solids share: primitives on individual (never
// shared) pool arrays for the swept and mesh solids, keyed (shared) arrays filled once for
// the primitive solids, ring fans, and the two flat end caps of a swept profile,
// triangulated once and wound opposite ways.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/geometry/P_RenderMesh.h"

namespace cvp {

// Three floats per point.
std::vector<float> PointFloats(const TVector3DArray& points);
std::vector<float> VectorFloats(const TVector3FArray& vectors);
// A new individual array filled with the floats (vertices or normals).
ISimpleArray IndividualFloats(TVOManager& rdm, TSimpleArrayType kind, const std::vector<float>& data);
// A new individual index array: 16-bit entries while every value fits, 32-bit beyond.
ISimpleArray IndividualIndices(TVOManager& rdm, const std::vector<std::uint32_t>& idx);
void AddRenderPrimitive(TP_RenderMesh& mesh, TRenderMode mode, std::uint32_t pmode, ISimpleArray va, ISimpleArray na,
                        ISimpleArray ia);
// Fills a with the points as floats unless the pool has it prepared already.
void FillFloats(TSimpleArray& a, const TVector3DArray& points);
// Sets the indices: 16-bit entries while every value fits, 32-bit beyond.
void SetIndices(TSimpleArray& a, const std::vector<std::uint32_t>& idx);
// The pool's index array under key, filled from make() when it is new.
template <class Make>
ISimpleArray KeyedIndices(TVOManager& rdm, const std::string& key, Make make) {
    ISimpleArray a = rdm.GetSimpleArray(satIndices, key);
    if (!a->Prepared()) SetIndices(*a, make());
    return a;
}
// The fan over the ring of count points from first: forwards, or (backwards) the first
// point and then the others from the last down.
std::vector<std::uint32_t> RingFan(std::uint32_t first, int count, bool backwards);

// The caps of a sweep: the contours (start cap) and their images under ToEnd (end cap)
// share one vertex and one normal array; every triangulated primitive gives the end cap's
// primitive and then the start cap's, each wound counter-clockwise about its normal.
void AddSweepCaps(TP_RenderMesh& mesh, TVOManager& rdm, const TVector3DArray2& contours, const TVector3F& startNormal,
                  const TVector3F& endNormal, const std::function<TVector3D(const TVector3D&)>& ToEnd);

// The index list of a triangulated primitive wound the other way (triangles reversed, strip
// pairs swapped, a fan's rest reversed).
std::vector<std::uint32_t> ReversedWinding(std::uint32_t mode, const std::vector<std::uint32_t>& idx);

}  // namespace cvp
