// The solid element kinds: records of every kind and version through the factory, hand-made
// old layouts, damaged records, measures, grips, placement, transforms surviving a save, and
// the drawing protocol recorded.
#include <cmath>
#include <functional>

#include "ElementTestSupport.h"
#include "MeshElementFixture.h"
#include "RecordBytes.h"
#include "engine/elements/PLBSplineSurface.h"
#include "engine/elements/ElementTree.h"
#include "engine/elements/PLConicElement.h"
#include "engine/elements/PLExtrudedElement.h"
#include "engine/elements/PLLineString.h"
#include "engine/elements/PLPrism.h"
#include "engine/elements/PLShape.h"
#include "engine/elements/PLRectPyramid.h"
#include "engine/elements/PLRectell.h"
#include "engine/elements/PLRevolvedElement.h"
#include "engine/elements/PLSlab.h"
#include "engine/elements/PLSphere.h"
#include "engine/elements/PLTorus.h"
#include "engine/elements/PLTransitionElement.h"
#include "engine/geometry/PG_Polyline.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "platform/gl/GLRecorder.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

using test::Bytes;
using test::ExpectNear;

// Checks the solid element kinds without a real GL context. A table of sample elements, each
// paired with the record versions it can pass through and a function that flattens its state to
// numbers, drives the save, copy and transform tests. Saved and Loaded carry an element through
// its records and back. Other tests feed hand-made bytes to the factory, compare measures with
// closed formulas, or inspect grips. The drawing tests run against a recorder that a scope puts in
// place of GL, and assert on the calls it logged.
constexpr double Tol = 1e-9;
const TVector3F Xw{1, 0, 0}, Yw{0, 1, 0}, Zw{0, 0, 1};

using Maker = std::function<std::unique_ptr<TPLElement>()>;
using Fields = std::function<std::vector<double>(TPLElement&)>;

// The part of the state the kinds share, as ten numbers: origin, X axis, Z axis and the solid flag
// as 0 or 1. The Y axis is left out because it follows from the other two.
template <class E>
std::vector<double> Frame(const E& e) {
    const TVector3D o = e.Origin();
    const TVector3F x = e.X_Axe(), z = e.Z_Axe();
    return {o.x, o.y, o.z, x.x, x.y, x.z, z.x, z.y, z.z, e.Solid() ? 1.0 : 0.0};
}

// Builds a comparer for one kind: the ten shared numbers come first, then what f adds. The
// reference cast throws std::bad_cast when the factory returned another type, so a wrong kind
// cannot pass as equal.
template <class T, class F>
Fields FieldsOf(F f) {
    return [f](TPLElement& e) {
        auto& t = dynamic_cast<T&>(e);
        std::vector<double> v = Frame(t);
        for (double d : f(t)) v.push_back(d);
        return v;
    };
}

struct Kind {
    const char* name;
    Maker make;
    // Versions whose layout can hold everything the sample element contains. A value that an old
    // layout drops would come back different, which is why some kinds have several rows with
    // simpler elements for the older versions. Version 0 stands for the current layout.
    std::vector<int> versions;
    Fields fields;
};

// The two slanted axes are perpendicular: (1,1,0) . (-1,1,2) = -1 + 1 + 0 = 0. The vector (1, 0,
// 0.5) used below as the X axis with SlantZ is perpendicular to it as well: -1 + 0 + 1 = 0.
const TVector3F SlantX = Vec3FNormalize({1, 1, 0});
const TVector3F SlantZ = Vec3FNormalize({-1, 1, 2});

// A closed rectangle in the XZ plane, 2 to 3 from the Z axis, 0 to 1 high.
std::unique_ptr<TPLShape> AxisSideProfile() {
    return TPLShape::Rectangle({2, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1, 1, TFillType::None);
}

// Returns the shared sample table. The factories are called after this function has returned, so
// they capture the net and the profile maker by value; a reference would dangle. When adding a
// row, list just the versions that can store its values: the v2-6 cone has zero cut angles, and
// the v1 cone has no offsets either.
std::vector<Kind> Kinds() {
    auto sphere = FieldsOf<TPLSphere>([](TPLSphere& s) {
        return std::vector<double>{s.Radius1(), s.Radius2(), s.Radius3(), s.Latitude1(), s.Latitude2()};
    });
    auto slab = FieldsOf<TPLSlab>([](TPLSlab& s) {
        return std::vector<double>{s.Length(), s.Width(), s.Height(), s.DeltaX(), s.DeltaY()};
    });
    auto cone = FieldsOf<TPLConicElement>([](TPLConicElement& c) {
        return std::vector<double>{c.Radius1(), c.Radius2(),      c.Height(),     c.DeltaX(),
                                   c.DeltaY(),  c.BaseCutAngle(), c.TopCutAngle()};
    });
    auto torus = FieldsOf<TPLTorus>([](TPLTorus& t) {
        return std::vector<double>{t.Radius1(), t.Radius2(), t.Angle()};
    });
    auto pyramid = FieldsOf<TPLRectPyramid>([](TPLRectPyramid& p) {
        return std::vector<double>{p.BaseLength(), p.BaseWidth(), p.TopLength(), p.TopWidth(),
                                   p.Height(),     p.DeltaX(),    p.DeltaY()};
    });
    // The control points and weights are appended after the counts, so a net of another size gives
    // a vector of another length and fails on the size check before values are compared.
    auto surface = FieldsOf<TPLBSplineSurface>([](TPLBSplineSurface& s) {
        std::vector<double> v{double(s.U_Count()), double(s.V_Count()), double(s.U_Order()), double(s.V_Order()),
                              s.Surface()->Rational() ? 1.0 : 0.0};
        for (const auto& row : s.Surface()->GetControlPoints())
            for (const TVector3D& p : row) v.insert(v.end(), {p.x, p.y, p.z});
        for (const auto& row : s.Surface()->GetWeights())
            for (float w : row) v.push_back(w);
        return v;
    });
    auto prism = FieldsOf<TPLPrism>([](TPLPrism& p) {
        return std::vector<double>{p.Height(),
                                   p.Angle(),
                                   p.Radius(),
                                   double(p.EdgeCount()),
                                   p.DeltaX(),
                                   p.DeltaY(),
                                   p.Inscribed() ? 1.0 : 0.0};
    });
    // The profile's vertices are compared along with the distance and offsets, so a record that
    // lost or moved its part is noticed. The cast relies on the extrusions in the table being
    // built from a rectangle, which is a TPLShape. The count is tested first because an extrusion
    // may have no profile.
    auto extrusion = FieldsOf<TPLExtrudedElement>([](TPLExtrudedElement& e) {
        std::vector<double> v{e.Distance(), e.DeltaX(), e.DeltaY(), double(e.Count())};
        if (e.Count() > 0)
            for (const TVector3D& p : static_cast<TPLShape*>(e.GetSubElement(0))->LinearGeometry()->GetVertices())
                v.insert(v.end(), {p.x, p.y, p.z});
        return v;
    });
    auto square = [] { return TPLShape::Rectangle({1, 1, 0}, Xw, Yw, 2, 1, TFillType::None); };
    auto revolution = FieldsOf<TPLRevolvedElement>([](TPLRevolvedElement& e) {
        std::vector<double> v{e.Angle(), double(e.Count())};
        if (e.Count() > 0)
            for (const TVector3D& p : static_cast<TPLShape*>(e.GetSubElement(0))->LinearGeometry()->GetVertices())
                v.insert(v.end(), {p.x, p.y, p.z});
        return v;
    });
    auto ring = FieldsOf<TPLRectell>([](TPLRectell& r) {
        return std::vector<double>{r.Radius1(), r.Radius2(), r.Height(), r.Angle()};
    });
    auto transition = FieldsOf<TPLTransitionElement>([](TPLTransitionElement& t) {
        return std::vector<double>{t.BaseLength(), t.BaseWidth(), t.Diameter1(), t.Diameter2(),
                                   t.Height(),     t.DeltaX(),    t.DeltaY()};
    });
    // The record keeps no solid flag for a mesh: the frame without it.
    Fields mesh = [](TPLElement& e) {
        auto& m = dynamic_cast<TPLMesh&>(e);
        const TVector3D o = m.Origin();
        std::vector<double> v{o.x, o.y, o.z};
        v.insert(v.end(), std::begin(m.MeshMatrix().m), std::end(m.MeshMatrix().m));
        v.push_back(m.MeshCount());
        // The face count tells whether the topology came back, and the vertices after it tell
        // whether the mesh did. With no mesh data the list ends here and the size comparison
        // reports it.
        v.push_back(static_cast<double>(m.Mesh()->GFaces().size()));
        if (const TPG_MeshData* md = m.Mesh()->GetMeshData(0))
            v.insert(v.end(), md->Vertices.begin(), md->Vertices.end());
        return v;
    };
    // Two rows of three points. The points within a row run along U and the rows along V, so the U
    // count is 3 and the V count is 2, and the weights of the NURBS row below have the same two by
    // three shape.
    TVector3DArray2 net = {{{0, 0, 0}, {1, 0, 1}, {2, 0, 0}}, {{0, 2, 1}, {1, 2, 2}, {2, 2, 1}}};
    return {
        {"sphere band",
         [] {
             return TPLSphere::SphereBand({1, 2, 3}, SlantX, Zw, 2, 3, 4, -30, 45, false);
         },
         {0, 2, 14},
         sphere},
        {"solid spheroid (v1)",
         [] {
             return TPLSphere::Spheroid({1, 2, 3}, Xw, Zw, 2, 3, 4, true);
         },
         {0, 1},
         sphere},
        {"slab",
         [] {
             return TPLSlab::Slab({1, -2, 3}, SlantX, Zw, 4, 2, 3, true);
         },
         {0, 1, 5, 14},
         slab},
        {"surface slab",
         [] {
             return TPLSlab::Slab({0, 0, 0}, Xw, SlantZ, 1, 2, 3, false);
         },
         {0, 1},
         slab},
        {"cut oblique cone",
         [] {
             return TPLConicElement::CutCone({1, 1, 1}, Zw, Xw, 2, 1, 5, -2, 0.5, 30, -10, true);
         },
         {0, 7, 14},
         cone},
        {"oblique cone (v2-6)",
         [] {
             return TPLConicElement::CutCone({1, 1, 1}, SlantZ, Vec3FNormalize({1, 0, 0.5f}), 2, 1, 5, -2, 0.5, 0, 0,
                                             false);
         },
         {2, 6},
         cone},
        {"straight cone (v1)",
         [] {
             return TPLConicElement::Cone({0, 0, 0}, {0, 0, 5}, 2, 1, true);
         },
         {1},
         cone},
        {"elbow",
         [] {
             return TPLTorus::Torus({1, 2, 3}, SlantZ, Vec3FNormalize({1, 0, 0.5f}), 5, 1, 90, true);
         },
         {0, 1, 14},
         torus},
        {"pyramid",
         [] {
             return TPLRectPyramid::Create1({0, 0, 0}, SlantZ, Vec3FNormalize({1, 0, 0.5f}), 4, 2, 2, 1, 3, 0.5, -0.25,
                                            true);
         },
         {0, 1, 14},
         pyramid},
        {"prism",
         [] {
             return TPLPrism::Create1(2, 3, {1, 2, 3}, 5, SlantZ, Vec3FNormalize({1, 0, 0.5f}), true, false);
         },
         {0, 7, 14},
         prism},
        {"inscribed prism (v1-6)",
         [] {
             auto p = TPLPrism::Create1(2, 3, {1, 2, 3}, 6, Zw, Xw, false, true);
             p->SetParams({1, 2, 3}, Zw, Xw, 3, 2, -20, 0.5, -0.25, 6, false, true);
             return p;
         },
         {0, 1, 2, 6},
         prism},
        {"oblique extrusion",
         [square] {
             return TPLExtrudedElement::Create2(square(), {1, 1, 0}, SlantZ, SlantX, 3, 0.5, -1, true);
         },
         {0, 14},
         extrusion},
        {"extrusion (v1)",
         [square] {
             return TPLExtrudedElement::Create2(square(), {1, 1, 0}, Zw, Xw, 3, 0.5, -1, false);
         },
         {0, 1},
         extrusion},
        {"quarter revolution",
         [] {
             return TPLRevolvedElement::Create2(AxisSideProfile(), {0, 0, 0}, Zw, Pi / 2, true);
         },
         {0, 8, 14},
         revolution},
        {"revolution (v1-7)",
         [] {
             return TPLRevolvedElement::Create1(AxisSideProfile(), {0, 0, 0}, {0, 0, 2}, 1, false);
         },
         {1, 7},
         revolution},
        {"ring",
         [] {
             return TPLRectell::Create1(1, 2, 0.5, 120, {1, 2, 3}, SlantZ, Vec3FNormalize({1, 0, 0.5f}), false);
         },
         {0, 14},
         ring},
        {"solid ring (v1)",
         [] {
             return TPLRectell::Create1(1, 2, 0.5, 360, {1, 2, 3}, Zw, Xw, true);
         },
         {0, 1},
         ring},
        {"oblique transition",
         [] {
             return TPLTransitionElement::Create1({1, 2, 3}, SlantZ, Vec3FNormalize({1, 0, 0.5f}), 4, 3, 2, 1.5, 5, 0.5,
                                                  -0.25, true);
         },
         {0, 1, 14},
         transition},
        {"open transition",
         [] {
             return TPLTransitionElement::Create1({0, 0, 0}, Zw, Xw, 2, 2, 1, 1, 1, 0, 0, false);
         },
         {0},
         transition},
        {"mesh with topology", [] { return test::CubeMeshElement(true); }, {0, 14}, mesh},
        {"mesh (v1-13)", [] { return test::CubeMeshElement(false); }, {0, 1, 13}, mesh},
        {"B-spline surface", [net] { return TPLBSplineSurface::BSpline(net, 2, 2, false); }, {0, 1, 14}, surface},
        {"NURBS surface",
         [net] {
             return TPLBSplineSurface::NURBS(net, {{1, 0.5f, 1}, {1, 2, 1}}, 3, 2, false);
         },
         {0, 14},
         surface},
    };
}

// The size check is fatal because the loop indexes both vectors by the length of the first. A
// failure message gives the index: 0 to 9 are the frame for kinds built by FieldsOf, and later
// ones are specific to the kind.
void ExpectFieldsNear(const std::vector<double>& a, const std::vector<double>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-6) << "field " << i;
}

