/*
 * Turns points, normals and index lists into pool arrays and render primitives, and closes the two
 * ends of a sweep with flat caps. Coordinates pass through flat float lists and indices through
 * SetIndices, which picks the entry size; AddRenderPrimitive then hands the arrays to the mesh.
 * For the caps only the start contours are triangulated, and the end cap reuses those triangles
 * with shifted indices and opposite winding.
 */
#include "engine/solids/SweepMeshes.h"

#include <algorithm>

#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/Tessellation.h"
#include "platform/gl/GLApi.h"

namespace cvp {

// About seven digits survive the narrowing to float, so points far from zero lose fine detail:
// 1234567.89 is stored as 1234567.875.
std::vector<float> PointFloats(const TVector3DArray& points) {
    std::vector<float> v;
    v.reserve(points.size() * 3);
    for (const TVector3D& p : points)
        v.insert(v.end(), {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    return v;
}

std::vector<float> VectorFloats(const TVector3FArray& vectors) {
    std::vector<float> v;
    v.reserve(vectors.size() * 3);
    for (const TVector3F& p : vectors) v.insert(v.end(), {p.x, p.y, p.z});
    return v;
}

ISimpleArray IndividualFloats(TVOManager& rdm, TSimpleArrayType kind, const std::vector<float>& data) {
    ISimpleArray a = rdm.GetSimpleArray(kind, "");
    // The count is of floats, not of points: four points give 12.
    a->SetData(GL_FLOAT, static_cast<std::int32_t>(data.size()), data.data());
    return a;
}

void SetIndices(TSimpleArray& a, const std::vector<std::uint32_t>& idx) {
    // An empty list has no largest element to dereference, so it counts as 0 and becomes an empty
    // 16-bit array. An index of 65535 still fits 16 bits; 65536 switches the entire list to 32.
    const std::uint32_t top = idx.empty() ? 0 : *std::max_element(idx.begin(), idx.end());
    if (top <= 0xFFFFu) {
        const std::vector<std::uint16_t> s(idx.begin(), idx.end());
        a.SetData(GL_UNSIGNED_SHORT, static_cast<std::int32_t>(s.size()), s.data());
    } else {
        a.SetData(GL_UNSIGNED_INT, static_cast<std::int32_t>(idx.size()), idx.data());
    }
}

ISimpleArray IndividualIndices(TVOManager& rdm, const std::vector<std::uint32_t>& idx) {
    ISimpleArray a = rdm.GetSimpleArray(satIndices, "");
    SetIndices(*a, idx);
    return a;
}

void FillFloats(TSimpleArray& a, const TVector3DArray& points) {
    if (a.Prepared()) return;
    const std::vector<float> f = PointFloats(points);
    a.SetData(GL_FLOAT, static_cast<std::int32_t>(f.size()), f.data());
}

// Both directions keep the same pivot, so only the winding differs: first 10 and count 4 give 10
// 11 12 13 forwards and 10 13 12 11 backwards. A count of zero or less gives an empty list.
std::vector<std::uint32_t> RingFan(std::uint32_t first, int count, bool backwards) {
    std::vector<std::uint32_t> v;
    v.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) v.push_back(first + static_cast<std::uint32_t>(backwards && i > 0 ? count - i : i));
    return v;
}

// The mesh owns the new primitive. The array handles come by value, so a caller may pass the same
// va and na for several primitives.
void AddRenderPrimitive(TP_RenderMesh& mesh, TRenderMode mode, std::uint32_t pmode, ISimpleArray va, ISimpleArray na,
                        ISimpleArray ia) {
    auto p = std::make_unique<TP_RenderPrimitive>(mode, pmode);
    p->va = std::move(va);
    p->na = std::move(na);
    p->ia = std::move(ia);
    mesh.rpa.push_back(std::move(p));
}

std::vector<std::uint32_t> ReversedWinding(std::uint32_t mode, const std::vector<std::uint32_t>& idx) {
    std::vector<std::uint32_t> r = idx;
    if (mode == GL_TRIANGLES) {
        // Reversing the entire list also reverses the order of the triangles: 0 1 2 3 4 5 becomes
        // 5 4 3 2 1 0.
        std::reverse(r.begin(), r.end());
    } else if (mode == GL_TRIANGLE_STRIP) {
        // In a strip of odd length the last index has no partner and stays in place: 0 1 2 becomes
        // 1 0 2.
        for (std::size_t k = 0; k + 1 < r.size(); k += 2) std::swap(r[k], r[k + 1]);
    } else if (mode == GL_TRIANGLE_FAN && r.size() > 1) {
        // The pivot must stay first, so 0 1 2 3 becomes 0 3 2 1. The size test keeps begin() + 1
        // valid for an empty list.
        std::reverse(r.begin() + 1, r.end());
    }
    return r;
}

namespace {

// The sum of the triangles' cross products of a triangulated primitive, by its winding.
TVector3D WindingNormal(std::uint32_t mode, const std::vector<std::uint32_t>& idx, const TVector3DArray& pts) {
    TVector3D sum;
    auto add = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const TVector3D& A = pts[a];
        sum = Vec3DAdd(sum, Vec3DCross(Vec3DAdd(pts[b], Vec3DNegate(A)), Vec3DAdd(pts[c], Vec3DNegate(A))));
    };
    // Written as k + 2 < size because size - 2 would wrap round for lists shorter than two.
    for (std::size_t k = 0; k + 2 < idx.size(); ++k) {
        if (mode == GL_TRIANGLES) {
            if (k % 3 == 0) add(idx[k], idx[k + 1], idx[k + 2]);
        } else if (mode == GL_TRIANGLE_STRIP) {
            // Every second triangle of a strip runs the other way, so its first two indices are
            // swapped (k = 1 takes entries 2, 1, 3); otherwise neighbours would cancel out in the
            // sum.
            k % 2 == 0 ? add(idx[k], idx[k + 1], idx[k + 2]) : add(idx[k + 1], idx[k], idx[k + 2]);
        } else if (mode == GL_TRIANGLE_FAN) {
            add(idx[0], idx[k + 1], idx[k + 2]);
        }
    }
    return sum;
}

}  // namespace

// Both caps start from the same index order, so one of the two has to be reversed, and the winding
// of the end cap decides which. With m = 4, a triangle 0 1 2 gives the end cap 4 5 6; if that
// turns against endNormal it becomes 6 5 4 and the start cap keeps 0 1 2, else the start cap
// becomes 2 1 0.
void AddSweepCaps(TP_RenderMesh& mesh, TVOManager& rdm, const TVector3DArray2& contours, const TVector3F& startNormal,
                  const TVector3F& endNormal, const std::function<TVector3D(const TVector3D&)>& ToEnd) {
    TVector3DArray pts;
    for (const TVector3DArray& c : contours) pts.insert(pts.end(), c.begin(), c.end());
    const std::size_t m = pts.size();
    if (m < 3) return;
    TVector3DArray all = pts;
    all.reserve(2 * m);
    for (const TVector3D& p : pts) all.push_back(ToEnd(p));
    TVector3FArray normals(m, startNormal);
    // Growing the list leaves the first m entries at startNormal and fills only the new half with
    // endNormal.
    normals.resize(2 * m, endNormal);
    const ISimpleArray va = IndividualFloats(rdm, satVertex, PointFloats(all));
    const ISimpleArray na = IndividualFloats(rdm, satNormal, VectorFloats(normals));
    // The data of point k addresses entry k; the end cap's numbers are m + k.
    const std::vector<std::uint16_t> slots(m, 0);
    TessellatePolygon(contours, slots.data());
    const TTessModeArray modes = TessModes();
    const TNativeIntArray2 addresses = TessAddresses();
    SetTessellationMode(false);
    for (std::size_t p = 0; p < modes.size() && p < addresses.size(); ++p) {
        const auto pmode = static_cast<std::uint32_t>(modes[p][0]);
        std::vector<std::uint32_t> top;
        std::vector<std::uint32_t> bottom;
        bool combined = false;
        for (std::intptr_t a : addresses[p]) {
            const auto* q = reinterpret_cast<const std::uint16_t*>(a);
            if (q < slots.data() || q >= slots.data() + m) {
                combined = true;  // a vertex the tessellator made at a crossing
                break;
            }
            // The position of the address inside slots is the point number; the stored zeros are
            // not read here. The list must therefore live until this loop ends.
            const auto k = static_cast<std::uint32_t>(q - slots.data());
            bottom.push_back(k);
            top.push_back(static_cast<std::uint32_t>(m) + k);
        }
        // A made vertex has no entry in the shared arrays, so its primitive is left out of both
        // caps while the others are still added.
        if (combined || top.size() < 3) continue;
        // Each cap wound counter-clockwise about its normal, whichever way the tessellator
        // wound the contours.
        if (Vec3DDot(WindingNormal(pmode, top, all), Vector3FTo3D(endNormal)) < 0)
            top = ReversedWinding(pmode, top);
        else
            bottom = ReversedWinding(pmode, bottom);
        AddRenderPrimitive(mesh, rmShaded, pmode, va, na, IndividualIndices(rdm, top));
        AddRenderPrimitive(mesh, rmShaded, pmode, va, na, IndividualIndices(rdm, bottom));
    }
}

}  // namespace cvp
