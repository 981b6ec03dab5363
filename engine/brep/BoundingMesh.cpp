/*
 * Builds face, edge and point meshes for bounding objects, tests points and boxes against them,
 * and finds the curves where two meshes cut each other. BMFaces and BMEdges own the faces and
 * edges, which refer to one another by raw pointers; corners are indexes into BMPoints. An edge
 * runs from spi to epi; lf is the face that walks it that way, rf the one that walks it backwards.
 * CalcIntersection compares the boxes, IntersectEdge then leaves crossing records on the edges of
 * both meshes, and Trace links those records into contours. The face grid narrows down the faces
 * tried per edge.
 */
#include "engine/brep/BoundingMesh.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/PG_Polyline.h"
#include "engine/geometry/Tessellation.h"

namespace cvp {

namespace {

constexpr double eps = LengthTolerance;
constexpr double tol = PointTolerance;
// What the boxes are widened by beyond the crossings' reach, and the smallest grid cell.
constexpr double BoxSlack = 1e-6;
constexpr double CellFloor = 1e-9;

// The corners of box face i in the order of the layout.
constexpr int BoxFace[6][4] = {{3, 0, 4, 7}, {1, 2, 6, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {3, 2, 1, 0}, {4, 5, 6, 7}};
// The box edges of side q: (q, q + 1), (q, q + 4), (q + 4, q + 5), indices mod 4 per end.
void BoxEdge(int q, int k, int& a, int& b) {
    // The index wraps, so side 3 closes the box: q = 3 gives (3, 0), (3, 7) and (7, 4). Over q =
    // 0..3 and k = 0..2 the twelve box edges come up once each.
    const int n = (q + 1) % 4;
    if (k == 0) a = q, b = n;
    if (k == 1) a = q, b = q + 4;
    if (k == 2) a = q + 4, b = n + 4;
}

// The angle of P about the axis (O, A) from the reference direction X, 0..2 pi.
double SweepOf(const TVector3D& P, const TVector3D& O, const TVector3D& X, const TVector3D& A) {
    // Just the part of OP square to the axis counts, so height has no influence on the angle. A
    // point on the axis has no direction and gets 0, which passes the sweep limits of the torus
    // and ring tests.
    const TVector3D r = Vec3DProjectOnPlane(Vector3DFromTo(O, P), A);
    if (Vec3DLength(r) <= eps) return 0;
    return Vec3DAngle2Pi(X, r, A);
}

// A conic's inside test along the axis O0 + A*h: w the distance from the axis, t the
// height fraction; radii p0 at t = 0 and p1 at t = 1.
bool InsideConic(double w, double t, double p0, double p1) {
    // The ends are let through with a tolerance, the side is not: a point on the surface is
    // outside. With p0 = 4 and p1 = 2, a point at t = 0.25 has to stay below the radius 3.5.
    if (t < -eps || t > 1 + eps) return false;
    return w - (p0 + (p1 - p0) * t) < -eps;
}

}  // namespace

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------

void TBoundingMeshObject::CreateFaces(int fe_count, int section_count, bool c_closed, bool r_closed) {
    (void)fe_count;  // quadrilaterals
    // T is the number of points in one section, over its contours together. BMPoints must already
    // hold the sections one after another, with the contours in the order of contours_count,
    // because the faces made here store indexes into it.
    int T = 0;
    for (int n : contours_count) T += n;
    if (section_count < 1 || T == 0) return;
    // Rows of quads between neighbouring sections; a closed path has one more, from the last
    // section back to the first. Two open sections with one closed contour of 4 points give R = 1,
    // four side faces, two end faces and 12 shared edges.
    const int R = c_closed ? section_count : section_count - 1;
    if (R < 1) return;
    struct Cell {
        TBMFace* f;
        TBMEdge* e[4];
    };
    std::vector<std::vector<Cell>> cells;  // per contour, s * C + j
    std::vector<int> cols;
    auto newEdge = [&](int a, int b, bool real) {
        BMEdges.push_back(std::make_unique<TBMEdge>(a, b));
        BMEdges.back()->real = real;
        return BMEdges.back().get();
    };
    int B = 0;
    for (int n : contours_count) {
        const int C = r_closed ? n : n - 1;
        cols.push_back(C);
        cells.emplace_back(static_cast<std::size_t>(std::max(R * C, 0)));
        auto& cc = cells.back();
        // The modulo wraps the last column to the contour's first point and, on a closed path, the
        // last row to section 0. With 3 sections, T = n = 4 and B = 0, P(3, 4) is point 0.
        auto P = [&](int s, int j) { return (s % section_count) * T + B + (j % n); };
        for (int s = 0; s < R; ++s)
            for (int j = 0; j < C; ++j) {
                auto face = std::make_unique<TBMFace>(static_cast<int>(BMFaces.size()));
                TBMFace* f = face.get();
                BMFaces.push_back(std::move(face));
                Cell& c = cc[static_cast<std::size_t>(s * C + j)];
                c.f = f;
                // Sides 0 and 2 lie on sections s and s + 1, sides 1 and 3 run between them at
                // columns j + 1 and j. Cells are visited in rising s and j, so side 0 can be taken
                // from the previous row and side 3 from the previous column.
                c.e[0] =
                    s == 0 ? newEdge(P(s, j), P(s, j + 1), true) : cc[static_cast<std::size_t>((s - 1) * C + j)].e[2];
                // The quad walks sides 0 and 1 from spi to epi and sides 2 and 3 backwards, hence
                // lf for the first two and rf for the others. The cell across the edge has the
                // opposite role and fills the other pointer.
                c.e[0]->lf = f;
                // In the last column of a closed contour this is the edge that column 0 made as
                // its side 3. A new edge here would leave the seam as two edges with one face
                // each, and Trace could not step across it.
                c.e[1] = r_closed && j == C - 1 ? cc[static_cast<std::size_t>(s * C)].e[3]
                                                : newEdge(P(s, j + 1), P(s + 1, j + 1), false);
                c.e[1]->lf = f;
                // On a closed path the last row ends on the edges of row 0. On an open one the
                // edges of the last section are marked real like those of section 0, while those
                // on sections in between are not.
                c.e[2] = c_closed && s == R - 1 ? cc[static_cast<std::size_t>(j)].e[0]
                                                : newEdge(P(s + 1, j), P(s + 1, j + 1), s == R - 1);
                c.e[2]->rf = f;
                c.e[3] =
                    j == 0 ? newEdge(P(s, j), P(s + 1, j), false) : cc[static_cast<std::size_t>(s * C + j - 1)].e[1];
                c.e[3]->rf = f;
                for (TBMEdge* e : c.e) f->AddEdge(e);
                // Three corners fix the normal, so a twisted quad is represented by the plane
                // through P(s, j), P(s, j + 1) and P(s + 1, j).
                const TVector3D& p0 = BMPoints[static_cast<std::size_t>(P(s, j))];
                f->N = Vec3DNormalize(Vec3DCross(Vector3DFromTo(p0, BMPoints[static_cast<std::size_t>(P(s, j + 1))]),
                                                 Vector3DFromTo(p0, BMPoints[static_cast<std::size_t>(P(s + 1, j))])));
                f->FP = P(s, j);
            }
        B += n;
    }
    // An open path gets two end faces, with one contour for each contour of the section. They take
    // the free side of the edges on the first and last section, so no new edges are needed.
    if (!c_closed) {
        TBMFace* ends[2];
        for (TBMFace*& e : ends) {
            BMFaces.push_back(std::make_unique<TBMFace>(static_cast<int>(BMFaces.size())));
            e = BMFaces.back().get();
        }
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const int C = cols[c];
            auto& cc = cells[c];
            if (c > 0) {
                ends[0]->Contours.emplace_back();
                ends[1]->Contours.emplace_back();
            }
            for (int k = 0; k < C; ++k) {
                // The side quads walk section 0's edges forwards, so its end face takes them
                // backwards and lists its first contour from the last edge to the first: 3, 2, 1,
                // 0 for C = 4. At the other end the first contour runs forwards. Later contours
                // are listed the opposite way round in both.
                const int j0 = c == 0 ? C - 1 - k : k, j1 = c == 0 ? k : C - 1 - k;
                TBMEdge* b = cc[static_cast<std::size_t>(j0)].e[0];
                b->rf = ends[0];
                ends[0]->AddEdge(b);
                TBMEdge* t = cc[static_cast<std::size_t>((R - 1) * C + j1)].e[2];
                t->lf = ends[1];
                ends[1]->AddEdge(t);
            }
            // The plane of an end face comes from its first contour; with fewer than 3 points the
            // normal keeps its default value.
            if (c == 0)
                for (TBMFace* e : ends) {
                    TVector3DArray pts;
                    for (const TBMEdge* g : e->Contours[0]) pts.push_back(BMPoints[static_cast<std::size_t>(g->spi)]);
                    bool lin = false, pl = false, si = false;
                    e->N = pts.size() >= 3 ? Vector3FTo3D(PolygonNormal3F(pts, lin, pl, si)) : TVector3D{};
                    e->FP = e->Contours[0].empty() ? 0 : e->Contours[0][0]->spi;
                }
        }
    }
    // With this D, the dot product of N and a point plus D is 0 on the face's plane and negative
    // behind it. It is done last because the end faces get N and FP after the side faces.
    for (auto& f : BMFaces) f->D = -Vec3DDot(f->N, BMPoints[static_cast<std::size_t>(f->FP)]);
}

// Turns a triangle or quad mesh into plane faces: equal corners are welded, each polygon not yet
// used starts a face, and the face grows over neighbours in its plane. Edges wait in a local pool
// until the loops are final, since merging drops many of them; the survivors then move to BMEdges.
void TBoundingMeshObject::CreateFacesFromMesh(const TBMMeshPart& m) {
    const int K = m.QuadMode ? 4 : 3;
    // Without SimpleIndex a corner takes several numbers, and the second is the vertex index. For
    // triangles with CC = 3, corner 1 of polygon 0 is read at (0 * 3 + 1) * 3 + 1 = 4. The lower
    // bound of 2 makes sure that there is a second number.
    const std::size_t per = m.SimpleIndex ? 1 : static_cast<std::size_t>(std::max(m.CC, 2));
    const std::size_t nv = m.Vertices.size() / 3;
    const std::size_t np = m.Indexes.size() / per / static_cast<std::size_t>(K);
    struct Poly {
        int c[4] = {};
        TVector3D N;
        TBMEdge* slot[4] = {};
        bool used = false;
    };
    std::vector<Poly> polys;
    for (std::size_t a = 0; a < np; ++a) {
        Poly p;
        bool ok = true;
        for (int c = 0; c < K && ok; ++c) {
            const std::size_t at =
                (a * static_cast<std::size_t>(K) + static_cast<std::size_t>(c)) * per + (per > 1 ? 1 : 0);
            const std::uint32_t vi = m.Indexes[at];
            // An index past the vertex list drops the whole polygon; corners of it that were added
            // before stay in BMPoints.
            if (vi >= nv) {
                ok = false;
                break;
            }
            const TVector3D v{m.Vertices[3 * vi], m.Vertices[3 * vi + 1], m.Vertices[3 * vi + 2]};
            int idx = -1;
            // Corners at one place must share one index, because neighbouring polygons are found
            // by comparing indexes and not positions. The search runs through the points so far,
            // so its cost grows roughly with the square of their number.
            for (std::size_t i = 0; i < BMPoints.size() && idx < 0; ++i)
                if (Vec3DEqualTol(BMPoints[i], v, eps)) idx = static_cast<int>(i);
            if (idx < 0) {
                idx = static_cast<int>(BMPoints.size());
                BMPoints.push_back(v);
            }
            p.c[c] = idx;
        }
        if (!ok) continue;
        const TVector3D &v0 = BMPoints[static_cast<std::size_t>(p.c[0])],
                        &v1 = BMPoints[static_cast<std::size_t>(p.c[1])],
                        &v2 = BMPoints[static_cast<std::size_t>(p.c[2])];
        p.N = Vec3DNormalize(Vec3DCross(Vector3DFromTo(v0, v1), Vector3DFromTo(v1, v2)));
        polys.push_back(p);
    }
    std::vector<std::unique_ptr<TBMEdge>> pool;
    auto newEdge = [&](int a, int b, TBMFace* f) {
        pool.push_back(std::make_unique<TBMEdge>(a, b));
        pool.back()->lf = f;
        pool.back()->real = true;
        return pool.back().get();
    };
    // Takes an edge that drops out of a loop off the polygons as well, so that no later face picks
    // it up from a slot.
    auto clearSlots = [&](TBMEdge* e) {
        for (Poly& p : polys)
            for (TBMEdge*& s : p.slot)
                if (s == e) s = nullptr;
    };
    // Polygons wound the same way walk their common edge in opposite directions, so the partner
    // has epi followed by spi. k returns which of its sides that is, and the first match counts;
    // -1 means the edge is a border of the mesh.
    auto neighbour = [&](const TBMEdge* e, int& k) -> int {
        for (std::size_t b = 0; b < polys.size(); ++b)
            for (int c = 0; c < K; ++c)
                if (polys[b].c[c] == e->epi && polys[b].c[(c + 1) % K] == e->spi) {
                    k = c;
                    return static_cast<int>(b);
                }
        return -1;
    };
    for (std::size_t a = 0; a < polys.size(); ++a) {
        if (polys[a].used) continue;
        polys[a].used = true;
        BMFaces.push_back(std::make_unique<TBMFace>(static_cast<int>(BMFaces.size())));
        TBMFace* F = BMFaces.back().get();
        F->N = polys[a].N;
        F->FP = polys[a].c[0];
        auto& loop = F->Contours[0];
        for (int k = 0; k < K; ++k) {
            // A filled slot holds an edge that another face made as its left face and left here on
            // reaching this polygon. The new face becomes its right face instead of making a
            // second edge.
            TBMEdge*& s = polys[a].slot[k];
            if (s)
                s->rf = F;
            else
                s = newEdge(polys[a].c[k], polys[a].c[(k + 1) % K], F);
            loop.push_back(s);
        }
        // Merge the neighbours of one plane into the face; share the other edges.
        for (std::size_t i = 0; i < loop.size() && i < 8 * polys.size() + 8;) {
            TBMEdge* e = loop[i];
            // An edge with a right face is settled. The walk goes on until the loop has no edge
            // left to settle, including those that merging puts in on the way.
            if (e->rf) {
                ++i;
                continue;
            }
            int k = 0;
            const int b = neighbour(e, k);
            if (b < 0) {
                ++i;
                continue;
            }
            Poly& nb = polys[static_cast<std::size_t>(b)];
            // A neighbour that shares an edge and has the same normal lies in the same plane, so
            // comparing directions is enough. The shared edge gives way to the neighbour's other
            // sides, starting with the one after k: in a triangle, ab is replaced by ac and cb,
            // which keeps the loop connected. i stays put so that the new edges are examined next.
            if (!nb.used && Vec3DSameDirection(F->N, nb.N, tol)) {
                loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(i));
                clearSlots(e);
                nb.used = true;
                for (int j = 1; j < K; ++j) {
                    const int c = (k + j) % K;
                    TBMEdge*& s = nb.slot[c];
                    if (s)
                        s->rf = F;
                    else
                        s = newEdge(nb.c[c], nb.c[(c + 1) % K], F);
                    loop.insert(loop.begin() + static_cast<std::ptrdiff_t>(i + static_cast<std::size_t>(j) - 1), s);
                }
                continue;
            }
            // The neighbour lies in another plane or has been used before. If it has its own edge
            // object for this side, that one is kept and e is dropped; when both polygons belong
            // to this face, the same edge then stands in the loop twice.
            TBMEdge*& s = nb.slot[k];
            if (s && s != e) {
                loop[i] = s;
                clearSlots(e);
                e = s;
            } else {
                s = e;
            }
            // For an unused neighbour F is a stand-by value that marks the edge as settled. When
            // the neighbour gets its own face, that face finds the edge in its slot and overwrites
            // rf.
            e->rf = F;
            ++i;
        }
        // An edge standing twice encloses a hole: the edges between form an inner loop.
        std::vector<std::vector<TBMEdge*>> holes;
        for (bool found = true; found;) {
            found = false;
            for (std::size_t p = 0; p < loop.size() && !found; ++p)
                for (std::size_t q = p + 1; q < loop.size() && !found; ++q) {
                    if (loop[p] != loop[q]) continue;
                    found = true;
                    // From a loop a b x c d x e, the part c d becomes an inner contour and a b e
                    // remains. If nothing stands between the two x, they are simply cut out. The
                    // search restarts after a cut because the positions have shifted.
                    std::vector<TBMEdge*> hole(loop.begin() + static_cast<std::ptrdiff_t>(p + 1),
                                               loop.begin() + static_cast<std::ptrdiff_t>(q));
                    TBMEdge* twice = loop[p];
                    loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(p),
                               loop.begin() + static_cast<std::ptrdiff_t>(q + 1));
                    clearSlots(twice);
                    if (!hole.empty()) holes.push_back(std::move(hole));
                }
        }
        for (auto& h : holes) F->Contours.push_back(std::move(h));
    }
    // The edges in face order, each once; the dropped ones are freed with the pool.
    std::unordered_map<const TBMEdge*, std::size_t> at;
    // Moving a unique_ptr does not move the edge itself, so the plain pointers in the loops stay
    // valid while ownership passes from the pool to BMEdges.
    for (std::size_t i = 0; i < pool.size(); ++i) at[pool[i].get()] = i;
    for (auto& f : BMFaces)
        for (auto& c : f->Contours)
            for (TBMEdge* e : c) {
                auto it = at.find(e);
                // An edge moves when its left face comes up. Its pool entry is empty from then on,
                // which keeps an edge from being added twice.
                if (e->lf != f.get() || it == at.end() || !pool[it->second]) continue;
                BMEdges.push_back(std::move(pool[it->second]));
            }
    for (auto& f : BMFaces) f->D = -Vec3DDot(f->N, BMPoints[static_cast<std::size_t>(f->FP)]);
}