// The records of e at version, those of its parts first (each part's ComplexId names e).
std::vector<std::uint8_t> Saved(TPLElement& e, int version) {
    // Set the element's ID before calling this: the parts are numbered from it. With ID 42 the
    // first part gets ID 43 and ComplexId 42, which is how the reader matches it to its owner.
    // Saving the same element twice gives the same numbers, so the bytes can be compared.
    TMemoryStream s;
    if (auto* c = dynamic_cast<TPLComplexElement*>(&e))
        for (int i = 0; i < c->Count(); ++i) {
            TPLElement* part = c->GetSubElement(i);
            part->SetID(e.ID() + 1 + i);
            part->SetComplexId(e.ID());
            part->WriteToStream(s, version);
        }
    e.WriteToStream(s, version);
    return s.Bytes();
}

// What Saved wrote, read back through the factory (a complex element as its group).
std::unique_ptr<TPLElement> Loaded(const std::vector<std::uint8_t>& bytes, int version, bool complex) {
    TMemoryStream s(bytes);
    std::unique_ptr<TPLElement> e;
    if (complex)
        e = ReadElementFromStream(s, version, nullptr, 0);
    else
        e = ReadElement(s, version, nullptr);
    // The reader has to stop exactly at the end of the bytes; a layout read with a field too few
    // or too many shows up here even when the values happen to look right. The result may still be
    // null, so callers check it.
    EXPECT_EQ(s.Position(), static_cast<std::int64_t>(bytes.size()));
    return e;
}

TEST(SolidElements, EveryKindAndVersionComesBackThroughTheFactory) {
    test::RecordingMessages messages;
    for (const Kind& k : Kinds()) {
        for (int version : k.versions) {
            SCOPED_TRACE(std::string(k.name) + " v" + std::to_string(version));
            auto e = k.make();
            e->SetID(42);
            e->SetColor(7);
            // Decides how the bytes are read back: a complex element is preceded by its parts and
            // needs the group reader.
            const bool complex = e->IsComplex();
            const auto bytes = Saved(*e, version);
            EXPECT_FALSE(e->IsModified());
            // The size that the write has just left in the header. It is compared with the
            // computed size, and then with the number that really stands in the bytes.
            const std::int32_t own = e->ElementHeader().Size;
            EXPECT_EQ(own, e->GetSize(version));
            TMemoryStream probe(bytes);
            // The element's own record comes last, after its parts, so it starts at the end minus
            // its size. Its Size field lies 12 bytes in: ID 4, type 1, one byte, ComplexId 4 and
            // two bytes.
            probe.SetPosition(static_cast<std::int64_t>(bytes.size()) - own + 12);
            EXPECT_EQ(ReadValue<std::int32_t>(probe), own);
            TMemoryStream current;
            // For the current layout the computed size must be at least what the write reports,
            // which makes it usable as an upper bound.
            EXPECT_GE(e->GetSize(0), e->WriteToStream(current, 0));
            auto back = Loaded(bytes, version, complex);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->ElementType(), e->ElementType());
            EXPECT_EQ(back->ID(), 42);
            EXPECT_EQ(back->Color(), 7);
            ExpectFieldsNear(k.fields(*back), k.fields(*e));
            ExpectNear(back->Geometry()->GetRange(), e->Geometry()->GetRange(), 1e-5);
            // A second save writes the same bytes.
            EXPECT_EQ(Saved(*back, version), bytes);
        }
    }
    // The recorder was set up before the loop, so it covers each kind and version tried above.
    EXPECT_TRUE(messages.Sizes.empty());
}

TEST(SolidElements, CopiesKeepEveryValue) {
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        auto e = k.make();
        // Both copy routes are held to the same checks. The range is compared at 1e-9 here,
        // tighter than after a trip through a record, because nothing is converted on the way.
        std::unique_ptr<TPLElement> copies[] = {e->CopyElement(), e->CopyElement2()};
        for (const auto& copy : copies) {
            ASSERT_TRUE(copy);
            EXPECT_EQ(copy->ElementType(), e->ElementType());
            ExpectFieldsNear(k.fields(*copy), k.fields(*e));
            ExpectNear(copy->Range(), e->Range(), Tol);
        }
    }
}

// Hand-made records of the old layouts.
TEST(SolidElements, OldLayoutsReadFromHandMadeBytes) {
    const double range[6] = {};
    {
        SCOPED_TRACE("slab v1: its Y axis is ignored");
        // Size is 98 + 3 * 8 + 1 + 4 * 24 = 219. This layout keeps the solid flag before the
        // origin and stores three axes as doubles.
        auto b = Bytes().common(1, etSlab, 219, range).f64(4).f64(2).f64(3).u8(0).v3d(1, 2, 3);
        b.v3d(0, 1, 0).v3d(9, 9, 9).v3d(0, 0, 1);
        auto s = test::ReadBack<TPLSlab>(b.b, 1);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->Length(), 4);
        EXPECT_EQ(s->Width(), 2);
        EXPECT_EQ(s->Height(), 3);
        EXPECT_FALSE(s->Solid());
        // Y is worked out as Z x X = (0,0,1) x (0,1,0) = (-1,0,0), so the stored (9,9,9) leaves no
        // trace.
        ExpectNear(s->Y_Axe(), TVector3F{-1, 0, 0});
        ExpectNear(s->Origin(), {1, 2, 3});
    }
    {
        SCOPED_TRACE("sphere v1: no solid flag, a fourth value and a Y axis skipped");
        // The value 360 after the three radii and the axis (7,7,7) are fillers that must be
        // skipped. If 360 were taken for a latitude, the check of -0.5 radians (about -28.65
        // degrees) would fail.
        auto b = Bytes().common(1, etSphere, 242, range).f64(1).f64(2).f64(3).f64(360).f64(-0.5).f64(1);
        b.v3d(5, 6, 7).v3d(1, 0, 0).v3d(7, 7, 7).v3d(0, 0, 1);
        auto s = test::ReadBack<TPLSphere>(b.b, 1);
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->Solid());
        EXPECT_EQ(s->Radius3(), 3);
        EXPECT_NEAR(s->Latitude1(), RadToDeg(-0.5), Tol);
        ExpectNear(s->Center(), {5, 6, 7});
    }
    {
        SCOPED_TRACE("cone v1: height from the two points along the stored Z axis");
        // The points (0,0,0) and (3,0,4) are 5 apart, and the height is that distance laid along
        // the stored Z axis. The end therefore comes out at (0,0,5), not (3,0,4). The second axis
        // is zero in the record, and the X axis still has to be a unit vector.
        auto b = Bytes().common(1, etConic, 187, range).f64(2).f64(1).v3f(0, 0, 1).v3f(0, 0, 0);
        b.v3d(0, 0, 0).v3d(3, 0, 4).u8(1);
        auto c = test::ReadBack<TPLConicElement>(b.b, 1);
        ASSERT_TRUE(c);
        EXPECT_NEAR(c->Height(), 5, Tol);
        EXPECT_EQ(c->DeltaX(), 0);
        ExpectNear(c->X_Axe(), Xw);
        ExpectNear(c->PointEnd(), {0, 0, 5}, Tol);
    }
    {
        SCOPED_TRACE("cone v3: no cut angles");
        // Five doubles follow the axes: two radii, the height and two offsets. The size of 187
        // equals that of the v1 record above although the fields differ, so the version alone
        // tells the reader which layout it has.
        auto b = Bytes().common(1, etConic, 187, range).v3d(0, 0, 0).v3f(1, 0, 0).v3f(0, 0, 1);
        b.f64(1).f64(1).f64(2).f64(0.5).f64(-0.5).u8(1);
        auto c = test::ReadBack<TPLConicElement>(b.b, 3);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->DeltaY(), -0.5);
        EXPECT_EQ(c->BaseCutAngle(), 0);
    }
    {
        SCOPED_TRACE("torus v1: the first and third axis fields");
        auto b = Bytes().common(1, etTorus, 243, range).f64(5).f64(1).f64(Pi / 2).v3d(0, 0, 0);
        // The first vector is the X axis and the fifth is the Z axis; the 9s and 3s around them
        // are fillers that would spoil the start and end points if they were read. The bend starts
        // at 5 * (0,1,0), and a quarter turn about Z takes it to (-5,0,0).
        b.v3f(0, 1, 0).v3f(9, 9, 9).v3f(3, 3, 3).v3f(9, 9, 9).v3f(0, 0, 1).v3f(9, 9, 9).v3f(1, 1, 1).v3f(9, 9, 9);
        b.u8(1);
        auto t = test::ReadBack<TPLTorus>(b.b, 1);
        ASSERT_TRUE(t);
        EXPECT_NEAR(t->Angle(), 90, Tol);
        ExpectNear(t->StartPoint(), {0, 5, 0}, Tol);
        ExpectNear(t->EndPoint(), {-5, 0, 0}, 1e-6);
    }
}

