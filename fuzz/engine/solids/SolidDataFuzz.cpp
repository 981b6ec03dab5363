// The shape values a drawing record hands to the solids, from outside: any numbers (NaN,
// infinities, huge or negative sizes, latitudes, angles and counts) give a valid solid or
// an invalid one, never a crash, a hang or indices past the vertex arrays.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/solids/PG_BSplineSurface.h"
#include "engine/solids/PG_Box.h"
#include "engine/solids/PG_Conic3D.h"
#include "engine/solids/PG_Sphere.h"
#include "engine/solids/PG_Torus.h"
#include "platform/gl/GLApi.h"

using namespace cvp;

namespace {

// Decodes the input front to back and never fails: once the bytes run out it supplies zeros, so
// even an empty input describes a shape.
class TReader {
public:
    TReader(const std::uint8_t* d, std::size_t n) : FData(d), FSize(n) {}
    double Double() {
        double v = 0;
        if (FPos + sizeof v <= FSize) std::memcpy(&v, FData + FPos, sizeof v);
        // The position moves on even when fewer than 8 bytes were left. With 12 bytes and the
        // position at 8, the result is 0 and the position becomes 16, so the last 4 bytes are
        // dropped and Byte returns 0 from then on.
        FPos += sizeof v;
        return v;
    }
    std::uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
    // Braces evaluate their items from left to right, so the input order is x, y, z; function
    // arguments would not guarantee that.
    TVector3D Point() { return {Double(), Double(), Double()}; }
    TVector3F Axis() {
        const TVector3D v = Point();
        return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
    }

private:
    const std::uint8_t* FData;
    std::size_t FSize, FPos = 0;
};

// Aborts when a render index points past its part's vertices. No mesh at all is accepted, since
// the values may give an invalid solid.
void CheckMesh(TP_3DGeometry& s) {
    TVOManager pool;
    pool.rms = {rmWireframe, rmShaded};
    auto m = s.PrepareRenderMesh(pool, 32, 0, 0, 0, true);
    if (!m) return;
    for (const auto& p : m->rpa) {
        if (!p->ia || !p->va) continue;
        // The array counts single coordinates, three to a vertex: a count of 24 means 8 vertices,
        // so indices 0 to 7 pass and 8 aborts.
        const std::int32_t vertices = p->va->Count() / 3;
        for (std::int32_t i = 0; i < p->ia->Count(); ++i) {
            // Indices are stored in 16 or 32 bits. Reading the short ones as long would join pairs
            // and run past the end of the array.
            const std::uint32_t v = p->ia->Mode() == GL_UNSIGNED_SHORT
                                        ? static_cast<const std::uint16_t*>(p->ia->Data())[i]
                                        : static_cast<const std::uint32_t*>(p->ia->Data())[i];
            if (v >= static_cast<std::uint32_t>(vertices)) std::abort();
        }
    }
}

// Most results are dropped, because these calls only have to return. The checks are on the render
// mesh's indices and on the bounding mesh's edges.
void Exercise(TP_3DGeometry& s) {
    s.CalcVolume(0, false);
    s.CalcVolume(0.01, true);
    s.GetArea(false);
    s.IsPointInside({0.5, 0.5, 0.5});
    s.GetBoundingObject();
    CheckMesh(s);
    s.CalcAcadMesh(true, 0.05, MinTessellationAngle, MaxTessellationAngle);
    auto bm = s.GetBoundingMesh(0, 0.05, false);
    // Both ends of an edge must be positions in BMPoints; with 8 points, -1 and 8 both abort.
    for (const auto& e : bm->BMEdges)
        if (e->spi < 0 || e->epi < 0 || e->spi >= static_cast<int>(bm->BMPoints.size()) ||
            e->epi >= static_cast<int>(bm->BMPoints.size()))
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TReader r(data, size);
    // The first byte picks the shape: 7 gives 7 % 5 = 2, the conic. An empty input gives 0, a
    // sphere made of zeros.
    switch (r.Byte() % 5) {
        case 0: {
            TPG_Sphere s;
            const TVector3D o = r.Point();
            const TVector3F z = r.Axis(), x = r.Axis();
            // The values go into named variables first because the order in which call arguments
            // are evaluated is unspecified; read inside the call, the same input could give
            // different spheres under different compilers.
            const double r1 = r.Double(), r2 = r.Double(), r3 = r.Double(), a1 = r.Double(), a2 = r.Double();
            s.SetData(o, z, x, r1, r2, r3, a1, a2, r.Byte() & 1, true);
            // Keep the grids of the checks bounded: a sphere far larger than the tolerance
            // samples at the smallest step, which is bounded.
            Exercise(s);
            break;
        }
        case 1: {
            // A full box takes 129 bytes after the selecting byte: 24 for the point, 24 for each
            // axis, 56 for the seven values and 1 for the flag. The conic below has the same
            // layout.
            TPG_Box b;
            const TVector3D o = r.Point();
            const TVector3F z = r.Axis(), x = r.Axis();
            double v[7];
            for (double& d : v) d = r.Double();
            b.SetData(o, z, x, v[0], v[1], v[2], v[3], v[4], v[5], v[6], r.Byte() & 1, true);
            Exercise(b);
            break;
        }
        case 2: {
            TPG_Conic3D c;
            const TVector3D o = r.Point();
            const TVector3F z = r.Axis(), x = r.Axis();
            double v[7];
            for (double& d : v) d = r.Double();
            c.SetData(o, z, x, v[0], v[1], v[2], v[3], v[4], v[5], v[6], r.Byte() & 1, true);
            Exercise(c);
            break;
        }
        case 3: {
            TPG_Torus t;
            const TVector3D o = r.Point();
            const TVector3F z = r.Axis(), x = r.Axis();
            const double r1 = r.Double(), r2 = r.Double(), a = r.Double();
            t.SetData(o, z, x, r1, r2, a, r.Byte() & 1, true);
            Exercise(t);
            break;
        }
        default: {
            // The remainders keep the net to at most 11 by 11 points, so a few bytes cannot ask
            // for a huge allocation. Zero is possible and gives an empty net.
            const int uo = r.Byte() % 8, vo = r.Byte() % 8, nu = r.Byte() % 12, nv = r.Byte() % 12;
            const int ru = r.Byte() % 12, rv = r.Byte() % 12;  // the arrays need not match the counts
            TVector3DArray2 net(static_cast<std::size_t>(rv), TVector3DArray(static_cast<std::size_t>(ru)));
            TSingleArray2 w(static_cast<std::size_t>(rv), TSingleArray(static_cast<std::size_t>(ru)));
            for (std::size_t i = 0; i < net.size(); ++i)
                for (std::size_t k = 0; k < net[i].size(); ++k) {
                    // Each point is followed by its weight, 32 bytes a pair, row by row.
                    net[i][k] = r.Point();
                    w[i][k] = static_cast<float>(r.Double());
                }
            TPG_BSplineSurface s;
            s.SetData(r.Byte() & 1, r.Byte() & 1, uo, vo, nu, nv, net, w, true);
            s.GetRange();
            // The added 0.001 keeps a finite value above zero: -2 becomes 2.001, and an exhausted
            // input gives 0.001. NaN and infinity still pass through.
            s.Draw(false, false, false, std::fabs(r.Double()) + 1e-3, false);
            break;
        }
    }
    return 0;
}