// Moves box planes, box corners, object points, axes and mesh in place. tm must have an inverse,
// because the normals need it. Axes are directions and go through tm itself, then back to unit
// length.
void TBoundingMeshObject::Transform(const TMatrix4x4D& tm) {
    // Planes by a point and the inverse transpose, so that a scaling mesh matrix keeps
    // unit normals and exact plane constants.
    const TMatrix4x4D nm = MatTranspose(MatInverse(tm));
    auto normal = [&](const TVector3D& n) { return Vec3DNormalize(MatTransformVector(nm, n)); };
    for (std::size_t i = 0; i < BPNormals.size() && i < BPDistances.size(); ++i) {
        // For a unit normal, N scaled by -D is a point of the plane. N = (0, 0, 1) with D = -2
        // gives (0, 0, 2); scaling by 3 moves it to (0, 0, 6) and the new D is -6. The point has
        // to be taken before N is overwritten.
        const TVector3D P = MatTransformPoint(tm, Vec3DScale(BPNormals[i], -BPDistances[i]));
        BPNormals[i] = normal(BPNormals[i]);
        BPDistances[i] = -Vec3DDot(BPNormals[i], P);
    }
    for (TVector3DArray* a : {&BPoints, &ObjPoints, &BMPoints})
        for (TVector3D& p : *a) p = MatTransformPoint(tm, p);
    for (TVector3D& a : ObjAxes) a = Vec3DNormalize(MatTransformVector(tm, a));
    for (auto& f : BMFaces) {
        f->N = normal(f->N);
        // D is taken from the corner already moved, so BMPoints must be transformed before the
        // faces. A negative FP becomes a huge number in the cast and is skipped like one past the
        // end.
        if (static_cast<std::size_t>(f->FP) < BMPoints.size())
            f->D = -Vec3DDot(f->N, BMPoints[static_cast<std::size_t>(f->FP)]);
    }
}