TEST(SolidElements, CurrentSphereRecordIsByteExact) {
    auto s = TPLSphere::Sphere({1, 2, 3}, 2, true);
    s->SetID(5);
    // The box of the sphere, centre minus and plus the radius: 1 - 2 = -1, 2 - 2 = 0, 3 - 2 = 1,
    // then 3, 4, 5. Writing has to fill this into the common part.
    const double range[6] = {-1, 0, 1, 3, 4, 5};
    auto expected = Bytes().common(5, etSphere, 187, range).v3d(1, 2, 3).v3f(1, 0, 0).v3f(0, 0, 1);
    // Latitudes are stored in radians and returned in degrees, so -Pi/2 in the bytes reads as -90.
    expected.f64(2).f64(2).f64(2).f64(-Pi / 2).f64(Pi / 2).u8(1);
    EXPECT_EQ(test::Written(*s), expected.b);
    auto back = test::ReadBack<TPLSphere>(expected.b);
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->Latitude1(), -90);
    EXPECT_DOUBLE_EQ(back->Latitude2(), 90);
}

TEST(SolidElements, DamagedRecordsAreRefused) {
    const double range[6] = {};
    // Puts a common part in front of the given data. Without an explicit size the header tells the
    // truth about the record, so the reader has to notice that the data is too short for its
    // layout. With a size the header can claim more than the stream holds.
    auto rec = [&](std::uint8_t type, const Bytes& data, int size = -1) {
        Bytes b;
        b.common(1, type, size < 0 ? static_cast<std::int32_t>(98 + data.b.size()) : size, range);
        b.b.insert(b.b.end(), data.b.begin(), data.b.end());
        return b.b;
    };
    // Complete but for the solid flag at its end: 186 bytes where the current sphere record takes
    // 187.
    const Bytes sphereData = Bytes().v3d(0, 0, 0).v3f(1, 0, 0).v3f(0, 0, 1).f64(1).f64(1).f64(1).f64(-1).f64(1);
    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int version;
    };
    // Three sorts of damage: too few bytes, values that are not finite, and finite values too
    // large for the model. The last sort passes a test for NaN and infinity, yet 1e200 squared no
    // longer fits a double. The cone row holds 187 bytes, enough for v3 but not for the current
    // 203. The surface with 300 x 300 points would need 90000 * 24 = 2160000 bytes that are not
    // there.
    const std::vector<Row> rows = {
        {"sphere cut short", rec(etSphere, sphereData), 0},
        {"sphere v1 cut short", rec(etSphere, Bytes().f64(1).f64(1).f64(1)), 1},
        {"sphere NaN radius",
         rec(etSphere, Bytes().v3d(0, 0, 0).v3f(1, 0, 0).v3f(0, 0, 1).f64(NAN).f64(1).f64(1).f64(-1).f64(1).u8(1)), 0},
        {"slab Size past the stream", rec(etSlab, Bytes().v3d(0, 0, 0), 171), 0},
        {"slab infinite length",
         rec(etSlab, Bytes().v3d(0, 0, 0).v3f(1, 0, 0).v3f(0, 0, 1).f64(INFINITY).f64(1).f64(1).u8(1)), 0},
        {"cone current layout cut to the short one",
         rec(etConic, Bytes().v3d(0, 0, 0).v3f(1, 0, 0).v3f(0, 0, 1).f64(1).f64(1).f64(2).f64(0).f64(0).u8(1)), 0},
        {"torus v1 cut short", rec(etTorus, Bytes().f64(1).f64(1).f64(1).v3d(0, 0, 0)), 1},
        {"pyramid cut short", rec(etPyramid, Bytes().v3d(0, 0, 0).v3f(1, 0, 0)), 0},
        {"surface counts past the record", rec(etBSplineSurface, Bytes().u8(0).u8(0).u8(2).u8(2).u16(300).u16(300)), 0},
        {"surface weights missing", rec(etBSplineSurface, Bytes().u8(1).u8(0).u8(2).u8(2).u16(1).u16(1).v3d(0, 0, 0)),
         0},
        {"sphere far beyond the model",
         rec(etSphere, Bytes().v3d(0, 0, 0).v3f(1, 0, 0).v3f(0, 0, 1).f64(1e200).f64(1).f64(1).f64(-1).f64(1).u8(1)),
         0},
        {"prism far beyond the model",
         rec(etPrism,
             Bytes().v3d(0, -5e303, 0).v3f(1, 0, 0).v3f(0, 0, 1).f64(1).f64(0).f64(0).f64(0).u16(6).f64(1).u8(1).u8(1)),
         0},
        {"extrusion distance beyond the model",
         rec(etExtrudedElement, Bytes().u16(0).v3d(0, 0, 0).v3f(1, 0, 0).v3f(0, 0, 1).f64(1e300).f64(0).f64(0).u8(1)),
         0},
        {"transition cut short", rec(etTransitionElement, Bytes().v3d(0, 0, 0).v3f(1, 0, 0).v3f(0, 0, 1).f64(1)), 0},
        {"transition NaN diameter",
         rec(etTransitionElement,
             Bytes().v3d(0, 0, 0).v3f(1, 0, 0).v3f(0, 0, 1).f64(1).f64(1).f64(NAN).f64(1).f64(1).f64(0).f64(0).u8(1)),
         0},
        {"transition far beyond the model",
         rec(etTransitionElement,
             Bytes().v3d(0, 0, 0).v3f(1, 0, 0).v3f(0, 0, 1).f64(1e200).f64(1).f64(1).f64(1).f64(1).f64(0).f64(0).u8(1)),
         0},
        {"surface NaN point", rec(etBSplineSurface, Bytes().u8(0).u8(0).u8(2).u8(2).u16(1).u16(1).v3d(0, NAN, 0)), 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        test::RecordingMessages messages;
        // Stream and message recorder are new for each row, so one row's message cannot be counted
        // for the next.
        TMemoryStream s(r.bytes);
        EXPECT_EQ(ReadElement(s, r.version, nullptr), nullptr);
        // A refused record leaves the stream where it started, and it is reported exactly once.
        EXPECT_EQ(s.Position(), 0);
        EXPECT_EQ(messages.Records.size(), 1u);
    }
}

TEST(SolidElements, ConeHeightThatIsNotFiniteReadsAsZero) {
    const double range[6] = {};
    auto b = Bytes().common(1, etConic, 203, range).v3d(0, 0, 0).v3f(1, 0, 0).v3f(0, 0, 1);
    // The third double is the height. Unlike the NaN radius or the infinite length in the damaged
    // records, this one does not refuse the element; it is replaced by 0.
    b.f64(1).f64(1).f64(NAN).f64(0).f64(0).f64(0).f64(0).u8(1);
    auto c = test::ReadBack<TPLConicElement>(b.b);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Height(), 0);
}

TEST(SolidElements, MeasuresThroughTheElements) {
    struct Row {
        const char* name;
        std::unique_ptr<TPLElement> e;
        // Expected values from closed formulas. An area of -1 means that the row has no area to
        // compare.
        double volume, area;
    };
    // Row owns its element through a unique_ptr, so the rows are moved in one by one; a braced
    // initializer list would have to copy them.
    std::vector<Row> rows;
    rows.push_back({"slab", TPLSlab::Slab({1, 1, 1}, SlantX, Zw, 2, 3, 4, true), 24, 2 * (6 + 8 + 12)});
    rows.push_back({"sphere", TPLSphere::Sphere({0, 0, 0}, 2, true), 4.0 / 3 * Pi * 8, 4 * Pi * 4});
    // Radius 1 and height 3: volume 3 Pi, area two discs (2 Pi) plus the wall 2 Pi * 3. For the
    // ring after it, with R = 3 and r = 1, the formulas are 2 Pi^2 R r^2 and 4 Pi^2 R r.
    rows.push_back({"cylinder", TPLConicElement::Cylinder({0, 0, 0}, {0, 3, 0}, 1, true), 3 * Pi, 2 * Pi + 6 * Pi});
    rows.push_back({"ring", TPLTorus::Torus({0, 0, 0}, Zw, Xw, 3, 1, 360, true), 2 * Pi * Pi * 3, 4 * Pi * Pi * 3});
    // Frustum of base 4 x 2, top 2 x 1, height 3: h/3 (A1 + A2 + sqrt(A1 A2)).
    rows.push_back(
        {"pyramid", TPLRectPyramid::Create1({0, 0, 0}, Zw, Xw, 4, 2, 2, 1, 3, 0, 0, true), 1.0 * (8 + 2 + 4), -1});
    // The hull of a 4 x 2 base and a 2 x 1 ellipse 3 above: h/3 (LW + (L D2 + W D1)/2 + pi D1 D2/4).
    rows.push_back(
        {"transition", TPLTransitionElement::Create1({0, 0, 0}, Zw, Xw, 4, 2, 2, 1, 3, 0.5, 0, true), 12 + Pi / 2, -1});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const double v = r.e->CalcVolume(1, 0, false, false, false);
        // The tolerance is relative, 0.2 percent of the expected value, so small and large bodies
        // are held to the same accuracy.
        EXPECT_NEAR(v, r.volume, r.volume * 2e-3);
        if (r.area > 0) {
            EXPECT_NEAR(r.e->CalcArea(1, false, false, false), r.area, r.area * 2e-3);
        }
        // The first argument selects aspects. The elements answer to 1, as in the call above, and
        // give 0 for 2.
        EXPECT_EQ(r.e->CalcVolume(2, 0, false, false, false), 0) << "another aspect";
    }
}

