// Hatch generation against regions (holes, tangents, dashes, touching vertices), drawing for
// picking, transforms and the record in both layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/foundation/Stream.h"
#include "engine/geometry/P_ComplexLinearGeometry.h"
#include "engine/geometry/PG_ConicCurve.h"
#include "engine/geometry/PG_HatchObject.h"
#include "engine/geometry/PG_Polyline.h"
#include "platform/gl/GLRecorder.h"

#include "tests/engine/geometry/GeometryTestShapes.h"

namespace cvp {
namespace {

using test::Square;

// The drawn length of the segments at height y (within 1e-9).
double LengthAt(const TPG_HatchObject& h, double y) {
    double l = 0;
    // Vertices come in pairs, each pair being one drawn piece, hence the step of 2. Pieces at the
    // same height are summed, so a line cut by a hole reports the total of its parts.
    for (int i = 0; i + 1 < h.VertsCount(); i += 2) {
        const TVector3D a = h.Vertices()[i], b = h.Vertices()[i + 1];
        if (std::fabs(a.y - y) < 1e-9 && std::fabs(b.y - y) < 1e-9) l += std::fabs(b.x - a.x);
    }
    return l;
}

TEST(Hatch, LinesClippedToRegions) {
    // The second height checks that the lines lie in the plane of the region and not in z = 0.
    for (double z : {0.0, 5.0}) {
        // The squares are declared before the region and the hatch that receive raw pointers, so
        // they are destroyed after them. The offset of 0.5 keeps the lines, which lie at whole y
        // values, off the horizontal edges: y = 1 to 10 gives ten lines and 20 vertices.
        auto outer = Square(0.5, 0.5, 10, z), hole = Square(3, 3, 4, z);
        auto region = TP_ComplexLinearGeometry::Region();
        ASSERT_TRUE(region->AddContour({outer.get()}, true));
        auto h = TPG_HatchObject::CreateHatch(0, 1, {}, {}, false);
        h->Attach(region.get(), false, true);
        ASSERT_EQ(h->VertsCount(), 20);
        EXPECT_EQ(h->PickRecords().size(), 10u);
        for (int y = 1; y <= 10; ++y) EXPECT_NEAR(LengthAt(*h, y), 10, 1e-9) << y;
        for (const TVector3D& v : h->Vertices()) {
            EXPECT_NEAR(v.z, z, 1e-9);
            EXPECT_TRUE(std::fabs(v.x - 0.5) < 1e-9 || std::fabs(v.x - 10.5) < 1e-9);
        }
        ASSERT_TRUE(region->AddContour({hole.get()}, true));
        // Rebuild recomputes the lines from the region as it now stands, without a new Attach. Six
        // lines stay whole (12 vertices) and four are split (16), which makes 28. At y = 5 the
        // pieces run from 0.5 to 3 and from 7 to 10.5, so their lengths are 2.5 + 3.5 = 6.
        h->Rebuild();
        // y = 3 .. 6 in two pieces: a line along the hole's lower edge counts as inside the
        // hole, one along its upper edge (y = 7) as outside (the half-open rule).
        EXPECT_EQ(h->VertsCount(), 28);
        EXPECT_NEAR(LengthAt(*h, 5), 6, 1e-9);
        EXPECT_NEAR(LengthAt(*h, 3), 6, 1e-9);
        EXPECT_NEAR(LengthAt(*h, 7), 10, 1e-9);

        // The second set stands at a right angle to the first and adds ten lines at x = 1 to 10.
        // It is attached to the outer square alone, so the hole cuts nothing and the total is 40.
        auto cross = TPG_HatchObject::CreateCrossHatch(0, 1, Pi / 2, 1, {}, {}, false);
        cross->Attach(outer.get(), false, true);
        EXPECT_EQ(cross->VertsCount(), 40);
    }
}

TEST(Hatch, TangentsTouchingVerticesAndDashes) {
    auto circle = TPG_ConicCurve::Circle({0, 0, 0}, {0, 0, 1}, 2, false);
    auto h = TPG_HatchObject::CreateHatch(0, 1, {}, {}, false);
    h->Attach(circle.get(), false, true);
    EXPECT_EQ(h->VertsCount(), 6);  // y = -1, 0, 1; the tangents y = +-2 give nothing
    // At height 1 the circle of radius 2 reaches x = +-sqrt(4 - 1), so the chord is twice sqrt(3)
    // long.
    EXPECT_NEAR(LengthAt(*h, 1), 2 * std::sqrt(3.0), 1e-6);

    // The top edge dips to a spike whose tip touches the line y = 5.
    auto spike = TPG_Polyline::Polygon(
        {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {6, 10, 0}, {5, 5, 0}, {4, 10, 0}, {0, 10, 0}}, false);
    // A spacing of 2.5 puts one line exactly on the tip at y = 5 and another halfway up the spike
    // at 7.5.
    auto hs = TPG_HatchObject::CreateHatch(0, 2.5, {}, {}, false);
    hs->Attach(spike.get(), false, true);
    // Touching the tip must not remove any of the line. LengthAt adds up pieces, so this holds
    // whether or not the line is split at x = 5.
    EXPECT_NEAR(LengthAt(*hs, 5), 10, 1e-9);
    // Here the sides of the spike are at x = 4.5 and 5.5, so a gap of 1 is missing from the width
    // of 10.
    EXPECT_NEAR(LengthAt(*hs, 7.5), 9, 1e-9);

    TPG_PatternData dashed;
    dashed.FDY = 1;
    dashed.DashNumber = 2;
    // Positive entries are drawn and negative ones are blanks, so the pattern repeats every 2
    // units. The strip catches only the line y = 1, and its width of 10 holds five dashes: 0 to 1,
    // 2 to 3 and on to 8 to 9.
    dashed.DashLength = {1, -1};
    auto strip = TPG_Polyline::Polygon({{0, 0.5, 0}, {10, 0.5, 0}, {10, 1.5, 0}, {0, 1.5, 0}}, false);
    auto hd = TPG_HatchObject::CreatePatternHatch({0, 0}, {dashed}, 0, false);
    hd->Attach(strip.get(), false, true);
    ASSERT_EQ(hd->VertsCount(), 10);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(hd->Vertices()[2 * i].x, 2 * i, 1e-9);
        EXPECT_NEAR(hd->Vertices()[2 * i + 1].x, 2 * i + 1, 1e-9);
    }
    // Beginning with a blank: the drawn stretches are still the positive entries.
    dashed.DashLength = {-1, 1};
    // The blank now fills 0 to 1, so the dashes move to 1 to 2, 3 to 4 and on to 9 to 10; there
    // are still five.
    auto hb = TPG_HatchObject::CreatePatternHatch({0, 0}, {dashed}, 0, false);
    hb->Attach(strip.get(), false, true);
    ASSERT_EQ(hb->VertsCount(), 10);
    EXPECT_NEAR(hb->Vertices()[0].x, 1, 1e-9);
    // No spacing, or one blank entry: nothing.
    dashed.DashNumber = 1;
    dashed.DashLength = {-1};
    auto hn = TPG_HatchObject::CreatePatternHatch({0, 0}, {dashed}, 0, false);
    hn->Attach(strip.get(), false, true);
    EXPECT_EQ(hn->VertsCount(), 0);
    // With a spacing of 0 there is no step from one line to the next, so the result has to be
    // empty.
    auto hz = TPG_HatchObject::CreateHatch(0, 0, {}, {}, false);
    hz->Attach(strip.get(), false, true);
    EXPECT_EQ(hz->VertsCount(), 0);
}

TEST(Hatch, DrawTransformsAndVertices) {
    auto outer = Square(0.5, 0.5, 10);
    auto h = TPG_HatchObject::CreateHatch(0, 1, {}, {}, false);
    h->Attach(outer.get(), false, true);
    GLRecorder gl;
    GLScope scope(gl);
    gl.InitNames();
    // Drawing for picking replaces the top name, and GL reports an error for LoadName on an empty
    // stack, so one entry must be there first.
    gl.PushName(0);
    // GL does not accept name changes between Begin and End, so each of the ten pieces gets its
    // own Begin and its own PopName.
    h->Draw(false, false, true, 0, false);
    EXPECT_EQ(gl.Count("Begin"), 10);
    EXPECT_EQ(gl.Count("PopName"), 10);
    EXPECT_EQ(gl.Count("Vertex3dv"), 20);
    gl.ClearCalls();
    // Without picking no names are needed, and all 20 vertices go into one Begin.
    h->Draw(false, false, false, 0, false);
    EXPECT_EQ(gl.Count("Begin"), 1);
    EXPECT_EQ(gl.Count("Vertex3dv"), 20);

    const TVector3D first = h->GetVertex(0);
    h->Translate({1, 2, 3}, false);
    EXPECT_NEAR(h->GetVertex(0).z, first.z + 3, 1e-12);
    EXPECT_EQ(h->GetVertex(-1), h->Vertices()[19]);
    auto clone = h->Clone();
    auto* c = dynamic_cast<TPG_HatchObject*>(clone.get());
    ASSERT_NE(c, nullptr);
    // The clone takes over the pattern but not the computed lines.
    EXPECT_EQ(c->VertsCount(), 0);
    EXPECT_EQ(c->Patterns().size(), 1u);

    auto strip = TPG_Polyline::Polygon({{0, 0.5, 0}, {10, 0.5, 0}, {10, 1.5, 0}, {0, 1.5, 0}}, false);
    // Two vertices are the special case of the index rule: -1 is clamped to the first and 5 to the
    // last, whereas the 20 vertices above wrap.
    auto two = TPG_HatchObject::CreateHatch(0, 1, {}, {}, false);
    two->Attach(strip.get(), false, true);
    ASSERT_EQ(two->VertsCount(), 2);
    EXPECT_EQ(two->GetVertex(-1), two->Vertices()[0]);
    EXPECT_EQ(two->GetVertex(5), two->Vertices()[1]);
}

TEST(Hatch, Records) {
    auto outer = Square(0.5, 0.5, 10);
    TPG_PatternData dashed;
    dashed.BasePoint = {0.25, 0};
    dashed.FAngle = 0.3;
    dashed.FDY = 1.5;
    dashed.DashNumber = 2;
    dashed.DashLength = {2, -0.5};
    auto user = TPG_HatchObject::CreatePatternHatch({1, 2}, {dashed}, 0, true);
    user->Attach(outer.get(), false, true);
    auto gradient = std::make_unique<TPG_HatchObject>();
    gradient->SetHatchType(hotGradient);
    gradient->SetGradientType(gtSpherical);
    auto cross = TPG_HatchObject::CreateCrossHatch(0, 1, Pi / 2, 2, {}, {}, false);
    cross->Attach(outer.get(), false, true);
    struct Case {
        TPG_HatchObject* h;
        int version;
    } cases[] = {{user.get(), 0}, {user.get(), 14}, {gradient.get(), 0}, {cross.get(), 10}, {user.get(), 5}};
    // For each layout the returned count, GetSize and the real stream length have to agree, on
    // writing as well as on reading.
    for (const Case& c : cases) {
        TMemoryStream s;
        const int written = c.h->WriteToStream(s, c.version);
        EXPECT_EQ(written, s.Size()) << c.version;
        EXPECT_EQ(c.h->GetSize(c.version), s.Size()) << c.version;
        s.SetPosition(0);
        TPG_HatchObject back;
        EXPECT_EQ(back.ReadFromStream(s, c.version), s.Size()) << c.version;
        EXPECT_EQ(back.HatchType(), c.h->HatchType());
        EXPECT_EQ(back.VertsCount(), c.h->VertsCount());
        // The lines themselves are part of the record, so they come back without a boundary being
        // attached. Each pair of vertices also gets its pick record again.
        EXPECT_EQ(back.Vertices(), c.h->Vertices());
        EXPECT_EQ(back.PickRecords().size(), static_cast<std::size_t>(c.h->VertsCount() / 2));
        if (c.h == gradient.get()) {
            EXPECT_EQ(back.GradientType(), gtSpherical);
        }
        if (c.version == 10) {
            ASSERT_EQ(back.Patterns().size(), 2u);
            EXPECT_DOUBLE_EQ(back.Patterns()[1].FAngle, Pi / 2);
            EXPECT_DOUBLE_EQ(back.Patterns()[1].FDY, 2);
        } else if (c.h == user.get() && c.version == 5) {
            ASSERT_EQ(back.Patterns().size(), 1u);  // the older layout keeps angle and spacing only
            EXPECT_DOUBLE_EQ(back.Patterns()[0].FDY, 1.5);
            EXPECT_TRUE(back.Patterns()[0].DashLength.empty());
        } else if (c.h == user.get()) {
            ASSERT_EQ(back.Patterns().size(), 1u);
            EXPECT_EQ(back.Patterns()[0].DashLength, dashed.DashLength);
            back.Rebuild();  // without a boundary: empty
            EXPECT_EQ(back.VertsCount(), 0);
        }
    }
    EXPECT_EQ(gradient->GetSize(0), 2);
    gradient->Translate({1, 1, 1}, true);
    EXPECT_EQ(gradient->VertsCount(), 0);

    // A vertex count beyond the record is refused, not allocated.
    TMemoryStream bad;
    user->WriteToStream(bad, 0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(bad.Size()));
    bad.SetPosition(0);
    bad.Read(bytes.data(), bytes.size());
    // The record ends with a 4-byte vertex count followed by 24 bytes per vertex, three doubles
    // each, so the count is found by going back from the end.
    const std::size_t countAt = bytes.size() - 4 - 24 * static_cast<std::size_t>(user->VertsCount());
    // The count is stored with its lowest byte first, so this sets the top byte and claims at
    // least 0x7f000000 vertices, over two billion.
    bytes[countAt + 3] = 0x7f;
    TMemoryStream truncated(bytes);
    TPG_HatchObject back;
    EXPECT_EQ(back.ReadFromStream(truncated, 0), 0);
    EXPECT_EQ(back.VertsCount(), 0);
}

// A cell pattern's name takes the bytes the record gives it, whatever its text: a 0 byte inside
// ends the text, a Windows-1251 name has fewer bytes than its UTF-8 form. Reading, GetSize and
// writing agree on the size, and the written record reads back the same.
TEST(Hatch, CellPatternNameKeepsItsRecordWidth) {
    struct Row {
        const char* Name;
        std::vector<std::uint8_t> NameBytes;
        std::string Text;
    } const rows[] = {
        {"0 byte inside", {'a', 'b', 0, 'c', 'd'}, "ab"},
        {"Windows-1251", {0xC0, 0xC1, 0xC2}, "АБВ"},
        {"empty", {}, ""},
        {"only a 0 byte", {0}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // The hatch type and the pattern type lead the record; the name follows the 32 zero bytes,
        // preceded by a single length byte.
        std::vector<std::uint8_t> bytes = {hotHatch, ptCell, 3, 1, 0, 0, 0, 0};
        for (int i = 0; i < 32; ++i) bytes.push_back(0);  // origin, angle, scale
        bytes.push_back(static_cast<std::uint8_t>(row.NameBytes.size()));
        bytes.insert(bytes.end(), row.NameBytes.begin(), row.NameBytes.end());
        for (int i = 0; i < 4; ++i) bytes.push_back(0);  // no vertices
        TMemoryStream in(bytes);
        TPG_HatchObject h;
        ASSERT_EQ(h.ReadFromStream(in, 0), static_cast<int>(bytes.size()));
        EXPECT_EQ(h.PatternName(), row.Text);
        // The size counts the stored name bytes and not the text: "ab" with five stored bytes
        // gives 8 + 32 + 1 + 5 + 4 = 50.
        EXPECT_EQ(h.GetSize(0), static_cast<int>(bytes.size()));
        TMemoryStream out;
        EXPECT_EQ(h.WriteToStream(out, 0), static_cast<int>(bytes.size()));
        EXPECT_EQ(out.Size(), static_cast<std::int64_t>(bytes.size()));
        out.SetPosition(0);
        TPG_HatchObject back;
        EXPECT_EQ(back.ReadFromStream(out, 0), static_cast<int>(bytes.size()));
        EXPECT_EQ(back.PatternName(), row.Text);
    }
}

}  // namespace
}  // namespace cvp