// Resets the used marks on this mesh's own crossing records and keeps the records. Trace does not
// take a record whose lf_proc is set, so the marks decide which crossings can still enter a
// contour.
void TBoundingMeshObject::ClearFlag() {
    for (auto& e : BMEdges)
        for (TBMIntersection& r : e->ia) r.lf_proc = r.rf_proc = false;
}

// ---------------------------------------------------------------------------
// Point and box tests
// ---------------------------------------------------------------------------

bool TBoundingMeshObject::IsPointInsideBPlanes(const TVector3D& pt) const {
    // The normals point outwards, so inside means at least eps behind each of the six planes; a
    // point on a plane is outside. With fewer than six planes no point is inside.
    const std::size_t n = std::min<std::size_t>({6, BPNormals.size(), BPDistances.size()});
    if (n < 6) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (Vec3DDot(BPNormals[i], pt) + BPDistances[i] > -eps) return false;
    return true;
}

// Tells whether bo's box lies in this object. Testing its corners is enough because box, sphere
// and cylinder are convex, and touching from within is allowed. The other types get false once the
// planes have passed, unless bplanes_only is set, so false is no proof that bo sticks out.
bool TBoundingMeshObject::IsInside(const TBoundingMeshObject& bo, bool bplanes_only) const {
    for (std::size_t i = 0; i < BPNormals.size() && i < BPDistances.size(); ++i)
        for (const TVector3D& P : bo.BPoints)
            if (Vec3DDot(BPNormals[i], P) + BPDistances[i] > eps) return false;
    if (bplanes_only || BOType == boBox) return true;
    const auto& O = ObjPoints;
    const auto& p = ObjParameters;
    if (BOType == boSphere && !O.empty() && p.size() >= 3) {
        const double r = std::max({p[0], p[1], p[2]});
        for (const TVector3D& P : bo.BPoints)
            if (Vec3DDistance(O[0], P) - r > eps) return false;
        return true;
    }
    // The distance is measured to the endless axis; the two ends were already covered by the plane
    // test above.
    if (BOType == boCylinder && O.size() >= 2 && !p.empty()) {
        const TVector3D axis = Vec3DNormalize(Vector3DFromTo(O[0], O[1]));
        for (const TVector3D& P : bo.BPoints)
            if (PointLineDistance3D(O[0], axis, P) - p[0] > eps) return false;
        return true;
    }
    return false;
}

// The points come in the order of the box faces, not along the segment. A segment that lies wholly
// inside the box meets no face and gives false, so a caller has to test its end points separately.
bool TBoundingMeshObject::IsLineIntersectBPlanes(const TVector3D& pt1, const TVector3D& pt2,
                                                 TVector3DArray& ipts) const {
    ipts.clear();
    if (BPNormals.size() < 6 || BPoints.size() < 8) return false;
    for (int i = 0; i < 6; ++i) {
        TVector3D X;
        // Faces 0, 2 and 4 contain corner 0 and faces 1, 3 and 5 contain corner 6, so these two
        // corners supply a point on each of the six planes.
        if (!IntersectSegmentPlane(BPoints[i % 2 == 0 ? 0 : 6], BPNormals[static_cast<std::size_t>(i)], pt1, pt2, X))
            continue;
        double s = 0, t = 0;
        const int* c = BoxFace[i];
        if (BilinearPatchParams(X, BPoints[static_cast<std::size_t>(c[0])], BPoints[static_cast<std::size_t>(c[1])],
                                BPoints[static_cast<std::size_t>(c[2])], BPoints[static_cast<std::size_t>(c[3])], s, t))
            ipts.push_back(X);
    }
    return !ipts.empty();
}