// Lists the grips as "name/index" in the order they are made. The comparisons below therefore fix
// the wording, the index and the order together.
std::vector<std::string> GripNames(TPLElement& e) {
    std::vector<std::unique_ptr<TPLHandle>> hl;
    e.GetHandles(hl);
    std::vector<std::string> names;
    for (const auto& h : hl) names.push_back(h->Name() + "/" + std::to_string(h->HIndex()));
    return names;
}

TEST(SolidElements, GripsPerKind) {
    using V = std::vector<std::string>;
    // The expected names are the literal Russian captions of the grips: Поворот is rotation, Центр
    // centre, Радиус radius, Угол angle, Вершина vertex, and Начальная точка and Конечная точка
    // are start and end point.
    const V rot = {"Поворот/1", "Поворот/2", "Поворот/3"};
    auto with = [](V a, const V& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Two grips for each of the three radii, which is why names and indices repeat.
    const V radii = {"Радиус 1/0", "Радиус 2/1", "Радиус 3/2", "Радиус 1/0", "Радиус 2/1", "Радиус 3/2"};
    const V centre = with({"Центр/0"}, rot);
    EXPECT_EQ(GripNames(*TPLSphere::Sphere({0, 0, 0}, 1, true)), with(radii, centre));
    EXPECT_EQ(GripNames(*TPLSphere::SemiSphere({0, 0, 0}, Xw, Zw, 1, 1, 1, true)),
              with(with(radii, {"Угол 1/3"}), centre));
    // Six radius grips, two latitude grips and the four of the centre group make 12. The half
    // sphere above has a single latitude grip and so 11.
    EXPECT_EQ(GripNames(*TPLSphere::SphereBand({0, 0, 0}, Xw, Zw, 1, 1, 1, -10, 10, true)).size(), 12u);
    EXPECT_EQ(GripNames(*TPLSlab::Slab({0, 0, 0}, Xw, Zw, 1, 1, 1, true)),
              with({"Вершина 1/0", "Вершина 2/1", "Вершина 3/2", "Вершина 4/3", "Вершина 5/4", "Вершина 6/5",
                    "Вершина 7/6", "Вершина 8/7"},
                   centre));
    EXPECT_EQ(GripNames(*TPLConicElement::Cone({0, 0, 0}, {0, 0, 2}, 1, 0.5, true)),
              with({"Начальная точка/3", "Радиус 1/0", "Конечная точка/4", "Радиус 2/1", "Радиусы/2"}, centre));
    const V elbowStart = with(centre, {"Начальная точка/0", "Радиус 2/1", "Радиус 2/1"});
    EXPECT_EQ(GripNames(*TPLTorus::Torus({0, 0, 0}, Zw, Xw, 3, 1, 360, true)), elbowStart);
    // A full ring has no end face, so the end point with its two radius grips appears for the open
    // bend and not at 360 degrees.
    EXPECT_EQ(GripNames(*TPLTorus::Torus({0, 0, 0}, Zw, Xw, 3, 1, 90, true)),
              with(elbowStart, {"Конечная точка/2", "Радиус 2/1", "Радиус 2/1"}));
    EXPECT_TRUE(GripNames(*TPLRectPyramid::Create1({0, 0, 0}, Zw, Xw, 2, 2, 1, 1, 1, 0, 0, true)).empty());
    EXPECT_TRUE(
        GripNames(*TPLBSplineSurface::BSpline({{{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {1, 1, 0}}}, 2, 2, false)).empty());
    EXPECT_TRUE(GripNames(*TPLTransitionElement::Create1({0, 0, 0}, Zw, Xw, 2, 2, 1, 1, 1, 0, 0, true)).empty());
    EXPECT_TRUE(GripNames(*test::CubeMeshElement(true)).empty());
    // An invalid box (a zero axis) gives no grips instead of failing.
    EXPECT_TRUE(GripNames(*TPLSlab::Slab({0, 0, 0}, {0, 0, 0}, Zw, 1, 1, 1, true)).empty());
}

TEST(SolidElements, GripPointsFollowTheShape) {
    auto s = TPLSlab::Slab({0, 0, 0}, Xw, Zw, 4, 2, 3, true);
    std::vector<std::unique_ptr<TPLHandle>> hl;
    s->GetHandles(hl);
    // Corner grips come first, so index 2 is the third corner of the base, and index 8 is the
    // centre at half of 4, 2 and 3. The rotation grips start at 9.
    ExpectNear(hl[2]->Origin(), {4, 2, 0});
    ExpectNear(hl[2]->Apoint(), {0, 0, 3}, Tol);  // the opposite corner of the top
    ExpectNear(hl[8]->Origin(), {2, 1, 1.5});
    EXPECT_EQ(hl[8]->HandleType(), htOrigin);
    EXPECT_EQ(hl[9]->Shape(), hsAxe3D);

    auto c = TPLConicElement::Cone({0, 0, 0}, {0, 0, 4}, 2, 1, true);
    hl.clear();
    c->GetHandles(hl);
    ExpectNear(hl[1]->Origin(), {2, 0, 0}, Tol);
    ExpectNear(hl[3]->Origin(), {1, 0, 4}, Tol);
    // The grip for both radii sits halfway up at the mean radius: (2 + 1) / 2 = 1.5 at height 2.
    ExpectNear(hl[4]->Origin(), {1.5, 0, 2}, Tol);

    // The middle point is the corner of the bend, with legs of 4 and 3. The shorter leg sets the
    // radius, and at a right angle the arc touches each leg at that distance from the corner:
    // (-3,0,0) and (0,3,0).
    auto t = TPLTorus::By3Points({-4, 0, 0}, {0, 0, 0}, {0, 3, 0}, 0.5, true);
    EXPECT_NEAR(t->Radius1(), 3, 1e-6);
    ExpectNear(t->StartPoint(), {-3, 0, 0}, 1e-6);
    ExpectNear(t->EndPoint(), {0, 3, 0}, 1e-6);
}

TEST(SolidElements, ClipBoxGripsAndRecord) {
    TClipBox box;
    // Length 2, width 4, the same at the top, and height 6. The sides differ so that a face grip
    // placed on the wrong side would show.
    box.SetParams({0, 0, 0}, Zw, Xw, 2, 4, 2, 4, 6, 0, 0, false);
    std::vector<std::unique_ptr<TPLHandle>> hl;
    box.GetHandles(hl);
    EXPECT_TRUE(box.IsSelected);
    ASSERT_EQ(hl.size(), 18u);
    // Eight corners, one position grip, three rotation grips and six face grips: 8 + 1 + 3 + 6 =
    // 18. The face grips are numbered from 1, so the one at position 16 has index 5.
    const std::vector<int> indices = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 1, 2, 3, 4, 5, 6};
    for (std::size_t i = 0; i < hl.size(); ++i) EXPECT_EQ(hl[i]->HIndex(), indices[i]) << i;
    EXPECT_EQ(hl[0]->HandleType(), htClipVolumeVertex);
    EXPECT_EQ(hl[8]->HandleType(), htClipVolumePosition);
    EXPECT_EQ(hl[9]->HandleType(), htClipVolumeRotate);
    for (std::size_t i = 12; i < 18; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hl[i]->HandleType(), htPlanePosition);
        // The third axis is the outward normal: from the anchor (opposite face) to the face.
        const TVector3D out = Vec3DNormalize(Vector3DFromTo(hl[i]->Apoint(), hl[i]->Origin()));
        ExpectNear(out, hl[i]->ZAxe(), 1e-9);
        // X cross Y giving Z means that the grip's frame is right-handed on each face, also on
        // those whose normals point opposite ways.
        ExpectNear(Vec3DCross(hl[i]->XAxe(), hl[i]->YAxe()), hl[i]->ZAxe(), 1e-9);
    }
    ExpectNear(hl[16]->Origin(), {1, 2, 6});
    auto copy = box.CopyElement();
    // The clip box is a live tool, not a kind of its own in the file: both a copy and a record
    // give back a plain slab of the same size.
    EXPECT_EQ(dynamic_cast<TClipBox*>(copy.get()), nullptr);
    auto back = test::ReadBack<TPLSlab>(test::Written(box));
    ASSERT_TRUE(back);
    EXPECT_EQ(dynamic_cast<TClipBox*>(back.get()), nullptr);
    EXPECT_EQ(back->Height(), 6);
}

// Values a slab record cannot hold are not taken, so what is drawn is what is saved.
TEST(SolidElements, SlabKeepsNoTopSizesOrOffsets) {
    auto s = TPLSlab::Slab({0, 0, 0}, Xw, Zw, 4, 2, 3, true);
    // Asks for a 1 x 1 top and offsets of 0.5. Had they been taken, the volume would be 3/3 * (8 +
    // 1 + sqrt(8)), about 11.8; the slab stays a box of 4 * 2 * 3 = 24, the same as after reading
    // it back.
    s->SetParams({0, 0, 0}, Zw, Xw, 4, 2, 1, 1, 3, 0.5, 0.5, true);
    EXPECT_FALSE(s->Box()->IsPyramid());
    s->SetDeltaX(2);
    s->SetDeltaY(-1);
    EXPECT_EQ(s->DeltaX(), 0);
    EXPECT_EQ(s->DeltaY(), 0);
    const double v = s->CalcVolume(1, 0, false, false, false);
    EXPECT_NEAR(v, 24, 1e-9);
    auto back = test::ReadBack<TPLSlab>(test::Written(*s));
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->CalcVolume(1, 0, false, false, false), v, 1e-9);
    // A negative length is stored as its absolute value. Other setters differ: cone offsets and a
    // sphere's radius keep their sign.
    s->SetLength(-3);
    EXPECT_EQ(s->Length(), 3);
}

TEST(SolidElements, ConeOffsetsKeepTheirSign) {
    auto c = TPLConicElement::Cone({0, 0, 0}, {0, 0, 5}, 2, 1, true);
    // Offsets are directions, so -2 must not become 2. The end point moves with them to (-2,-1,5),
    // and both the setters and SetParams have to agree on this.
    c->SetDeltaX(-2);
    c->SetDeltaY(-1);
    EXPECT_EQ(c->DeltaX(), -2);
    ExpectNear(c->PointEnd(), {-2, -1, 5}, Tol);
    auto back = test::ReadBack<TPLConicElement>(test::Written(*c));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->DeltaX(), -2);
    c->SetParams({0, 0, 0}, Zw, Xw, 1, 1, 2, -3, 0, 30, 0, true);
    EXPECT_EQ(c->DeltaX(), -3);
    EXPECT_NEAR(c->BaseCutAngle(), 30, Tol);
}

