/*
 * Checks the behaviour that geometry kinds inherit from TP_Geometry and TP_LinearGeometry: the
 * pick record, owner, events, selection names, kept render mesh and the rule for vertex indices.
 * Small subclasses expose the base code directly, and TestCurve counts how often the base calls
 * Validate and Rebuild. Operations without a base implementation are expected to throw
 * EAbstractError rather than return a default. GL calls go through a GLScope to a recorder, so the
 * selection test reads back call names and arguments. The closing test covers the 2D line and
 * polyline.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/geometry/P_2DLinearGeometry.h"
#include "engine/geometry/P_LinearGeometry.h"
#include "engine/geometry/PG_2DLine.h"
#include "engine/geometry/PG_2DPolyline.h"
#include "platform/gl/GLRecorder.h"

namespace cvp {
namespace {

// A kind that provides nothing of its own.
class BareGeometry : public TP_Geometry {};

// A curve whose vertex list and flags a test sets directly.
class TestCurve : public TP_LinearGeometry {
public:
    // Writes the inherited fields directly instead of going through SetVertex, so a new curve
    // starts with both counters at 0.
    explicit TestCurve(TVector3DArray v, bool closed = false) {
        FVertices = std::move(v);
        FClosed = closed;
    }
    void SetCurved(bool c) { FCurved = c; }
    int rebuilds = 0, validations = 0;
    // Both overrides only count and do not call the base, so a test sees how often an edit
    // triggers them and nothing else changes.
    void Validate() override { ++validations; }
    void Rebuild() override { ++rebuilds; }
};

class TestOwner : public TGeometryOwner {
public:
    // Every transform hands its input back, so coordinates are the same with or without this
    // owner.
    TMatrix4x4D GetModelTM() const override { return IdentityMatrix; }
    TVector3D RecalcVertex3D(const TVector3D& V, const TP_Geometry*) const override { return V; }
    TVector3D RecalcAxe3D(const TVector3D& V) const override { return V; }
    TVector3F RecalcAxe3F(const TVector3F& V) const override { return V; }
    bool IsLinearElement() const override { return true; }
};

TEST(P_Geometry, StartsInvalidWithItselfInItsRecord) {
    BareGeometry g;
    EXPECT_TRUE(g.IsInvalid());
    // Obj leads from the record back to its geometry; picking depends on this link to turn a
    // selection name into an object.
    EXPECT_EQ(g.ConstructData().Obj, &g);
    EXPECT_EQ(g.ConstructData().Data, nullptr);
    EXPECT_EQ(g.Owner(), nullptr);
    EXPECT_EQ(g.RenderMesh(), nullptr);
}

TEST(P_Geometry, BaseAnswersAndAbstractCalls) {
    BareGeometry g;
    TVOManager pool;
    EXPECT_FALSE(g.IsPointInside({0, 0, 0}));
    EXPECT_EQ(g.GetArea(false), 0);
    EXPECT_EQ(g.CalcVolume(1, false), 0);
    EXPECT_EQ(g.PrepareRenderMesh(pool, 1, 0, 0, 0, false), nullptr);
    // The bounding object exists even for a bare kind and merely has empty lists, so it can be
    // dereferenced without a null check.
    auto bo = g.GetBoundingObject();
    EXPECT_TRUE(bo->Normals.empty());
    EXPECT_TRUE(bo->Distances.empty());
    EXPECT_TRUE(bo->Points.empty());
    EXPECT_THROW(g.Clone(), EAbstractError);
    EXPECT_THROW(g.GetRange(), EAbstractError);
    EXPECT_THROW(g.Translate({1, 0, 0}, false), EAbstractError);
    EXPECT_THROW(g.Mirror({0, 0, 0}, {1, 0, 0}), EAbstractError);
    EXPECT_THROW(g.Draw(false, false, false, 0, false), EAbstractError);
    EXPECT_THROW(g.Draw2(false, false, false, 0, 0, 0, 0, 1, false), EAbstractError);
    g.Validate();  // the optional operations do nothing
    g.Rebuild();
    g.ProjectToXYPlane();
}

// A kind that builds render meshes through the base's reuse contract.
class MeshGeometry : public TP_Geometry {
public:
    std::shared_ptr<TP_RenderMesh> PrepareRenderMesh(TVOManager& rdm, int, double, double, double,
                                                     bool external_store) override {
        // This has to come before the push_back: it hands out the kept mesh already emptied, or a
        // separate one for external storage. Without the emptying, a second call would leave two
        // primitives in the kept mesh.
        auto mesh = AcquireRenderMesh(external_store);
        auto prim = std::make_unique<TP_RenderPrimitive>(rmShaded, GL_TRIANGLES);
        // The array is requested from the pool by name, which is why the kept and the external
        // mesh end up with the same one.
        prim->va = rdm.GetSimpleArray(satVertex, "MESH_VERT");
        mesh->rpa.push_back(std::move(prim));
        return mesh;
    }
};

TEST(P_Geometry, RenderMeshIsKeptAndReusedUnlessExternal) {
    MeshGeometry g;
    TVOManager pool;
    auto kept = g.PrepareRenderMesh(pool, 1, 0, 0, 0, false);
    EXPECT_EQ(g.RenderMesh(), kept);
    auto again = g.PrepareRenderMesh(pool, 1, 0, 0, 0, false);
    EXPECT_EQ(again, kept);
    EXPECT_EQ(kept->rpa.size(), 1u);  // emptied before it was refilled
    auto external = g.PrepareRenderMesh(pool, 1, 0, 0, 0, true);
    EXPECT_NE(external, kept);
    EXPECT_EQ(g.RenderMesh(), kept);
    EXPECT_EQ(external->rpa[0]->va, kept->rpa[0]->va);  // the same shared array
}

TEST(P_Geometry, OwnerIsSetOnceAndSuppliesTheModelMatrix) {
    BareGeometry g;
    TestOwner first, second;
    g.SetOwner(&first);
    g.OnGetModelTM = [&first] { return first.GetModelTM(); };
    // A later owner is ignored without an exception; the first one stays.
    g.SetOwner(&second);
    EXPECT_EQ(g.Owner(), &first);
    EXPECT_EQ(g.OnGetModelTM(), IdentityMatrix);
}

// An owner whose matrix a test moves.
class MovingOwner : public TestOwner {
public:
    TMatrix4x4D GetModelTM() const override { return MatTranslation({Shift, 0, 0}); }
    double Shift = 0;
};

TEST(P_Geometry, EventsHoldAFunctionOrFollowTheOwner) {
    BareGeometry g;
    EXPECT_FALSE(g.OnGetModelTM);
    EXPECT_FALSE(g.OnGetOrigin);
    MovingOwner owner;
    g.OnGetModelTM.Follow(owner);
    ASSERT_TRUE(g.OnGetModelTM);
    owner.Shift = 4;
    EXPECT_EQ(g.OnGetModelTM(), MatTranslation({4, 0, 0}));  // asked each time, not kept
    // Assigning a function replaces the link to the owner, so the change of Shift to 5 no longer
    // shows in the answer.
    g.OnGetModelTM = [] { return MatTranslation({0, 2, 0}); };
    owner.Shift = 5;
    EXPECT_EQ(g.OnGetModelTM(), MatTranslation({0, 2, 0}));
    g.OnGetModelTM = nullptr;
    EXPECT_FALSE(g.OnGetModelTM);

    // A copy carries its own function: emptying the first leaves the copy answering.
    double x = 1;
    // x is captured by reference. The copy answering 3 after x changes shows that it holds the
    // function itself and not a point computed earlier.
    g.OnGetOrigin = [&x] { return TVector3D{x, 0, 0}; };
    TPGetGeometryOriginEvent copy = g.OnGetOrigin;
    g.OnGetOrigin = nullptr;
    x = 3;
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy().x, 3);
    EXPECT_FALSE(g.OnGetOrigin);
    g.OnGetOrigin = std::function<TVector3D()>();  // an empty function leaves the event empty
    EXPECT_FALSE(g.OnGetOrigin);
}

TEST(P_Geometry, SelectionNamesSplitTheValueAndLeadBackToTheRecord) {
    GLRecorder gl;
    GLScope scope(gl);
    // A selection name is 64 bits wide but GL names have 32, so it takes two stack entries:
    // LoadName puts the high half (1) in place of the top entry and PushName adds the low half
    // (2). A single PopName removes the low half and leaves an entry for the next LoadName to
    // replace.
    TP_Geometry::LoadName((std::uint64_t{1} << 32) + 2);
    TP_Geometry::PopName();
    ASSERT_EQ(gl.Sequence(), (std::vector<std::string>{"LoadName", "PushName", "PopName"}));
    EXPECT_EQ(gl.Calls()[0].Args[0], 1);
    EXPECT_EQ(gl.Calls()[1].Args[0], 2);

    BareGeometry g;
    const std::uint64_t name = TP_Geometry::NameOf(&g.ConstructData());
    const TConstructData* back =
        TP_Geometry::RecordOfName(static_cast<std::uint32_t>(name >> 32), static_cast<std::uint32_t>(name));
    EXPECT_EQ(back, &g.ConstructData());
    EXPECT_EQ(back->Obj, &g);
}

TEST(P_LinearGeometry, IndexRuleOfVertices) {
    // With five vertices the index wraps round: -1 becomes 4, 7 becomes 2 and 5 becomes 0.
    TestCurve five({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    EXPECT_EQ(five.GetVertex(-1).x, 4);
    EXPECT_EQ(five.GetVertex(7).x, 2);
    EXPECT_EQ(five.GetVertex(5).x, 0);
    // With two vertices the index is clamped instead: 5 gives the last vertex and -3 the first,
    // where wrapping would give vertex 1.
    TestCurve two({{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(two.GetVertex(5).x, 1);
    EXPECT_EQ(two.GetVertex(-3).x, 0);
    TestCurve one({{7, 0, 0}});
    EXPECT_EQ(one.GetVertex(99).x, 7);
    TestCurve none({});
    EXPECT_EQ(none.GetVertex(0), ZeroVector3D);
    none.SetVertex(0, {1, 1, 1});  // ignored
    EXPECT_EQ(none.VertsCount(), 0);

    // Writing follows the same wrapping as reading. One edit runs Validate and Rebuild once each,
    // and the reads above ran neither.
    five.SetVertex(-1, {9, 9, 9});
    EXPECT_EQ(five.Vertices()[4], (TVector3D{9, 9, 9}));
    EXPECT_EQ(five.validations, 1);
    EXPECT_EQ(five.rebuilds, 1);
}

TEST(P_LinearGeometry, SegmentsAndEndPoints) {
    TestCurve open({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    TestCurve closed({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true);
    EXPECT_EQ(open.SCount(), 3);
    EXPECT_EQ(closed.SCount(), 4);
    // An empty open curve reports -1 segments, one fewer than its vertices, so a caller cannot
    // assume a count of at least 0.
    EXPECT_EQ(TestCurve({}).SCount(), -1);
    for (TestCurve* c : {&open, &closed}) {
        TVector3D s, e;
        // Segment 3 runs from the last vertex back to vertex 0. The open curve answers it too,
        // although its SCount is 3, so GetSegment is no test for the end of an open curve.
        ASSERT_TRUE(c->GetSegment(3, s, e));
        EXPECT_EQ(s, (TVector3D{0, 1, 0}));
        EXPECT_EQ(e, (TVector3D{0, 0, 0}));
    }
    EXPECT_EQ(closed.GetEndPoint(), closed.GetStartPoint());
    EXPECT_EQ(open.GetEndPoint(), (TVector3D{0, 1, 0}));
    // On a closed curve the end point reads as vertex 0, but setting it writes the last stored
    // vertex and leaves vertex 0 alone.
    closed.SetEndPoint({5, 5, 0});
    EXPECT_EQ(closed.Vertices()[3], (TVector3D{5, 5, 0}));
    EXPECT_EQ(closed.Vertices()[0], ZeroVector3D);

    TestCurve curved({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    // Once the curve is flagged as curved, its stored points no longer answer as corners:
    // GetSegment fails and GetVertex gives zero, although vertex 1 is (1, 0, 0).
    curved.SetCurved(true);
    TVector3D s, e;
    EXPECT_FALSE(curved.GetSegment(0, s, e));
    EXPECT_EQ(curved.GetVertex(1), ZeroVector3D);
}

TEST(P_LinearGeometry, RangesProjectionAndBaseClone) {
    TestCurve c({{1, -2, 3}, {-4, 5, -6}});
    EXPECT_EQ(c.GetRange(), (TRange3D{-4, -2, -6, 1, 5, 3}));
    TMatrix4x4D shift = IdentityMatrix;
    // Entry 12 holds the x translation, so the x range -4..1 becomes 6..11 while y and z stay.
    shift[12] = 10;
    EXPECT_EQ(c.CalcRealRange(shift), (TRange3D{6, -2, -6, 11, 5, 3}));
    EXPECT_EQ(TestCurve({}).GetRange(), TRange3D{});
    c.ProjectToXYPlane();
    EXPECT_EQ(c.Vertices()[1].z, 0);
    EXPECT_EQ(c.rebuilds, 1);
    auto clone = c.Clone();
    // The base clone is a linear geometry without the two vertices of its source.
    EXPECT_EQ(static_cast<TP_LinearGeometry*>(clone.get())->VertsCount(), 0);
    EXPECT_THROW(c.PointAtParameter(0.5), EAbstractError);
    EXPECT_THROW(c.GetTrimmed(0, 1, false), EAbstractError);
}

TEST(TwoDCurves, LengthsAndRanges) {
    // The end points are given in descending order; the range still comes out as minimum, then
    // maximum.
    const TPG_2DLine line({3, 4}, {0, 0});
    EXPECT_DOUBLE_EQ(line.GetLength(), 5);
    EXPECT_EQ(line.GetRange2D(), (TRange2D{0, 0, 3, 4}));
    EXPECT_FALSE(line.IsInvalid());

    TPG_2DPolyline square({{0, 0}, {2, 0}, {2, 1}, {0, 1}});
    EXPECT_DOUBLE_EQ(square.GetLength(), 5);
    // Closed is read when the length is asked for: the open path is 2 + 1 + 2 = 5, and the closing
    // edge adds 1.
    square.Closed = true;
    EXPECT_DOUBLE_EQ(square.GetLength(), 6);
    EXPECT_EQ(square.GetRange2D(), (TRange2D{0, 0, 2, 1}));
    EXPECT_EQ(TPG_2DPolyline({}).GetRange2D(), TRange2D{});
    double t = 0;
    EXPECT_THROW(square.IsPointOn({0, 0}, t, 1e-4), EAbstractError);
}

}  // namespace
}  // namespace cvp