bool TBoundingMeshObject::IsPointInsideGeom(const TVector3D& P) const {
    const auto& O = ObjPoints;
    const auto& A = ObjAxes;
    const auto& p = ObjParameters;
    // Checks that there are enough points, axes and parameters for the type before they are
    // indexed; if not, the point counts as outside.
    auto needs = [&](std::size_t o, std::size_t a, std::size_t n) {
        return O.size() >= o && A.size() >= a && p.size() >= n;
    };
    switch (BOType) {
        case boSphere: return needs(1, 0, 3) && Vec3DDistance(O[0], P) - std::max({p[0], p[1], p[2]}) < -eps;
        case boBox:
        case boMesh: {
            if (BOType == boMesh && !IsPointInsideBPlanes(P)) return false;
            if (BOType == boBox) {
                // A box is convex, so lying more than tol behind its faces is the whole test,
                // without counting crossings.
                for (const auto& f : BMFaces)
                    if (Vec3DDot(f->N, P) + f->D > -tol) return false;
                return true;
            }
            // Parity of the crossings of the line from P along (1, 2, 3) with the faces.
            const TVector3D dir = Vec3DNormalize({1, 2, 3});
            int count = 0;
            for (const auto& f : BMFaces) {
                TVector3D X;
                if (!IntersectLinePlane(dir, P, f->N, BMPoints[static_cast<std::size_t>(f->FP)], X)) continue;
                // Dropping hits at or behind P turns the line into a ray. From inside a cube it
                // leaves through one face, which is odd; from outside it meets none or passes
                // through two, which is even.
                if (Vec3DDot(Vector3DFromTo(P, X), dir) <= eps) continue;
                bool in = false;
                for (std::size_t c = 0; c < f->Contours.size(); ++c) {
                    TVector3DArray pts;
                    // Takes the corner at which the loop enters each edge: spi if this face is on
                    // the left, epi if it is on the right. Using spi throughout would repeat or
                    // miss corners where the edges run in mixed directions.
                    for (const TBMEdge* g : f->Contours[c])
                        pts.push_back(BMPoints[static_cast<std::size_t>(g->lf == f.get() ? g->spi : g->epi)]);
                    const bool inside = pts.size() >= 3 && PointInPolygon3D(X, f->N, pts);
                    if (c == 0) {
                        in = inside;
                        if (!in) break;
                    } else if (inside) {
                        in = false;
                        break;
                    }
                }
                if (in) ++count;
            }
            return count % 2 == 1;
        }
        case boCylinder: {
            if (!needs(2, 0, 1) || BPNormals.size() < 6) return false;
            const TVector3D axis = Vec3DNormalize(Vector3DFromTo(O[0], O[1]));
            // Box planes 4 and 5 serve as the end caps. A point on a cap still counts as inside, a
            // point on the curved side does not.
            return PointLineDistance3D(O[0], axis, P) - p[0] < -eps &&
                   Vec3DDot(BPNormals[4], P) + BPDistances[4] <= eps &&
                   Vec3DDot(BPNormals[5], P) + BPDistances[5] <= eps;
        }
        case boConic: {
            // The radius interpolated at the point's height, and only between the ends.
            if (!needs(2, 0, 2)) return false;
            const TVector3D H = Vector3DFromTo(O[0], O[1]);
            const double h = Vec3DLength(H);
            if (h <= eps) return false;
            const TVector3D axis = Vec3DScale(H, 1 / h);
            const double t = Vec3DDot(Vector3DFromTo(O[0], P), axis) / h;
            return InsideConic(PointLineDistance3D(O[0], axis, P), t, p[0], p[1]);
        }
        case boExConic: {
            if (!needs(2, 1, 3) || p[2] <= eps) return false;
            const TVector3D F = ProjectPointOnLine3D(O[0], A[0], P);
            // d is how far the top centre O[1] is shifted from the point straight above the base.
            // For a base at the origin, axis (0, 0, 1), height 10 and O[1] = (4, 0, 10), d is (4,
            // 0, 0); at height 5, t is 0.5 and the section's centre is (2, 0, 5).
            const TVector3D d = Vector3DFromTo(Vec3DAdd(O[0], Vec3DScale(A[0], p[2])), O[1]);
            const double t = Vec3DDot(Vector3DFromTo(O[0], F), A[0]) / p[2];  // signed: below the base is < 0
            const TVector3D C = Vec3DAdd(F, Vec3DScale(d, t));
            return InsideConic(Vec3DDistance(C, P), t, p[0], p[1]);
        }
        case boTorus: {
            if (!needs(1, 2, 3)) return false;
            const double Y = PointLineDistance3D(O[0], A[1], P);
            // p[0] is the radius of the centre circle and p[1] that of the tube, so the distance
            // from the axis must lie between their difference and their sum. This also rejects
            // points near the axis of an open torus before a direction from the centre is needed.
            if (Y - (p[0] - p[1]) < -eps || Y - (p[0] + p[1]) > eps) return false;
            const TVector3D F = ProjectPointToPlaneAt(P, A[1], O[0]);
            const TVector3D C = Vec3DAdd(O[0], Vec3DScale(Vec3DNormalize(Vector3DFromTo(O[0], F)), p[0]));
            if (Vec3DDistance(C, P) - p[1] > eps) return false;
            // A full turn needs no angle test. Otherwise angles run from 0 at A[0] to 2 pi, so a
            // point just before the start has an angle near 2 pi and fails the upper limit.
            return TwoPi - p[2] <= eps || SweepOf(P, O[0], A[0], A[1]) <= p[2] + eps;
        }
        case boRing: {
            if (!needs(1, 2, 3) || !IsPointInsideBPlanes(P)) return false;
            const double Y = PointLineDistance3D(O[0], A[1], P);
            // For a ring p[0] and p[1] are the inner and outer radius, both included; the height
            // is bounded by the box planes tested above.
            if (Y - p[0] < -eps || Y - p[1] > eps) return false;
            return TwoPi - p[2] <= eps || SweepOf(P, O[0], A[0], A[1]) <= p[2] + eps;
        }
        case boExtruded: return IsPointInsideBPlanes(P);
        case boTransition: {
            if (!needs(1, 0, 2) || !IsPointInsideBPlanes(P) || BMPoints.size() < 6 || BPoints.size() < 8) return false;
            bool hit = false, answer = false;
            for (int k = 0; k < 4; ++k) {
                TVector3D I;
                const TVector3D& Bk = BMPoints[static_cast<std::size_t>(k)];
                // Extends the line from base corner k through P up to the top plane. What counts
                // is where it arrives there, and hits beside the top side of the box are passed
                // over.
                if (!IntersectLinePlane(Vec3DNormalize(Vector3DFromTo(Bk, P)), Bk, BPNormals[5], BMPoints[5], I))
                    continue;
                double s = 0, t = 0;
                if (!BilinearPatchParams(I, BPoints[4], BPoints[5], BPoints[6], BPoints[7], s, t)) continue;
                hit = true;
                if (std::fabs(p[0] - p[1]) < tol) {
                    answer = p[0] > Vec3DDistance(O[0], I);
                } else {
                    const TVector3D a1 = Vec3DNormalize(Vector3DFromTo(BMPoints[0], BMPoints[1]));
                    const TVector3D a2 = Vec3DNormalize(Vector3DFromTo(BMPoints[0], BMPoints[3]));
                    const TVector3D v = Vector3DFromTo(O[0], I);
                    // Stretching the second component by p[0] / p[1] turns the ellipse into a
                    // circle of radius p[0]. With p[0] = 4 and p[1] = 2, a point 2 along a2
                    // becomes 4 and lies just on the rim.
                    const TVector3D q =
                        Vec3DAdd(Vec3DProjection(a1, v), Vec3DScale(Vec3DProjection(a2, v), p[0] / p[1]));
                    if (Vec3DLength(q) - p[0] > eps) return false;
                    answer = true;
                }
            }
            // If no line reached the top side, the box planes that P passed at the start decide,
            // and P is inside.
            return hit ? answer : true;
        }
        default: return false;
    }
}