TEST(SolidElements, ConeAxesFromTheirDirection) {
    struct Row {
        const char* name;
        TVector3D end;
        TVector3F x, z;
    };
    // The Z axis is the direction from start to end, and the X axis is derived from it. For ends
    // closer than about 1e-9 there is no usable direction, and the world axes are taken instead.
    const Row rows[] = {{"down", {0, 0, -2}, Xw, {0, 0, -1}},
                        {"along Y", {0, 2, 0}, {-1, 0, 0}, Yw},
                        {"degenerate", {0, 0, 1e-9}, Xw, Zw}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto c = TPLConicElement::Cylinder({0, 0, 0}, r.end, 1, true);
        ExpectNear(c->X_Axe(), r.x);
        ExpectNear(c->Z_Axe(), r.z);
    }
    // With a given Z axis the end (1,2,5) is split into its parts: 5 along the axis becomes the
    // height, and 1 and 2 across it become the offsets.
    auto ex = TPLConicElement::ExCone({0, 0, 0}, {1, 2, 5}, 1, 1, Zw, true);
    EXPECT_NEAR(ex->DeltaX(), 1, Tol);
    EXPECT_NEAR(ex->DeltaY(), 2, Tol);
    EXPECT_NEAR(ex->Height(), 5, Tol);
}

TEST(SolidElements, PlacementByAnglesAndBaseProperties) {
    auto s = TPLSlab::Slab({1, 0, 0}, Xw, Zw, 1, 1, 1, true);
    // A turn of 90 degrees about X carries (0,0,1) to (0,-1,0); the origin lies on the X axis and
    // stays put.
    s->SetTransform(0, 0, 0, 90, 0, 0);
    ExpectNear(s->Origin(), {1, 0, 0}, Tol);
    ExpectNear(s->Z_Axe(), TVector3F{0, -1, 0});
    s->SetTransform(1, 2, 3, 0, 0, 0);
    // The shift is added to the present origin: (1,0,0) + (1,2,3).
    ExpectNear(s->Origin(), {2, 2, 3}, Tol);

    // Setting the flag to its value changes nothing; the other value marks it modified.
    test::TestGroup owner;
    auto sp = TPLSphere::Sphere({0, 0, 0}, 1, true);
    // The group takes over the unique_ptr, so the sphere is reached through this raw pointer for
    // the rest of the test, as long as the group lives.
    TPLSphere* p = sp.get();
    owner.AddSubElement(std::move(sp), false);
    (void)test::Written(*p);
    // The write just before this cleared the modified flag; without it the check below could not
    // tell an old change from a new one.
    p->SetSolid(true);
    EXPECT_FALSE(p->IsModified());
    p->SetSolid(false);
    EXPECT_TRUE(p->IsModified());
    EXPECT_FALSE(p->Solid());
    // The origin notifies the owner even when it does not move.
    (void)test::Written(owner);
    p->SetOrigin(p->Origin());
    EXPECT_TRUE(owner.IsModified());

    // Sphere radius and latitude properties.
    p->SetRadius2(-1);
    // The negative radius is kept as given and makes the element invalid.
    EXPECT_EQ(p->Radius2(), -1);
    EXPECT_TRUE(p->IsInvalid());
    auto band = TPLSphere::SphereBand({0, 0, 0}, Xw, Zw, 1, 1, 1, -30, 45, true);
    EXPECT_NEAR(band->Latitude1(), -30, Tol);
    EXPECT_NEAR(band->Latitude2(), 45, Tol);
    auto t = TPLTorus::Torus({0, 0, 0}, Zw, Xw, 3, 1, 90, true);
    t->SetAngle(400);
    // The angle is limited to a full turn, so 400 gives 360, and a negative one loses its sign.
    EXPECT_NEAR(t->Angle(), 360, Tol);
    t->SetAngle(-90);
    EXPECT_NEAR(t->Angle(), 90, Tol);
}

TEST(SolidElements, MirrorAndUniformScaleSurviveSaveAndRead) {
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        auto e = k.make();
        e->Mirror({1, 0, 0}, {1, 0, 0}, false);
        e->ScaleUniform(2, {0, 1, 0}, false);
        // Range and volume are taken before saving, from the transformed geometry. If a transform
        // changed the geometry but not the parameters that go into the record, the element read
        // back would differ from them.
        const TRange3D r = e->Geometry()->GetRange();
        const double v = e->CalcVolume(1, 0, false, false, false);
        e->SetID(1);
        auto back = Loaded(Saved(*e, 0), 0, e->IsComplex());
        ASSERT_TRUE(back);
        ExpectNear(back->Geometry()->GetRange(), r, 1e-5);
        // The relative part suits large bodies. The small constant is needed for open shapes,
        // where a volume of 0 would otherwise leave no tolerance at all.
        EXPECT_NEAR(back->CalcVolume(1, 0, false, false, false), v, std::fabs(v) * 1e-6 + 1e-9);
        ExpectNear(back->Range(), e->Range(), 1e-5);
    }
}

// A scale per axis reaches the extrusion's distance and offsets, so the record keeps it.
TEST(SolidElements, ExtrusionScaledPerAxisSurvivesSaveAndRead) {
    auto e = TPLExtrudedElement::Create2(TPLShape::Rectangle({0, 0, 0}, Xw, Yw, 2, 1, TFillType::None), {0, 0, 0}, Zw,
                                         Xw, 3, 0.5, 0, true);
    // The 2 x 1 profile becomes 4 x 3 and the distance 3 becomes 12, hence 4 * 3 * 12 = 144. The X
    // offset grows from 0.5 to 1, so the far end reaches 4 + 1 = 5.
    e->Scale(2, 3, 4, {0, 0, 0}, false);
    EXPECT_NEAR(e->CalcVolume(1, 0, false, false, false), 4 * 3 * 12, 1e-9);
    e->SetID(1);
    auto back = Loaded(Saved(*e, 0), 0, true);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->CalcVolume(1, 0, false, false, false), 4 * 3 * 12, 1e-9);
    ExpectNear(back->Range(), e->Range(), 1e-9);
    EXPECT_NEAR(back->Range().Xmax, 5, 1e-9);
}