// ---------------------------------------------------------------------------
// Mesh against mesh
// ---------------------------------------------------------------------------

void TBoundingMeshObject::AddEdgeIPoint(TBMEdge& e, const TVector3D& start, std::uint32_t pind, TBMFace* iface,
                                        TBMFace* iface2, const TBOIntersection& boi) {
    TBMIntersection r;
    r.PIndex = pind;
    r.f = iface;
    r.f2 = iface2;
    const double d = Vec3DDistance(start, boi.IPoints[pind]);
    // Keeps the records of an edge in order of distance from its start: the new one goes in front
    // of the first that is farther by more than eps, so equal distances stay in order of arrival.
    // The records hold indexes into boi's points and make sense just with that boi.
    auto at = std::find_if(e.ia.begin(), e.ia.end(), [&](const TBMIntersection& x) {
        return Vec3DDistance(start, boi.IPoints[x.PIndex]) - d > eps;
    });
    e.ia.insert(at, r);
}

// Cuts edge e of bo with the faces of this mesh. The points go into boi, the records onto e. With
// edge_intersect, meetings with the edges of three- and four-sided loops are recorded too; without
// it such points are left out.
void TBoundingMeshObject::IntersectEdge(TBMEdge& e, const TBoundingMeshObject& bo, TBOIntersection& boi,
                                        bool edge_intersect, const TBMFaceGrid* grid) {
    const TVector3D S = bo.BMPoints[static_cast<std::size_t>(e.spi)], E = bo.BMPoints[static_cast<std::size_t>(e.epi)];
    const TVector3D dir = Vec3DNormalize(Vector3DFromTo(S, E));
    // Directions square to e that point into its left and right face. They decide further down
    // which face of this mesh goes with which side of e; a border edge has an empty vector on its
    // free side.
    const TVector3D nL = e.lf ? Vec3DCross(e.lf->N, dir) : TVector3D{};
    const TVector3D nR = e.rf ? Vec3DCross(dir, e.rf->N) : TVector3D{};
    // Marks faces that need no further test, indexed by ind, so ind must stay below the number of
    // faces. A contact also marks the face across the loop edge; otherwise that face would yield
    // the same point again.
    std::vector<char> done(BMFaces.size(), 0);
    auto point = [&](int i) -> const TVector3D& { return BMPoints[static_cast<std::size_t>(i)]; };
    auto add = [&](const TVector3D& X) {
        boi.AddIPoint(X);
        return static_cast<std::uint32_t>(boi.ipcount - 1);
    };
    std::vector<std::uint32_t> nearby;
    if (grid) grid->Candidates(S, E, nearby);
    const std::size_t count = grid ? nearby.size() : BMFaces.size();
    for (std::size_t k = 0; k < count; ++k) {
        TBMFace& F = *BMFaces[grid ? nearby[k] : k];
        if (done[static_cast<std::size_t>(F.ind)]) continue;
        TVector3D X;
        if (!IntersectSegmentPlane(point(F.FP), F.N, S, E, X)) continue;
        done[static_cast<std::size_t>(F.ind)] = 1;
        // The contact of the crossing with the loop edge g (a to b in loop direction).
        auto contact = [&](TBMEdge& g) {
            const bool fwd = g.lf == &F;
            const TVector3D a = point(fwd ? g.spi : g.epi), b = point(fwd ? g.epi : g.spi);
            const TVector3D v = Vector3DFromTo(a, b);
            TBMFace* G = fwd ? g.rf : g.lf;
            const TVector3D GN = G ? G->N : TVector3D{};
            const TVector3D mL = Vec3DNormalize(fwd ? Vec3DCross(F.N, v) : Vec3DCross(v, F.N));
            const TVector3D mR = G ? Vec3DNormalize(fwd ? Vec3DCross(v, GN) : Vec3DCross(GN, v)) : TVector3D{};
            const TVector3D w = Vector3DFromTo(a, X);
            // X lies on g if it is on g's line and its distances to both ends add up to the
            // length: 4 + 6 - 10 = 0 on an edge of length 10, but 12 + 2 - 10 = 4 beyond its end.
            if (!edge_intersect || Vec3DLength(Vec3DCross(v, w)) > eps) return false;
            if (!(Vec3DLength(w) + Vec3DDistance(X, b) - Vec3DLength(v) < eps)) return false;
            auto mark = [&] {
                if (G) done[static_cast<std::size_t>(G->ind)] = 1;
            };
            const double s1 = Vec3DDot(F.N, dir), s2 = G ? Vec3DDot(GN, dir) : 0;
            // Equal signs mean that e passes through the surface at g, going the same way through
            // both faces. Otherwise it touches a ridge, runs along one of the faces, or g has no
            // second face, and the code below decides.
            if ((s1 > eps && s2 > eps) || (s1 < -eps && s2 < -eps)) {
                const double lL = Vec3DDot(nL, mL), rL = Vec3DDot(nR, mL), lR = Vec3DDot(nL, mR), rR = Vec3DDot(nR, mR);
                if ((lL < eps && rL < eps) || (lR < eps && rR < eps)) return false;
                const std::uint32_t i = add(X);
                // In the record, f is the face chosen by the left side of e and f2 the one chosen
                // by its right side. They differ when the two faces of e meet different faces of
                // this mesh.
                if (lL > eps)
                    AddEdgeIPoint(e, S, i, &F, rL > eps ? &F : G, boi);
                else if (lR > eps)
                    AddEdgeIPoint(e, S, i, G, rR > eps ? G : &F, boi);
                mark();
                return true;
            }
            const TVector3D k = Vec3DNormalize(Vec3DCross(dir, v));
            const double t1 = Vec3DDot(nL, k), t2 = Vec3DDot(nR, k), t3 = Vec3DDot(k, mL), t4 = Vec3DDot(k, mR);
            if ((t1 > -eps && t2 > -eps && t3 < eps && t4 < eps) || (t1 < eps && t2 < eps && t3 > -eps && t4 > -eps))
                return false;
            const std::uint32_t i = add(X);
            // Two records at one point, each naming a single face twice, let one contour pass
            // through on F and another on G. In the other case a single record leads from one face
            // to the other.
            if ((t1 > eps && t2 > eps && t3 > eps) || (t1 < -eps && t2 < -eps && t3 < -eps)) {
                AddEdgeIPoint(e, S, i, &F, &F, boi);
                AddEdgeIPoint(e, S, i, G, G, boi);
            } else {
                AddEdgeIPoint(e, S, i, &F, G, boi);
            }
            mark();
            // Points and records are in place, yet the answer is false. The loop goes on, and the
            // strict side test below rejects a point lying on g, so it is not added a second time.
            return false;
        };
        bool u = false;
        for (std::size_t c = 0; c < F.Contours.size(); ++c) {
            auto& loop = F.Contours[c];
            const std::size_t n = loop.size();
            if (n >= 3 && n <= 4) {
                bool taken = false, outside = false;
                for (TBMEdge* g : loop) {
                    if (contact(*g)) {
                        taken = true;
                        break;
                    }
                    const bool fwd = g->lf == &F;
                    const TVector3D a = point(fwd ? g->spi : g->epi), b = point(fwd ? g->epi : g->spi);
                    if (Vec3DDot(F.N, Vec3DCross(Vector3DFromTo(a, b), Vector3DFromTo(a, X))) < -eps) {
                        outside = true;
                        break;
                    }
                }
                if (taken || outside) {
                    u = false;
                } else {
                    // Strictly inside every side of the (convex) loop; the triangles of a
                    // quad missed the points on their common diagonal.
                    TVector3DArray Q;
                    for (TBMEdge* g : loop) Q.push_back(point(g->lf == &F ? g->spi : g->epi));
                    u = true;
                    // The limit of +eps leaves out points on a side, while the test above let them
                    // pass as not outside. Those points belong to contact(), or to the pass in
                    // which edge contacts are on.
                    for (std::size_t k = 0; k < n && u; ++k) {
                        const TVector3D& p = Q[k];
                        const TVector3D& q = Q[(k + 1) % n];
                        u = Vec3DDot(F.N, Vec3DCross(Vector3DFromTo(p, q), Vector3DFromTo(p, X))) >= eps;
                    }
                }
            } else if (n >= 5) {
                TVector3DArray Q;
                for (TBMEdge* g : loop) Q.push_back(point(g->lf == &F ? g->spi : g->epi));
                u = PointInPolygon3D(X, F.N, Q);
            }
            if (c == 0 && !u) break;
            if (c > 0 && u) {
                u = false;
                break;
            }
        }
        // A crossing within one face names that face twice, so Trace keeps the same face on this
        // mesh when it moves on.
        if (u) AddEdgeIPoint(e, S, add(X), &F, &F, boi);
    }
}

// Follows the line common to F, a face beside e, and G, the face it cuts on the other mesh. The
// next point is a crossing on another edge of F that names G, or else one on an edge of G that
// names F. The caller must have added the first point before, since the current contour is read
// here.
void TBoundingMeshObject::Trace(TBMEdge* e, TBMFace* F, TBMFace* G, TBOIntersection& boi) const {
    // Each step takes one crossing record, so the walk is bounded by the points made.
    for (int steps = 0; F && G && steps <= boi.ipcount + 1; ++steps) {
        TBMEdge* taken = nullptr;
        TBMFace *nextF = nullptr, *nextG = nullptr;
        bool closed = false;
        for (auto& loop : F->Contours) {
            for (TBMEdge* g : loop) {
                if (g == e) continue;
                for (TBMIntersection& r : g->ia) {
                    if (r.f != G && r.f2 != G) continue;
                    if (r.lf_proc) {
                        const auto& cur = boi.fcontours.back();
                        // A used record matters just if it is the contour's own first point and
                        // more than two points have been gathered: then the ring is complete.
                        // Without the count the walk could turn straight back to its start.
                        if (cur.size() > 2 && cur.front() == r.PIndex) {
                            boi.CloseContour();
                            closed = true;
                            break;
                        }
                        continue;
                    }
                    r.lf_proc = true;
                    boi.AddCPoint(r.PIndex);
                    taken = g;
                    // The contour crosses g into the face on its other side. On the other mesh it
                    // goes to the second face named in the record, which is G itself for a
                    // crossing within a face. If g is a border, there is no next face and the walk
                    // ends.
                    nextF = g->lf == F ? g->rf : g->lf;
                    nextG = r.f == G ? r.f2 : r.f;
                    break;
                }
                if (taken || closed) break;
            }
            if (taken || closed) break;
        }
        if (closed) return;
        if (taken) {
            e = taken;
            F = nextF;
            G = nextG;
            continue;
        }
        if (!e) break;
        // With e empty, no edge is left out of the search on the other mesh. If that search finds
        // nothing either, the test above ends the walk in the next round.
        std::swap(F, G);  // look for crossings of the other mesh's edges with F
        e = nullptr;
    }
    // An open end: the next contour starts on its own.
    if (!boi.fcontours.empty() && !boi.fcontours.back().empty()) boi.CloseContour();
}

// Gets a status from the boxes first and, if wanted, contours from the meshes after that. bo is
// changed as well: its edges receive crossing records, which index the points of the returned
// result. indexed switches on the face grids, which cut down the faces tried.
TBOIntersection TBoundingMeshObject::CalcIntersection(TBoundingMeshObject& bo, bool bplanes_only, bool indexed) {
    TBOIntersection r;
    if (BPNormals.size() < 6 || bo.BPoints.size() < 8) return r;
    int inside = 0;
    bool in[8] = {};
    for (int k = 0; k < 8; ++k) in[k] = true;
    for (int i = 0; i < 6; ++i) {
        bool allOut = true;
        for (int k = 0; k < 8; ++k) {
            const double d = Vec3DDot(BPNormals[static_cast<std::size_t>(i)], bo.BPoints[static_cast<std::size_t>(k)]) +
                             BPDistances[static_cast<std::size_t>(i)];
            // A corner on or close to a plane counts as out. If one plane has all eight corners
            // out, it separates the boxes and the answer is final.
            if (d < -tol)
                allOut = false;
            else
                in[k] = false;
        }
        if (allOut) {
            r.Status = boisOutside;
            return r;
        }
    }
    for (bool b : in) inside += b ? 1 : 0;
    r.Status = inside == 8 ? boisInside : inside == 0 ? boisOutside : boisIntersect;
    auto edgesCross = [](const TBoundingMeshObject& box, const TBoundingMeshObject& by) {
        TVector3DArray pts;
        for (int q = 0; q < 4; ++q) {
            bool hit = false;
            for (int k = 0; k < 3; ++k) {
                int a = 0, b = 0;
                BoxEdge(q, k, a, b);
                if (by.IsLineIntersectBPlanes(box.BPoints[static_cast<std::size_t>(a)],
                                              box.BPoints[static_cast<std::size_t>(b)], pts))
                    hit = true;
            }
            if (hit) return true;
        }
        return false;
    };
    // Corners alone can miss a crossing: a thin bar pushed through the box has none inside, yet
    // its edges cut two box faces. The test is made both ways, because either box can be the one
    // whose edges pierce the other.
    if (r.Status != boisInside) {
        if (edgesCross(bo, *this))
            r.Status = boisIntersect;
        else if (bo.BPNormals.size() >= 6 && edgesCross(*this, bo))
            r.Status = boisIntersect;
    }
    if (bplanes_only || (r.Status != boisInside && r.Status != boisIntersect)) return r;
    auto mark = [](TBoundingMeshObject& m, const TBoundingMeshObject& by) {
        // A point inside the other object gets its own index, the others -1. near() reads this
        // array, so mark() has to run for a mesh before its edges are chosen.
        m.ip_indices.assign(m.BMPoints.size(), -1);
        for (std::size_t i = 0; i < m.BMPoints.size(); ++i)
            if (by.IsPointInsideGeom(m.BMPoints[i])) m.ip_indices[i] = static_cast<int>(i);
    };
    auto near = [](const TBoundingMeshObject& m, const TBMEdge& e, const TBoundingMeshObject& by) {
        const TVector3D& S = m.BMPoints[static_cast<std::size_t>(e.spi)];
        const TVector3D& E = m.BMPoints[static_cast<std::size_t>(e.epi)];
        TVector3DArray pts;
        // Sorts out edges far from the other mesh. The segment test catches an edge that passes
        // through the box with both ends outside, and the last two tests catch one that lies
        // wholly within it.
        return m.ip_indices[static_cast<std::size_t>(e.spi)] >= 0 ||
               m.ip_indices[static_cast<std::size_t>(e.epi)] >= 0 || by.IsLineIntersectBPlanes(S, E, pts) ||
               by.IsPointInsideBPlanes(S) || by.IsPointInsideBPlanes(E);
    };
    std::unique_ptr<TBMFaceGrid> own, other;
    if (indexed) {
        own = std::make_unique<TBMFaceGrid>(*this);
        other = std::make_unique<TBMFaceGrid>(bo);
    }
    mark(bo, *this);
    // bo's edges are cut with this mesh's faces, with edge contacts off; below, this mesh's edges
    // are cut with bo's faces, with contacts on. A meeting of two edges is thus recorded by
    // contact() in one pass, not in both. The grid handed over is that of the mesh whose faces are
    // cut.
    for (auto& e : bo.BMEdges)
        if (near(bo, *e, *this)) IntersectEdge(*e, bo, r, false, own.get());
    mark(*this, bo);
    for (auto& e : BMEdges)
        if (near(*this, *e, bo)) bo.IntersectEdge(*e, *this, r, true, other.get());
    // Contours start at crossings on this mesh's edges, then at those left on bo's (a
    // contour made only of bo's edges crossing this mesh's faces was lost).
    for (auto* edges : {&BMEdges, &bo.BMEdges})
        for (auto& e : *edges)
            for (std::size_t k = 0; k < e->ia.size(); ++k) {
                TBMIntersection& rec = e->ia[k];
                // A record used by an earlier trace already belongs to a contour. The mark is set
                // before Trace runs, because Trace recognises the closing point as a used record.
                if (rec.lf_proc) continue;
                rec.lf_proc = true;
                r.AddCPoint(rec.PIndex);
                Trace(e.get(), e->lf, rec.f, r);
            }
    // Removes an empty contour left at the end and lowers the count with it.
    if (r.ccount > 0 && !r.fcontours.empty() && r.fcontours.back().empty()) {
        r.fcontours.pop_back();
        --r.ccount;
    }
    return r;
}