TEST(SolidElements, SurfaceNetEditing) {
    auto s = TPLBSplineSurface::BSpline({{{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {1, 1, 0}}}, 2, 2, false);
    (void)test::Written(*s);
    // An empty list is ignored and does not even mark the surface as modified.
    s->AddU_ControlPoints({});
    EXPECT_FALSE(s->IsModified());
    // Adds one point to each of the two rows, so the first two of the five are used and the rest
    // are dropped. The V call below works likewise: a new row now takes three points, and its
    // fourth is ignored. The net ends at 3 x 3 = 9.
    s->AddU_ControlPoints({{2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {2, 3, 0}, {2, 4, 0}});
    EXPECT_EQ(s->U_Count(), 3);
    EXPECT_EQ(s->V_Count(), 2);
    EXPECT_TRUE(s->IsModified());
    s->AddV_ControlPoints({{0, 2, 0}, {1, 2, 0}, {2, 2, 0}, {3, 2, 0}});
    EXPECT_EQ(s->V_Count(), 3);
    // The indices are U, then V, matching the X and Y of these points.
    s->SetCPoint(1, 2, {1, 2, 5});
    auto back = test::ReadBack<TPLBSplineSurface>(test::Written(*s));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Capacity(), 9);
    ExpectNear(back->Surface()->GetControlPoint(1, 2), {1, 2, 5});
    ExpectNear(back->Surface()->GetControlPoint(2, 0), {2, 0, 0});
}

TEST(SolidElements, SurfaceCountsAboveTheirWidthAreRefused) {
    // The record stores the counts in 16 bits, whose limit is 65535. A count of 70000 would wrap
    // to 4464, so the write throws instead.
    TVector3DArray row(70000, TVector3D{0, 0, 0});
    auto s = TPLBSplineSurface::BSpline({row, row}, 2, 2, false);
    test::RecordingMessages messages;
    TMemoryStream out;
    EXPECT_THROW(s->WriteToStream(out, 0), EElementWriteError);
    // Nothing may have reached the stream when the write fails, or a half-written record would be
    // left in it.
    EXPECT_EQ(out.Size(), 0);
    EXPECT_EQ(messages.Records.size(), 1u);
}

// A parallel view of 20 units on 400 pixels that holds everything near the origin.
TViewOptions GripView() {
    TViewOptions vo;
    vo.VPSize = 20;
    vo.VPPixelSize = 400;
    vo.PixPerUnit = 20;
    // Six planes a*x + b*y + c*z + d with the inner side positive: x + 10, -x + 10 and so on, a
    // cube from -10 to 10.
    vo.Frustum = {{{1, 0, 0, 10}, {-1, 0, 0, 10}, {0, 1, 0, 10}, {0, -1, 0, 10}, {0, 0, 1, 10}, {0, 0, -1, 10}}};
    return vo;
}

TEST(SolidGrips, RotationRingIsSizedForTheView) {
    const TViewOptions vo = GripView();
    TPLHandle h(ht3DRotate, hsAxe3D, "Поворот", "", {1, 0, 0}, {1, 0, 0}, XAxis3D, YAxis3D, ZAxis3D, nullptr, 3);
    ASSERT_EQ(h.GeometryCount(), 3);
    // Recalc places and sizes the symbol for the view. It has to run before the geometry is
    // measured or drawn.
    h.Recalc(vo, {0, 0, -1});
    // Grips keep their size on the screen: 35 pixels at 20 units per 400 pixels are 1.75 units.
    // The tube, the arrow head and the offsets checked below are fractions of this radius.
    const double r = 35 * 20.0 / 400;
    ExpectNear(h.Origin(), {1, 0, r});
    const auto& ring = dynamic_cast<TPG_Torus&>(*h.GeometryItem(0));
    EXPECT_NEAR(ring.Radius1(), r, 1e-12);
    EXPECT_NEAR(ring.Radius2(), 0.05 * r, 1e-12);
    ExpectNear(ring.Origin(), {1 + 0.05 * r, 0.05 * r, 0}, 1e-12);
    const auto& head = dynamic_cast<TPG_Conic3D&>(*h.GeometryItem(2));
    ExpectNear(head.StartPoint(), {1, 0, 1.1 * r}, 1e-12);
    EXPECT_NEAR(head.Height(), 0.3 * r, 1e-12);
    EXPECT_TRUE(head.Solid());

    GLRecorder gl;
    GLScope scope(gl);
    TRenderSettings rs;
    h.Draw(rs, MatIdentity(), true, false);
    EXPECT_EQ(gl.Count("LoadName"), 1);
    EXPECT_EQ(gl.Count("PopName"), 1);
    auto enables = gl.CallsNamed("Enable");
    // A single Enable in the pick pass means that lighting is left off, since picking needs no
    // shading.
    ASSERT_EQ(enables.size(), 1u) << "the pick pass only blends the quarter disc";
    EXPECT_EQ(enables[0].Args.at(0), GL_BLEND);
    EXPECT_EQ(gl.Count("Vertex3d"), 10) << "the disc's centre and nine rim points";
    // Clearing the log makes the counts and first calls below belong to the second pass alone.
    gl.ClearCalls();
    h.Draw(rs, MatIdentity(), false, true);
    EXPECT_EQ(gl.CallsNamed("Enable").at(0).Args.at(0), GL_LIGHTING);
    // Blue for the third axis; the disc in the highlighted colour at alpha 50.
    EXPECT_EQ(gl.CallsNamed("Color4f").back().Args.at(3), static_cast<double>(50 / 255.0f));
}

TEST(SolidGrips, FaceArrowAndRectangleFollowTheSide) {
    TClipBox box;
    box.SetParams({0, 0, 0}, ZAxis3F, XAxis3F, 2, 4, 2, 4, 6, 0, 0, false);
    std::vector<std::unique_ptr<TPLHandle>> hl;
    box.GetHandles(hl);
    TPLHandle& top = *hl[16];  // index 5: the top face, sized Length x Width
    ASSERT_EQ(top.HIndex(), 5);
    ASSERT_EQ(top.GeometryCount(), 3);
    // 20 pixels at 0.05 units each, so exactly 1 unit.
    const double r = 20 * 20.0 / 400;
    TViewOptions vo = GripView();
    struct Row {
        const char* name;
        TVector3D vv;
        bool shaftFirst;
        // Sign of the change in the rectangle's size. With r = 1 the 2 x 4 face gives 1.8 x 3.8
        // seen from above and 2.2 x 4.2 from below.
        double grow;
    };
    const Row rows[] = {{"seen from above", {0.6, 0, 0.8}, true, -1}, {"seen from below", {0.6, 0, -0.8}, false, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        top.Recalc(vo, row.vv);
        const auto& item0 = dynamic_cast<TPG_Conic3D&>(*top.GeometryItem(0));
        // The shaft and the head are told apart by the top radius: a head ends in a point, a shaft
        // does not. Their order swaps with the side the view looks from.
        EXPECT_EQ(item0.TopRadius() > 1e-4, row.shaftFirst);
        const TRange3D rect = top.GeometryItem(2)->GetRange();
        EXPECT_NEAR(rect.Xmax - rect.Xmin, 2 + 0.2 * r * row.grow, 1e-6);
        EXPECT_NEAR(rect.Ymax - rect.Ymin, 4 + 0.2 * r * row.grow, 1e-6);
    }
    // Seen along its axis the rectangle stays as it was.
    const TRange3D before = top.GeometryItem(2)->GetRange();
    top.Recalc(vo, {0, 0, 1});
    ExpectNear(top.GeometryItem(2)->GetRange(), before, 1e-12);

    GLRecorder gl;
    GLScope scope(gl);
    TRenderSettings rs;
    auto& head = dynamic_cast<TPG_Conic3D&>(*top.GeometryItem(1));
    // The radius is noted before the pick pass and compared after it, so a change made for picking
    // must not last into the visible drawing.
    const double r1 = head.BaseRadius();
    top.Draw(rs, MatIdentity(), true, false);
    EXPECT_EQ(head.BaseRadius(), r1) << "the pick pass restores the head";
    EXPECT_EQ(gl.Count("Enable"), 0);
    gl.ClearCalls();
    top.Draw(rs, MatIdentity(), false, false);
    EXPECT_EQ(gl.Count("Enable"), 1) << "lighting only: no face rectangle unless highlighted";
    gl.ClearCalls();
    top.Draw(rs, MatIdentity(), false, true);
    EXPECT_EQ(gl.CallsNamed("Enable").back().Args.at(0), GL_BLEND);
}

TEST(SolidGrips, BoxSymbolIsACubeAroundItsPoint) {
    const TViewOptions vo = GripView();
    TPLHandle h(htVertex, hsBox3D, "b", "", {1, 2, 0}, {1, 2, 0}, XAxis3D, YAxis3D, ZAxis3D, nullptr, 0);
    ASSERT_EQ(h.GeometryCount(), 1);
    h.Recalc(vo, {0, 0, -1});
    // 5 pixels are 0.25 units, taken to both sides of the point: the cube spans 0.75 to 1.25 in X,
    // 1.75 to 2.25 in Y and -0.25 to 0.25 in Z.
    const double s = h.Size();
    EXPECT_DOUBLE_EQ(s, 5 * 20.0 / 400);
    ExpectNear(h.GeometryItem(0)->GetRange(), TRange3D{1 - s, 2 - s, -s, 1 + s, 2 + s, s}, 1e-9);
}

// A square profile of side 2 in the XY plane at z = 0, centred at (0, 0).
std::unique_ptr<TPLShape> Square() {
    return TPLShape::Rectangle({-1, -1, 0}, {1, 0, 0}, {0, 1, 0}, 2, 2, TFillType::None);
}

TEST(SweptElements, ExtrusionMakesItsProfileSolidOrNot) {
    auto solid = TPLExtrudedElement::Create1(Square(), {0, 0, 0}, {0, 0, 3}, true);
    ASSERT_EQ(solid->Count(), 1);
    EXPECT_TRUE(solid->Solid());
    // The rectangle was made without a fill; asking for a solid extrusion fills it.
    EXPECT_EQ(static_cast<TPLShape*>(solid->GetSubElement(0))->Fill(), TFillType::Opaque);
    EXPECT_NEAR(solid->CalcVolume(1, 0, false, false, false), 12, 1e-9);
    // Four walls of 2 x 3 and two caps of 4 give 24 + 8 = 32.
    EXPECT_NEAR(solid->Area(), 4 * 2 * 3 + 2 * 4, 1e-9);

    auto open = TPLExtrudedElement::Create1(
        std::make_unique<TPLLineString>(TVector3DArray{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), {0, 0, 0}, {0, 0, 2}, true);
    // Solid was requested, but an open line encloses nothing, so the flag comes out false. The
    // area is the line's length times the distance, 2 * 2 = 4, without caps.
    EXPECT_FALSE(open->Solid());
    EXPECT_NEAR(open->Area(), 4, 1e-9);

    // A profile of another kind gives an empty, invalid extrusion.
    auto none = TPLExtrudedElement::Create1(TPLSphere::Sphere({0, 0, 0}, 1, true), {0, 0, 0}, {0, 0, 1}, true);
    EXPECT_EQ(none->Count(), 0);
    EXPECT_TRUE(none->IsInvalid());
    EXPECT_EQ(none->CalcVolume(1, 0, false, false, false), 0);
}

TEST(SweptElements, ExtrusionFollowsItsProfileAndRefusesASecond) {
    test::TestGroup owner;
    auto made = TPLExtrudedElement::Create2(Square(), {0, 0, 0}, Zw, Xw, 2, 0, 0, true);
    TPLExtrudedElement* e = made.get();
    owner.AddSubElement(std::move(made), false);
    auto* shape = static_cast<TPLShape*>(e->GetSubElement(0));
    // Moving one corner from (1,1) to (3,1) leaves sides of 2 and 4 at a height of 2, so the area
    // is 6 and the volume over a distance of 2 is 12. The extrusion has to rebuild itself when its
    // part changes.
    shape->SetVertex(2, {3, 1, 0});  // the square grows into a trapezoid of area 6
    EXPECT_NEAR(e->CalcVolume(1, 0, false, false, false), 12, 1e-9);
    EXPECT_NEAR(e->Range().Xmax, 3, 1e-9);
    // Both ways of adding a part are refused while there is a profile, and the count stays 1.
    EXPECT_FALSE(e->AddSubElement(Square(), true));
    EXPECT_FALSE(e->AddProfile(Square()));
    EXPECT_EQ(e->Count(), 1);

    (void)test::Written(owner);
    (void)test::Written(*e);
    const double d = e->Distance();
    // A step of 5e-8 is too small to change the distance, yet the element and its owner are still
    // marked as modified. The ring's angle behaves differently: a change that small leaves it
    // unmodified.
    e->SetDistance(d + 5e-8);
    EXPECT_EQ(e->Distance(), d);
    EXPECT_TRUE(e->IsModified());
    EXPECT_TRUE(owner.IsModified());

    e->Orient(Yw, Xw);
    // The turn is applied to the profile itself; no transform is left waiting on the part.
    EXPECT_FALSE(shape->GlobalTransform());
    ExpectNear(e->Z_Axe(), Yw);
    EXPECT_NEAR(e->CalcVolume(1, 0, false, false, false), 12, 1e-9);
}

TEST(SweptElements, ExtrusionGripsWithAndWithoutProfile) {
    auto e = TPLExtrudedElement::Create2(Square(), {0, 0, 0}, Zw, Xw, 2, 0, 0, true);
    std::vector<std::unique_ptr<TPLHandle>> hl;
    e->GetHandles(hl);
    std::vector<std::unique_ptr<TPLHandle>> profile;
    e->GetSubElement(0)->GetHandles(profile);
    // Two grips for start and end, then those of the profile, then four for the frame. The
    // profile's own grips keep pointing at the part and not at the extrusion.
    ASSERT_EQ(hl.size(), 2 + profile.size() + 4);
    EXPECT_EQ(hl[0]->Name(), "Начальная точка");
    ExpectNear(hl[0]->Origin(), {0, 0, 0}, 1e-9);
    ExpectNear(hl[1]->Origin(), {0, 0, 2}, 1e-9);
    EXPECT_EQ(hl[2]->Element(), e->GetSubElement(0));
    EXPECT_EQ(hl.back()->HIndex(), 3);

    TPLExtrudedElement empty;
    hl.clear();
    empty.GetHandles(hl);
    EXPECT_EQ(hl.size(), 4u) << "an extrusion without its profile keeps only its frame grips";
}

TEST(SweptElements, ExtrusionOfVersionOneDerivesItsAxes) {
    const double range[6] = {};
    struct Row {
        const char* name;
        TVector3D end;
        TVector3F x;
    };
    const Row rows[] = {{"vertical", {0, 0, 4}, Xw}, {"along X", {4, 0, 0}, Yw}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The data after the common part is a 4-byte zero and 65 bytes: two offsets, two points
        // and the solid flag. There are no axes, so Z comes from the points, and X is the world X
        // unless the direction runs along it, when Y is used.
        auto b = Bytes().common(1, etExtrudedElement, 98 + 4 + 65, range).i32(0);
        b.f64(0.5).f64(0).v3d(0, 0, 0).v3d(r.end.x, r.end.y, r.end.z).u8(1);
        auto e = test::ReadBack<TPLExtrudedElement>(b.b, 1);
        ASSERT_TRUE(e);
        ExpectNear(e->X_Axe(), r.x);
        EXPECT_NEAR(e->Distance(), 4, 1e-12);
        EXPECT_EQ(e->DeltaX(), 0.5);
        EXPECT_TRUE(e->IsInvalid()) << "no profile until the group binds one";
    }
}

TEST(SweptElements, GroupWithTwoProfilesIsRefused) {
    auto e = TPLExtrudedElement::Create2(Square(), {0, 0, 0}, Zw, Xw, 2, 0, 0, true);
    e->SetID(1);
    e->GetSubElement(0)->SetID(2);
    e->GetSubElement(0)->SetComplexId(1);
    TMemoryStream s;
    // Writes the valid group first. The second square is then added by hand with the same
    // ComplexId, because the extrusion itself refuses a second profile.
    WriteElementTree(*e, s);
    auto extra = Square();
    extra->SetID(3);
    extra->SetComplexId(1);
    extra->WriteToStream(s, 0);
    s.SetPosition(0);
    test::RecordingMessages messages;
    // The whole group is refused, not just the surplus part, and one message is recorded.
    EXPECT_EQ(ReadElementFromStream(s, 0, nullptr, 0), nullptr);
    EXPECT_EQ(messages.Records.size(), 1u);
}

TEST(SweptElements, PrismPolygon) {
    auto p = TPLPrism::Create1(1, 2, {0, 0, 0}, 6, Zw, Xw, true, true);
    ASSERT_TRUE(p->Polygon());
    ASSERT_EQ(p->Polygon()->VertsCount(), 6);
    for (int k = 0; k < 6; ++k) {
        // The corners start at 60 degrees, not at 0: k = 0 gives 60, and k = 5 gives 360.
        const double a = (k + 1) * Pi / 3;
        ExpectNear(p->Polygon()->GetVertex(k), {std::cos(a), std::sin(a), 0}, 1e-12);
    }
    // A hexagon with corners on a circle of radius 1 has the area 3 * sqrt(3) / 2, times the
    // height 2.
    EXPECT_NEAR(p->CalcVolume(1, 0, false, false, false), 3 * std::sqrt(3.0) / 2 * 2, 1e-9);
    auto q = TPLPrism::Create1(1, 1, {0, 0, 0}, 4, Zw, Xw, false, false);
    // Not inscribed, the sides touch the circle and the corners lie outside it: 1 / cos(45
    // degrees) = sqrt(2) for a square.
    EXPECT_NEAR(Vec3DLength(q->Polygon()->GetVertex(0)), std::sqrt(2.0), 1e-12);

    // The setter drops the sign, while SetParams further down keeps -30 as it is.
    p->SetAngle(-30);
    EXPECT_NEAR(p->Angle(), 30, 1e-12);
    p->SetDeltaX(0.5);
    // A new angle rebuilds the extrusion; the offset set before it has to be carried into the new
    // one.
    p->SetAngle(45);
    EXPECT_EQ(p->DeltaX(), 0.5);
    EXPECT_EQ(p->Extrusion()->DeltaX(), 0.5);
    p->SetParams({0, 0, 0}, Zw, Xw, 2, 1, -30, 0, 0, 6, true, true);
    EXPECT_NEAR(p->Angle(), -30, 1e-12);

    auto s = TPLPrism::Create1(1, 2, {1, 0, 0}, 5, Zw, Xw, true, true);
    s->SetDeltaY(0.25);
    // A prism has one radius and cannot take a different factor per axis. The first factor, 2, is
    // applied to the radius, the offset and the height alike: 1 to 2, 0.25 to 0.5 and 2 to 4.
    s->Scale(2, 3, 4, {0, 0, 0}, false);
    EXPECT_EQ(s->Radius(), 2);
    EXPECT_EQ(s->DeltaY(), 0.5);
    EXPECT_EQ(s->Height(), 4);
    ExpectNear(s->Origin(), {2, 0, 0});

    // Degenerate prisms and rings build no profile (the tessellator fails on them).
    EXPECT_EQ(TPLPrism::Create1(0, 1, {0, 0, 0}, 2000, Zw, Xw, true, true)->Polygon(), nullptr);
    EXPECT_EQ(TPLPrism::Create1(1e-6, 1, {0, 0, 0}, 60000, Zw, Xw, true, true)->Polygon(), nullptr);
    EXPECT_EQ(TPLRectell::Create1(1, 1, 1, 90, {0, 0, 0}, Zw, Xw, true)->Profile(), nullptr);
    // A prism without edges builds no polygon instead of dividing by zero.
    auto none = TPLPrism::Create1(1, 1, {0, 0, 0}, 0, Zw, Xw, true, true);
    EXPECT_EQ(none->Polygon(), nullptr);
    EXPECT_TRUE(none->IsInvalid());
}

// The area of a prism of many edges: the side walls' perimeter from the projected profile,
// which is built in one pass (it was rebuilt once per vertex).
TEST(SweptElements, AreaOfAPrismOfManyEdges) {
    const int n = 60000;
    auto p = TPLPrism::Create1(1, 2, {0, 0, 0}, n, Zw, Xw, true, true);
    ASSERT_TRUE(p->Polygon());
    // A regular n-gon in a unit circle: n sides of 2 sin(Pi/n), and n triangles of sin(2 Pi/n)/2.
    // With 60000 edges these come close to 2 Pi and Pi.
    const double perimeter = 2 * n * std::sin(Pi / n), cap = n / 2.0 * std::sin(TwoPi / n);
    EXPECT_NEAR(p->Extrusion()->GetArea(true), perimeter * 2, 1e-9);
    // The caps come from the triangulation of the polygon, near-collinear corners and all.
    EXPECT_NEAR(p->Area(), perimeter * 2 + 2 * cap, 1e-4);
}

// The polygon built again after a save is the mirrored one.
TEST(SweptElements, MirroredPrismKeepsItsPolygonTurn) {
    auto p = TPLPrism::Create1(2, 1, {0, 0, 0}, 5, Zw, Xw, true, true);
    // The turn of 10 degrees makes the mirrored pentagon distinct: corners at 10 + 72k become -10
    // - 72k, that is 62 + 72k. Without a turn the two would coincide and the test would show
    // nothing.
    p->SetAngle(10);
    p->SetDeltaY(0.5);
    p->Mirror({0, 0, 0}, {0, 1, 0}, false);
    EXPECT_EQ(p->DeltaY(), -0.5);
    EXPECT_EQ(p->Extrusion()->DeltaY(), -0.5);
    auto back = test::ReadBack<TPLPrism>(test::Written(*p));
    ASSERT_TRUE(back);
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const TVector3D v = p->Polygon()->GetVertex(k);
        bool found = false;
        // Looks for the corner anywhere in the other polygon, since mirroring may change the order
        // and the first corner while the shape is the same.
        for (int j = 0; j < 5; ++j) found = found || Vec3DDistance(v, back->Polygon()->GetVertex(j)) < 1e-6;
        EXPECT_TRUE(found);
    }
}

TEST(SweptElements, PrismRecordsOfEveryLayout) {
    const double range[6] = {};
    auto v4 = Bytes().common(1, etPrism, 189, range).v3d(0, 0, 0).v3f(1, 0, 0).v3f(0, 0, 1);
    // This layout ends after one flag, at 98 + 91 = 189 bytes, so whether the prism is inscribed
    // is not stored and reads as true. The 190-byte record below carries the second flag.
    v4.f64(2).f64(0).f64(0).f64(0).u16(3).f64(1).u8(1);
    auto p = test::ReadBack<TPLPrism>(v4.b, 4);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->Inscribed());
    EXPECT_EQ(p->EdgeCount(), 3);
    auto zero = Bytes().common(1, etPrism, 190, range).v3d(0, 0, 0).v3f(1, 0, 0).v3f(0, 0, 1);
    zero.f64(2).f64(0).f64(0).f64(0).u16(0).f64(1).u8(1).u8(0);
    test::RecordingMessages messages;
    TMemoryStream s(zero.b);
    // The record is complete and has the right size; it is refused for its edge count of 0.
    // Building such a prism in memory gives an invalid element instead.
    EXPECT_EQ(ReadElement(s, 0, nullptr), nullptr);
    EXPECT_EQ(messages.Records.size(), 1u);
}

TEST(SweptElements, RevolutionMeasuresAngleAndSolidFlag) {
    test::TestGroup owner;
    auto made = TPLRevolvedElement::Create2(AxisSideProfile(), {0, 0, 0}, Zw, Pi / 2, true);
    TPLRevolvedElement* r = made.get();
    owner.AddSubElement(std::move(made), false);
    EXPECT_TRUE(r->Solid());
    EXPECT_EQ(static_cast<TPLShape*>(r->GetSubElement(0))->Fill(), TFillType::Opaque);
    // Pappus: the unit square has its centre 2.5 from the axis, so the volume is 1 * 2.5 times the
    // angle in radians.
    EXPECT_NEAR(r->CalcVolume(1, 0, false, false, false), Pi / 2 * 2.5, 1e-6);
    r->SetAngle(400);
    EXPECT_NEAR(r->Angle(), 360, 1e-9);
    EXPECT_NEAR(r->CalcVolume(1, 0, false, false, false), TwoPi * 2.5, 1e-6);
    r->SetAngle(90);
    EXPECT_NEAR(r->Angle(), 90, 1e-9);
    // The element speaks degrees, while its geometry and Create2 use radians.
    EXPECT_NEAR(r->Revolution()->Angle(), Pi / 2, 1e-12);

    // The solid flag rebuilds the caps and reaches the file.
    const double withCaps = r->Area();
    (void)test::Written(owner);
    (void)test::Written(*r);
    r->SetSolid(false);
    EXPECT_TRUE(r->IsModified());
    EXPECT_TRUE(owner.IsModified());
    EXPECT_NEAR(withCaps - r->Area(), 2.0, 1e-6) << "the two unit end caps are gone";

    auto open = TPLRevolvedElement::Create2(std::make_unique<TPLLineString>(TVector3DArray{{2, 0, 0}, {2, 0, 1}}),
                                            {0, 0, 0}, Zw, Pi, true);
    // An open line cannot bound a body, so the request for a solid is dropped, yet the element
    // stays valid as a surface.
    EXPECT_FALSE(open->Solid());
    EXPECT_FALSE(open->IsInvalid());
    EXPECT_EQ(open->Revolution()->GFaces().size(), 1u) << "one revolved face, no caps";
}

TEST(SweptElements, RevolutionGrips) {
    auto r = TPLRevolvedElement::Create2(AxisSideProfile(), {0, 0, 5}, Zw, Pi / 2, true);
    std::vector<std::unique_ptr<TPLHandle>> hl;
    r->GetHandles(hl);
    std::vector<std::unique_ptr<TPLHandle>> profile;
    r->GetSubElement(0)->GetHandles(profile);
    ASSERT_EQ(hl.size(), 6 + profile.size());
    EXPECT_EQ(hl[0]->Name(), "Центр");
    // The axis was given through (0,0,5), but the centre grip stands at the foot of the profile,
    // at Z 0, and the axis grip at its top, at Z 1.
    ExpectNear(hl[0]->Origin(), {0, 0, 0}, 1e-9);
    EXPECT_EQ(hl[4]->Name(), "Ось вращения");
    ExpectNear(hl[4]->Origin(), {0, 0, 1}, 1e-9);
    EXPECT_EQ(hl[5]->Name(), "Угол вращения");
    // The middle of the profile, (2.5, 0, 0.5), carried through the quarter turn. The anchor is
    // the point on the axis at the same height.
    ExpectNear(hl[5]->Origin(), {0, 2.5, 0.5}, 1e-6);
    ExpectNear(hl[5]->Apoint(), {0, 0, 0.5}, 1e-6);
    TPLRevolvedElement empty;
    hl.clear();
    empty.GetHandles(hl);
    EXPECT_EQ(hl.size(), 4u);
}

TEST(SweptElements, RingParametersScaleAndMirror) {
    auto r = TPLRectell::Create1(1, 2, 0.5, 360, {0, 0, 0}, Zw, Xw, true);
    // Outer minus inner disc times the height: Pi * (4 - 1) * 0.5.
    EXPECT_NEAR(r->CalcVolume(1, 0, false, false, false), Pi * 3 * 0.5, 1e-6);
    r->SetAngle(90);
    EXPECT_NEAR(r->Angle(), 90, 1e-12);
    (void)test::Written(*r);
    // A difference of 1e-6 degrees counts as no change and leaves the ring unmodified; one of 1e-5
    // is taken.
    r->SetAngle(90.000001);
    EXPECT_FALSE(r->IsModified());
    r->SetAngle(90.00001);
    EXPECT_TRUE(r->IsModified());

    auto s = TPLRectell::Create1(1, 2, 0.5, 180, {1, 0, 0}, Zw, Xw, true);
    // As with the prism, the first factor is used throughout: the radii 1 and 2 become 2 and 4,
    // and the height 0.5 becomes 1.
    s->Scale(2, 3, 4, {0, 0, 0}, false);
    EXPECT_EQ(s->Radius1(), 2);
    EXPECT_EQ(s->Radius2(), 4);
    EXPECT_EQ(s->Height(), 1);
    ExpectNear(s->Origin(), {2, 0, 0});

    // Mirrored across its own base plane: the same axes, the origin one height below.
    auto m = TPLRectell::Create1(1, 2, 0.5, 180, {0, 0, 1}, Zw, Xw, true);
    const double v = m->CalcVolume(1, 0, false, false, false);
    // The body from Z 1 to 1.5 is mirrored to -1.5 to -1. The axis still points up, so the origin
    // has to move to the new lower face at -1.5.
    m->Mirror({0, 0, 0}, {0, 0, 1}, false);
    ExpectNear(m->Z_Axe(), Zw);
    ExpectNear(m->Origin(), {0, 0, -1.5}, 1e-9);
    EXPECT_NEAR(m->Range().Zmax, -1, 1e-9);
    EXPECT_NEAR(m->CalcVolume(1, 0, false, false, false), v, 1e-9);
}

// Shared settings for tests that draw into the recorder. The colours differ from each other, red
// for selection and green for highlighting, so a recorded colour tells which of them was used.
class SolidDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        rs.Aspects = 1;
        rs.GeometryTolerance = 0.5f;
        rs.Scale = 1;
        rs.SelectionColor = {1, 0, 0, 1};
        rs.HiliteColor = {0, 1, 0, 1};
        rs.DrawType = dtViewing;
    }
    TRenderSettings rs;
    TViewOptions vo;
    GLRecorder gl;
    // Declared after gl because members are built in this order and the scope needs the recorder.
    // It is also destroyed first, while the recorder still exists.
    GLScope scope{gl};
};