// Works on the boxes alone: clips the twelve box edges of bo to this box and joins the pieces into
// one polygon per side of bo. They are appended to igeom, whose earlier contents stay.
TBOIntersectionStatus TBoundingMeshObject::CalcIntersection2(
    const TBoundingMeshObject& bo, std::vector<std::unique_ptr<TP_LinearGeometry>>& igeom) const {
    if (bo.BPoints.size() < 8) return boisUnknown;
    TBOIntersectionStatus status = boisUnknown;
    bool in[8];
    for (int k = 0; k < 8; ++k) {
        // The first corner sets inside or outside, a later one that disagrees makes it
        // boisIntersect, and that stays: the corners in, in, out end at boisIntersect.
        in[k] = IsPointInsideBPlanes(bo.BPoints[static_cast<std::size_t>(k)]);
        if (in[k])
            status = status == boisUnknown ? boisInside : status == boisOutside ? boisIntersect : status;
        else
            status = status == boisUnknown ? boisOutside : status == boisInside ? boisIntersect : status;
    }
    // Edge 3q: corner q to q + 1; 3q + 1: q to q + 4; 3q + 2: q + 4 to (q + 1) + 4.
    struct Seg {
        int a = 0, b = 0;
        bool hasS = false, hasE = false;
        TVector3D S, E;
    } seg[12];
    for (int q = 0; q < 4; ++q)
        for (int k = 0; k < 3; ++k) BoxEdge(q, k, seg[3 * q + k].a, seg[3 * q + k].b);
    for (Seg& g : seg) {
        // S and E bound the part of the edge that is kept. With both corners inside that is the
        // whole edge; with both outside it stays empty unless crossings are found below.
        if (in[g.a]) g.hasS = true, g.S = bo.BPoints[static_cast<std::size_t>(g.a)];
        if (in[g.b]) g.hasE = true, g.E = bo.BPoints[static_cast<std::size_t>(g.b)];
    }
    if (status != boisInside) {
        TVector3DArray pts;
        for (Seg& g : seg) {
            if (!IsLineIntersectBPlanes(bo.BPoints[static_cast<std::size_t>(g.a)],
                                        bo.BPoints[static_cast<std::size_t>(g.b)], pts))
                continue;
            status = boisIntersect;
            // One corner is inside, so the crossing takes the place of the outer one.
            if (in[g.a]) {
                g.hasE = true, g.E = pts[0];
            } else if (in[g.b]) {
                g.hasS = true, g.S = pts[0];
            } else {
                // Both corners outside: the part between the two crossings (a single
                // crossing touches the box at one point).
                g.hasS = g.hasE = true;
                g.S = pts[0];
                g.E = pts.size() > 1 ? pts[1] : pts[0];
            }
        }
    }
    if (status != boisIntersect && status != boisInside) return status;
    auto polygon = [&](std::initializer_list<std::pair<int, bool>> edges) {
        TVector3DArray v;
        auto put = [&](const TVector3D& p) {
            if (v.empty() || !Vec3DEqualTol(v.back(), p, eps)) v.push_back(p);
        };
        for (auto [i, forward] : edges) {
            const Seg& g = seg[i];
            // An edge with no part inside is left out, and the pieces on either side of the gap
            // are joined directly. If one end is known, it stands for both, and put() merges the
            // two equal points.
            if (!g.hasS && !g.hasE) continue;
            const TVector3D& s = g.hasS ? g.S : g.E;
            const TVector3D& e = g.hasE ? g.E : g.S;
            put(forward ? s : e);
            put(forward ? e : s);
        }
        if (v.size() > 1 && Vec3DEqualTol(v.back(), v.front(), eps)) v.pop_back();
        // A side of bo of which fewer than three different corners remain gives no polygon.
        if (v.size() > 2) igeom.push_back(TPG_Polyline::Polygon(v, true));
    };
    // The flag tells whether an edge is walked from a to b or back, so that the pieces follow one
    // another. For q = 0 the edges 0, 4, 2 and 1 give the corners 0, 1, 5, 4 and back to 0.
    for (int q = 0; q < 4; ++q)
        polygon({{3 * q, true}, {3 * ((q + 1) % 4) + 1, true}, {3 * q + 2, false}, {3 * q + 1, false}});
    // The sides with corners 0..3 and 4..7 are walked in opposite directions: 1, 0, 3, 2 here and
    // 4, 5, 6, 7 below.
    polygon({{0, false}, {9, false}, {6, false}, {3, false}});
    polygon({{2, true}, {5, true}, {8, true}, {11, true}});
    return status;
}

// ---------------------------------------------------------------------------
// Face grid
// ---------------------------------------------------------------------------

namespace {

TRange3D Widened(const TRange3D& r, double m) {
    return {r.Xmin - m, r.Ymin - m, r.Zmin - m, r.Xmax + m, r.Ymax + m, r.Zmax + m};
}

// Boxes that merely touch count as meeting, so a flat box or a segment along an axis, with no
// extent in some direction, is still found.
bool Meets(const TRange3D& a, const TRange3D& b) {
    return a.Xmin <= b.Xmax && b.Xmin <= a.Xmax && a.Ymin <= b.Ymax && b.Ymin <= a.Ymax && a.Zmin <= b.Zmax &&
           b.Zmin <= a.Zmax;
}

// Cells per axis at most, and cells in all at most this many per face.
constexpr int MaxCellsPerAxis = 256;
constexpr double CellsPerFace = 2;

}  // namespace