TEST_F(SolidDrawing, AspectsOutsideTheSettingsDrawNothing) {
    auto s = TPLSphere::Sphere({0, 0, 0}, 1, true);
    s->SetAspect(2);
    s->Draw(rs, vo, false, false);
    s->DrawStandard(rs, vo, false, false);
    s->DrawConstruction(rs, vo, false, false);
    EXPECT_TRUE(gl.Calls().empty());
    // The tolerance is worked out while drawing, so it is still 0 when the aspect test ends the
    // draw early.
    EXPECT_EQ(s->GTolerance(), 0);
}

TEST_F(SolidDrawing, LineStylesAndSelectionColour) {
    auto c = TPLConicElement::Cone({0, 0, 0}, {0, 0, 1}, 1, 1, true);
    c->SetLineStyle(0x00FF);
    vo.ShowLineStyles = true;
    c->Draw(rs, vo, true, false);
    // The arguments are the repeat factor and the 16-bit pattern of the element's line style.
    EXPECT_EQ(gl.CallsNamed("LineStipple").at(0).Args, (std::vector<double>{2, 0x00FF}));
    EXPECT_EQ(gl.CallsNamed("Enable").at(0).Args.at(0), GL_LINE_STIPPLE);
    EXPECT_EQ(gl.CallsNamed("Color4f").at(0).Args, (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(gl.CallsNamed("LineWidth").at(0).Args.at(0), 2.0);
    EXPECT_NEAR(c->GTolerance(), 0.5, 1e-7) << "viewing tolerance of a curved kind";

    gl.ClearCalls();
    vo.HiddenLines = true;
    c->DrawStandard(rs, vo, false, false);
    EXPECT_EQ(gl.Count("LineStipple"), 1);
    EXPECT_EQ(gl.Count("Enable"), 0) << "hidden lines set the pattern without stippling";

    gl.ClearCalls();
    c->DrawConstruction(rs, vo, true, false);
    EXPECT_EQ(gl.Count("LineStipple"), 0);
    // In the construction pass the same third argument gives the highlight colour, where Draw gave
    // the selection colour.
    EXPECT_EQ(gl.CallsNamed("Color4f").at(0).Args, (std::vector<double>{0, 1, 0, 1}));

    gl.ClearCalls();
    // A pattern with all 16 bits set is a continuous line, so no stipple is set up even though
    // line styles are shown.
    c->SetLineStyle(0xFFFF);
    vo.HiddenLines = false;
    c->Draw(rs, vo, false, false);
    EXPECT_EQ(gl.Count("LineStipple"), 0);
}

TEST_F(SolidDrawing, TransparentElementWaitsForItsPass) {
    auto t = TPLTorus::Torus({0, 0, 0}, Zw, Xw, 3, 1, 360, true);
    t->SetAlphaValue(0.5f);
    // In this mode the first pass counts a transparent element and puts off drawing it.
    // Construction mode counts and draws at once, and pass 1 draws without counting, so the total
    // stays at 2.
    vo.TransparentMode = true;
    t->Draw(rs, vo, false, false);
    EXPECT_EQ(vo.TransparentCount, 1);
    EXPECT_TRUE(t->IsTransparent());
    EXPECT_EQ(gl.Count("Color4f"), 0);
    vo.ConstructionMode = true;
    t->Draw(rs, vo, false, false);
    EXPECT_EQ(vo.TransparentCount, 2);
    EXPECT_EQ(gl.CallsNamed("Color4f").at(0).Args.at(3), 0.5);
    vo.ConstructionMode = false;
    vo.PassNumber = 1;
    gl.ClearCalls();
    t->Draw(rs, vo, false, false);
    EXPECT_EQ(vo.TransparentCount, 2);
    EXPECT_EQ(gl.Count("Color4f"), 1);
}

TEST_F(SolidDrawing, RangeOutsideTheViewIsNotDrawn) {
    // A frustum that holds nothing: every plane rejects every point.
    for (TPlane& p : vo.Frustum) p = {0, 0, 0, -1};
    auto p = TPLRectPyramid::Create1({0, 0, 0}, Zw, Xw, 2, 2, 1, 1, 1, 0, 0, true);
    // The last argument asks for the range test. The pyramid remembers the verdict, so pass 1
    // skips it even though the test is not asked for again. The slab remembers nothing and is
    // drawn.
    p->Draw(rs, vo, false, true);
    EXPECT_TRUE(gl.Calls().empty());
    vo.PassNumber = 1;
    p->Draw(rs, vo, false, false);
    EXPECT_TRUE(gl.Calls().empty()) << "the pyramid keeps its first pass's verdict";
    auto s = TPLSlab::Slab({0, 0, 0}, Xw, Zw, 1, 1, 1, true);
    vo.PassNumber = 0;
    s->Draw(rs, vo, false, true);
    vo.PassNumber = 1;
    s->Draw(rs, vo, false, false);
    EXPECT_FALSE(gl.Calls().empty()) << "the slab tests its range only when asked";
}

TEST_F(SolidDrawing, CurvedToleranceOfAPerspectiveModellingView) {
    auto s = TPLSphere::Sphere({0, 0, 0}, 1, true);
    rs.DrawType = dtModeling;
    rs.Lod = 2;
    vo.Perspective = true;
    vo.VPSize = 10;
    vo.PersAngle = 0.5;
    vo.VPPixelSize = 100;
    s->SetVDist(-4);
    s->DrawStandard(rs, vo, false, false);
    // Lod times the size of a pixel in the view: 2 * 10 / 100 = 0.2. The distance of -4 adds
    // nothing, so the perspective angle has no effect here, and the fixed tolerance of 0.5 is not
    // used.
    EXPECT_NEAR(s->GTolerance(), 2 * 10 / 100.0, 1e-12) << "a negative distance counts as 0";
}

TEST_F(SolidDrawing, ClipBoxDrawsDashedAndPicksByItself) {
    TClipBox box;
    box.SetParams({0, 0, 0}, Zw, Xw, 1, 1, 1, 1, 1, 0, 0, false);
    box.SetAspect(0);  // aspects do not matter to the clip box
    box.Draw(rs, vo, false, false);
    // The pattern 0xEEEE has three bits on and one off in each group of four, and the factor 2
    // doubles their length.
    EXPECT_EQ(gl.CallsNamed("LineStipple").at(0).Args, (std::vector<double>{2, 0xEEEE}));
    EXPECT_EQ(gl.CallsNamed("Color4f").at(0).Args, (std::vector<double>{1, 1, 0, 1}));
    gl.ClearCalls();
    box.Located = true;
    box.Draw(rs, vo, false, false);
    EXPECT_EQ(gl.CallsNamed("Color4f").at(0).Args, (std::vector<double>{0, 1, 0, 1}));
    gl.ClearCalls();
    vo.SelectionMode = true;
    box.Draw(rs, vo, false, false);
    // Picking identifies the box by its address. GL names hold 32 bits, so the address is split
    // over two: 0x7F1234567890 becomes 0x7F12 and 0x34567890. Code that reads the hits has to join
    // them in this order.
    const auto id = reinterpret_cast<std::uintptr_t>(&box);
    EXPECT_EQ(gl.CallsNamed("LoadName").at(0).Args.at(0), static_cast<double>(id >> 32));
    EXPECT_EQ(gl.CallsNamed("PushName").at(0).Args.at(0), static_cast<double>(id & 0xFFFFFFFFu));
    EXPECT_EQ(gl.Count("PopName"), 1);
    EXPECT_EQ(gl.Count("LineStipple"), 0);
}

}  // namespace
}  // namespace cvp