// Sorts the faces of a mesh into a uniform grid by their widened boxes. The boxes are copies taken
// now, so the grid no longer fits once the mesh has been moved or rebuilt.
TBMFaceGrid::TBMFaceGrid(const TBoundingMeshObject& m) {
    const std::size_t nf = m.BMFaces.size();
    FBoxes.resize(nf);
    FStamp.assign(nf, 0);
    double longest = 0, sizes = 0;
    for (std::size_t i = 0; i < nf; ++i) {
        TRange3D r{};
        bool first = true;
        for (const auto& loop : m.BMFaces[i]->Contours)
            for (const TBMEdge* g : loop)
                for (int k : {g->spi, g->epi}) {
                    const TVector3D& p = m.BMPoints[static_cast<std::size_t>(k)];
                    if (first)
                        r = Range3DFromPoint(p);
                    else
                        Range3DAddPoint(r, p);
                    first = false;
                }
        const TVector3D& fp = m.BMPoints[static_cast<std::size_t>(m.BMFaces[i]->FP)];
        // A face without edges gets a box from FP alone; otherwise FP is added to the box of the
        // loops.
        if (first)
            r = Range3DFromPoint(fp);
        else
            Range3DAddPoint(r, fp);
        FBoxes[i] = r;
        const double ext = std::max({r.Xmax - r.Xmin, r.Ymax - r.Ymin, r.Zmax - r.Zmin});
        longest = std::max(longest, ext);
        sizes += ext;
    }
    // A crossing taken on a loop edge lies within sqrt(eps L / 2) of it (L its length);
    // a point inside a loop lies inside its box; a segment's crossing at most eps beyond it.
    const double margin = 2 * std::sqrt(eps * (std::sqrt(3.0) * longest + 1)) + BoxSlack;
    // The margin is worked out from the longest face extent: sqrt(3) times it bounds the diagonal
    // of a face box and so the length of an edge. A smaller margin could hide a face that
    // IntersectEdge would have accepted.
    for (TRange3D& r : FBoxes) r = Widened(r, margin);
    if (nf == 0) return;
    FBox = FBoxes[0];
    for (const TRange3D& r : FBoxes) FBox = Range3DUnion(FBox, r);
    const double ext[3] = {FBox.Xmax - FBox.Xmin, FBox.Ymax - FBox.Ymin, FBox.Zmax - FBox.Zmin};
    // The average face extent is the first cell size, so a typical face covers few cells. The
    // floor keeps the divisions by FCell valid when the faces shrink to points.
    FCell = std::max(sizes / static_cast<double>(nf), CellFloor);
    // Coarser cells until the grid stays within its bounds.
    for (;;) {
        double cells = 1;
        for (int a = 0; a < 3; ++a) {
            FN[a] = std::clamp(static_cast<int>(std::ceil(ext[a] / FCell)), 1, MaxCellsPerAxis);
            cells *= FN[a];
        }
        // For 100 faces the limit is 208 cells, so a grid of 10 by 10 by 10 is too fine and the
        // cell grows by a quarter until it fits. The loop ends because a large enough cell leaves
        // one cell per axis.
        if (cells <= CellsPerFace * static_cast<double>(nf) + 8) break;
        FCell *= 1.25;
    }
    auto cellRange = [&](const TRange3D& r, int lo[3], int hi[3]) {
        const double mn[3] = {r.Xmin, r.Ymin, r.Zmin}, mx[3] = {r.Xmax, r.Ymax, r.Zmax};
        const double o[3] = {FBox.Xmin, FBox.Ymin, FBox.Zmin};
        for (int a = 0; a < 3; ++a) {
            // Positions past the last cell fall into it, which matters when the cell count is cut
            // to its maximum. Candidates has to use the same mapping, or it would look in other
            // cells than those filled here.
            lo[a] = std::clamp(static_cast<int>(std::floor((mn[a] - o[a]) / FCell)), 0, FN[a] - 1);
            hi[a] = std::clamp(static_cast<int>(std::floor((mx[a] - o[a]) / FCell)), 0, FN[a] - 1);
        }
    };
    const std::size_t cells = static_cast<std::size_t>(FN[0]) * FN[1] * FN[2];
    auto cellOf = [&](int x, int y, int z) {
        return (static_cast<std::size_t>(z) * FN[1] + static_cast<std::size_t>(y)) * FN[0] +
               static_cast<std::size_t>(x);
    };
    // The first pass counts the faces per cell, shifted by one place; the second fills the list.
    // Cell c then owns FItems from FStart[c] up to FStart[c + 1].
    FStart.assign(cells + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::uint32_t> fill;
        if (pass == 1) {
            // Running sums turn counts into start positions: 2, 0 and 3 faces become 0, 2, 2, 5,
            // and the middle cell is empty. Filling advances a copy, so FStart keeps the starts.
            for (std::size_t c = 0; c < cells; ++c) FStart[c + 1] += FStart[c];
            FItems.resize(FStart[cells]);
            fill.assign(FStart.begin(), FStart.end() - 1);
        }
        for (std::size_t i = 0; i < nf; ++i) {
            int lo[3], hi[3];
            cellRange(FBoxes[i], lo, hi);
            for (int z = lo[2]; z <= hi[2]; ++z)
                for (int y = lo[1]; y <= hi[1]; ++y)
                    for (int x = lo[0]; x <= hi[0]; ++x) {
                        const std::size_t c = cellOf(x, y, z);
                        if (pass == 0)
                            ++FStart[c + 1];
                        else
                            FItems[fill[c]++] = static_cast<std::uint32_t>(i);
                    }
        }
    }
}

// Lists the faces whose widened box meets the box of the segment S to E. It may name faces that
// the segment misses, since the exact test follows in IntersectEdge. The stamps change during a
// query, so one grid must not be queried from two threads at once.
void TBMFaceGrid::Candidates(const TVector3D& S, const TVector3D& E, std::vector<std::uint32_t>& out) const {
    out.clear();
    if (FBoxes.empty()) return;
    TRange3D seg = Range3DFromPoint(S);
    Range3DAddPoint(seg, E);
    if (!Meets(seg, FBox)) return;
    const double mn[3] = {seg.Xmin, seg.Ymin, seg.Zmin}, mx[3] = {seg.Xmax, seg.Ymax, seg.Zmax};
    const double o[3] = {FBox.Xmin, FBox.Ymin, FBox.Zmin};
    int lo[3], hi[3];
    double cells = 1;
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::clamp(static_cast<int>(std::floor((mn[a] - o[a]) / FCell)), 0, FN[a] - 1);
        hi[a] = std::clamp(static_cast<int>(std::floor((mx[a] - o[a]) / FCell)), 0, FN[a] - 1);
        cells *= hi[a] - lo[a] + 1;
    }
    // When the segment's box covers at least as many cells as there are faces, testing each face
    // box directly costs no more. That list comes out in rising order and needs neither stamps nor
    // sorting.
    if (cells >= static_cast<double>(FBoxes.size())) {
        // A segment across much of the grid: every face's box alone.
        for (std::size_t i = 0; i < FBoxes.size(); ++i)
            if (Meets(seg, FBoxes[i])) out.push_back(static_cast<std::uint32_t>(i));
        return;
    }
    // A face that spans several cells is taken once per query: its stamp equals the current pass
    // number as soon as it has been seen. When the counter wraps to 0, old stamps could match new
    // numbers, so they are cleared and counting restarts at 1.
    if (++FPass == 0) {
        std::fill(FStamp.begin(), FStamp.end(), 0);
        FPass = 1;
    }
    for (int z = lo[2]; z <= hi[2]; ++z)
        for (int y = lo[1]; y <= hi[1]; ++y)
            for (int x = lo[0]; x <= hi[0]; ++x) {
                const std::size_t c = (static_cast<std::size_t>(z) * FN[1] + static_cast<std::size_t>(y)) * FN[0] +
                                      static_cast<std::size_t>(x);
                for (std::uint32_t k = FStart[c]; k < FStart[c + 1]; ++k) {
                    const std::uint32_t i = FItems[k];
                    if (FStamp[i] == FPass) continue;
                    FStamp[i] = FPass;
                    if (Meets(seg, FBoxes[i])) out.push_back(i);
                }
            }
    // Cells deliver the faces in mixed order. IntersectEdge marks neighbours as done while it goes
    // along, so its result depends on the order of faces; sorting gives the same order as the walk
    // without a grid.
    std::sort(out.begin(), out.end());
}

}  // namespace cvp
