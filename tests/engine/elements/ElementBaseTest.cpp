// Element base: defaults, display setters, change notification, owner chain, transforms,
// drawing routines, kind names and owner searches.
#include <GL/gl.h>

#include "ElementTestSupport.h"
#include "engine/elements/ElementTree.h"
#include "engine/elements/PLLine.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "platform/gl/GLRecorder.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

using test::ExpectNear;

// A complex element with a local frame (translation by Offset), as cells carry one.
class FramedGroup : public test::TestGroup {
public:
    // The offset starts at whatever TVector3D defaults to; the owner-chain test sets it before
    // reading any coordinates.
    TVector3D Offset;
    // Takes a point from this group's frame into the frame of its owner by adding the offset. The
    // geometry argument is ignored, since a plain shift is the same for whatever is being moved.
    TVector3D OwnPointToModel(const TVector3D& v, const TP_Geometry*) const override { return Vec3DAdd(v, Offset); }
    // The matrix form of the same shift. It has to agree with OwnPointToModel, because the
    // owner-chain test reads the frame through both.
    TMatrix4x4D OwnRealMatrix(const TMatrix4x4D& m) const override { return MatMultiply(MatTranslation(Offset), m); }
};

// Several later tests build on these values without setting them: aspect 1 decides which masks a
// line is drawn under, and style 0xFFFF means a solid line.
TEST(ElementBase, NewElementHasTheDisplayDefaults) {
    TPLLine l;
    EXPECT_EQ(l.AlphaValue(), 1.0f);
    EXPECT_EQ(l.LineWidth(), 1);
    EXPECT_EQ(l.LineStyle(), 0xFFFF);
    EXPECT_EQ(l.Aspect(), 1);
    EXPECT_EQ(l.Level(), 0);
    EXPECT_EQ(l.Color(), 0);
    EXPECT_EQ(l.ColorValue(), (TVector4F{1, 1, 1, 0}));
    EXPECT_TRUE(l.IsVisible());
    EXPECT_EQ(l.ID(), 0);
    EXPECT_EQ(l.ElementType(), etLine);
}

TEST(ElementBase, LineWidthIsHeldToTheMapping) {
    // Zero is raised to 1, the smallest width, and 20 and 255 are cut to 16, the largest. 7 lies
    // inside 1 to 16 and is kept.
    const struct { int set, stored; } rows[] = {{0, 1}, {20, 16}, {255, 16}, {7, 7}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.set);
        TPLLine l;
        l.SetLineWidth(static_cast<std::uint8_t>(r.set));
        EXPECT_EQ(l.LineWidth(), r.stored);
    }
    TPLLine l;
    // The flag is cleared first, so that the setter is the one call that could raise it again.
    l.SetIsModified(false);
    l.SetLineWidth(1);  // the current value
    EXPECT_FALSE(l.IsModified());
    TPLDisplayHeader h = l.DisplayHeader();
    h.LineWidth = 200;
    // A whole header handed over at once passes the same limit as the single setter: 200 is stored
    // as 16.
    l.SetDisplayHeader(h);
    EXPECT_EQ(l.LineWidth(), 16);
}

TEST(ElementBase, AlphaMakesTheElementTransparentButNotItsOwner) {
    test::TestGroup g;
    g.AddSubElement(std::make_unique<TPLLine>(), false);
    TPLElement* part = g.GetSubElement(0);
    part->SetAlphaValue(0.5f);
    EXPECT_TRUE(part->IsTransparent());
    EXPECT_FALSE(g.IsTransparent());
    part->SetAlphaValue(1.0f);
    EXPECT_FALSE(part->IsTransparent());
    part->SetIsModified(false);
    // As a float this sum rounds back to exactly 1, because neighbouring floats above 1 are about
    // 1.2e-7 apart. The setter therefore gets the value it already holds and must not mark the
    // element as modified.
    part->SetAlphaValue(1.0f + 5e-8f);
    EXPECT_FALSE(part->IsModified());
    // Unlike an alpha below 1, the explicit flag also travels up to the owner. Clearing it on the
    // part does not clear the owner again, so the last check still expects true.
    part->SetIsTransparent(true);
    EXPECT_TRUE(g.IsTransparent());
    part->SetIsTransparent(false);
    EXPECT_TRUE(g.IsTransparent());
}

TEST(ElementBase, ColourComesFromTheStylesTable) {
    test::TestStyles sm;
    TPLLine l;
    l.SetColor(7);  // no styles manager yet: the colour value stays
    EXPECT_EQ(l.ColorValue(), (TVector4F{1, 1, 1, 0}));
    l.SetStyles(&sm);
    // The index 7 was kept while no table was attached, so attaching one is enough to resolve it.
    EXPECT_EQ(l.ColorValue(), sm.ColorOf(7));
    l.SetColor(9);
    EXPECT_EQ(l.ColorValue(), sm.ColorOf(9));
    l.SetColorValue({0, 0, 0, 1});  // stored as handed over
    EXPECT_EQ(l.ColorValue(), (TVector4F{0, 0, 0, 1}));
    // The index is still 9, so looking it up again replaces the directly stored colour value.
    l.UpdateColor();
    EXPECT_EQ(l.ColorValue(), sm.ColorOf(9));
}

TEST(ElementBase, GraphicAttributesAreTakenWithTheirAlpha) {
    TPLLine l;
    l.SetIsModified(false);
    TAppGraphicAttributes ga;
    ga.Color = 3;
    ga.LineWidth = 4;
    ga.LineStyle = 5;
    ga.Level = 6;
    // Transparency is the complement of alpha: 0.25 here becomes an alpha of 1 - 0.25 = 0.75.
    ga.Transparency = 0.25f;
    ga.ColorValue = {0.1f, 0.2f, 0.3f, 1};
    ga.Aspect = 9;
    l.SetGraphicAttributes(ga);
    EXPECT_TRUE(l.IsModified());
    EXPECT_EQ(l.Color(), 3);
    EXPECT_EQ(l.LineWidth(), 4);
    EXPECT_EQ(l.LineStyle(), 5);
    EXPECT_EQ(l.Level(), 6);
    EXPECT_FLOAT_EQ(l.AlphaValue(), 0.75f);
    EXPECT_EQ(l.ColorValue(), ga.ColorValue);
    EXPECT_EQ(l.Aspect(), 1);  // not taken
}

TEST(ElementBase, ChangeReachesTheOwnerOnlyWithASender) {
    test::TestGroup g;
    g.AddSubElement(std::make_unique<TPLLine>(TVector3D{0, 0, 0}, TVector3D{1, 0, 0}), true);
    auto* line = static_cast<TPLLine*>(g.GetSubElement(0));
    // The end point is changed on the geometry and not through the element, so the ranges stay
    // stale until OnChange is called.
    line->LineGeometry()->SetEndPoint({5, 0, 0});
    line->OnChange(nullptr);
    EXPECT_EQ(g.Range().Xmax, 1);  // not told
    // Passing the element as sender carries the change upwards: the group's Xmax goes from 1 to 5
    // along with the line's own.
    line->OnChange(line);
    EXPECT_EQ(g.Range().Xmax, 5);
    EXPECT_EQ(line->Range().Xmax, 5);
}

TEST(ElementBase, TranslateSkipsTinyMovesUnlessTheOwnerMoves) {
    TPLLine l({0, 0, 0}, {1, 0, 0});
    l.SetIsModified(false);
    // A shift of 5e-8 counts as no move at all, so neither the geometry nor the modified flag is
    // touched.
    l.Translate({0, 0, 5e-8}, false);
    EXPECT_FALSE(l.IsModified());
    // With the owner moving, the same tiny shift must be applied; otherwise a part would drift
    // away from the rest of its group. The range follows to Zmin 5e-8.
    l.Translate({0, 0, 5e-8}, true);
    EXPECT_TRUE(l.IsModified());
    EXPECT_DOUBLE_EQ(l.StartPoint().z, 5e-8);
    EXPECT_DOUBLE_EQ(l.Range().Zmin, 5e-8);
}

TEST(ElementBase, MirrorAndRotateMoveTheGeometryAndRange) {
    TPLLine l({1, 0, 0}, {2, 0, 0});
    // The arguments are a point on the mirror plane and the plane's normal, so x changes sign: 1
    // becomes -1 and 2 becomes -2.
    l.Mirror({0, 0, 0}, {1, 0, 0}, false);
    ExpectNear(l.StartPoint(), {-1, 0, 0});
    ExpectNear(l.EndPoint(), {-2, 0, 0});
    EXPECT_NEAR(l.Range().Xmin, -2, 1e-12);
    // A quarter turn about z takes (-1, 0, 0) to (0, -1, 0) and the far end to (0, -2, 0), which
    // gives the Ymin of -2.
    l.Rotate(Pi / 2, {0, 0, 1}, {0, 0, 0}, false);
    ExpectNear(l.StartPoint(), {0, -1, 0}, 1e-12);
    EXPECT_NEAR(l.Range().Ymin, -2, 1e-12);
}

TEST(ElementBase, OwnerChainAppliesTheInnerFrameFirst) {
    auto outer = std::make_unique<FramedGroup>();
    outer->Offset = {100, 0, 0};
    auto inner = std::make_unique<FramedGroup>();
    inner->Offset = {0, 10, 0};
    auto line = std::make_unique<TPLLine>();
    // Plain pointers to the line and the inner group are kept before the move, since their owners
    // take over the unique pointers.
    TPLLine* l = line.get();
    inner->AddSubElement(std::move(line), false);
    FramedGroup* in = inner.get();
    outer->AddSubElement(std::move(inner), false);
    // The inner group adds 10 to y and the outer one 100 to x, so (1, 1, 1) arrives as (101, 11,
    // 1).
    ExpectNear(l->RecalcVertex3D({1, 1, 1}, nullptr), {101, 11, 1});
    // The geometry in model coordinates is a moved copy; the element's own stays.
    l->SetStartPoint({1, 1, 1});
    l->SetEndPoint({2, 1, 1});
    auto moved = l->TransformedGeometry();
    ASSERT_TRUE(moved);
    ExpectNear(moved->GetRange(), TRange3D{101, 11, 1, 102, 11, 1}, 1e-12);
    ExpectNear(l->Geometry()->GetRange(), TRange3D{1, 1, 1, 2, 1, 1}, 1e-12);
    // A bare element has no geometry to copy, and the answer is null.
    EXPECT_EQ(TPLElement().TransformedGeometry(), nullptr);
    // Step 0: the element's own frame is not applied.
    const TMatrix4x4D m = MatIdentity();
    EXPECT_EQ(outer->RealMatrix3D(m, 0), m);
    const TMatrix4x4D r = l->RealMatrix3D(m, 0);
    // Entries 12 and 13 hold the x and y translation, the column order OpenGL uses. The line
    // contributes no frame of its own, so both groups' offsets appear here.
    EXPECT_DOUBLE_EQ(r[12], 100);
    EXPECT_DOUBLE_EQ(r[13], 10);
    // With false the search stops at the nearest match, with true it goes on to the outermost one.
    // It begins at the element itself, so a line can find itself. An empty set of kinds leads to
    // the top of the chain, and a kind that is absent, or a null start, gives null.
    EXPECT_EQ(FindOwnerOfType(l, {etCell}, false), in);
    EXPECT_EQ(FindOwnerOfType(l, {etCell}, true), outer.get());
    EXPECT_EQ(FindOwnerOfType(l, {etLine}, true), l);
    EXPECT_EQ(FindOwnerOfType(l, {}, false), outer.get());
    EXPECT_EQ(FindOwnerOfType(l, {etShape}, false), nullptr);
    EXPECT_EQ(FindOwnerOfType(nullptr, {etCell}, false), nullptr);
}

TEST(ElementBase, RangeAndMeasuresFollowAspectAndVisibility) {
    TPLLine l({0, 0, 0}, {2, 3, 0});
    l.SetAspect(4);
    TRange3D r;
    r.Xmax = 42;
    // Aspect 4 and mask 1 share no bit, so the call returns false and leaves the caller's range
    // alone. Mask 4 | 1 shares bit 4 and is accepted.
    EXPECT_FALSE(l.CalcElementRange(MatIdentity(), 1, r));
    EXPECT_EQ(r.Xmax, 42);  // untouched
    EXPECT_TRUE(l.CalcElementRange(MatIdentity(), 4 | 1, r));
    EXPECT_DOUBLE_EQ(r.Ymax, 3);
    EXPECT_EQ(l.CalcArea(4 | 1, false, true, false), 0);  // the aspect must be equal
    // The box of the line is 2 by 3 by 0, so its surface is the two faces of 2 * 3, together 12.
    EXPECT_DOUBLE_EQ(l.CalcArea(4, false, true, false), 2 * (2 * 3));
    l.SetIsVisible(false);
    EXPECT_FALSE(l.CalcElementRange(MatIdentity(), 4, r));
}

TEST(ElementBase, LineWidthAndStippleRoutines) {
    TRenderSettings rs;
    // Entry 2 serves line width 3, as widths start at 1 and the mapping at 0.
    rs.LineWidthsMapping[2] = 0.5f;
    TLineStylesCollection styles{{"a", "", 7, 0x00FF, 3}};
    rs.LineStyles = &styles;
    TViewOptions vo;
    vo.LineWidthScaleFactor = 2;
    vo.PixPerUnit = 10;
    EXPECT_EQ(LineWidthInPixels(rs, vo, 3), 1.0f);  // no line weights
    vo.ShowLineWeights = true;
    // Outside graphics mode the width itself is scaled: 3 * 2 = 6 pixels.
    EXPECT_EQ(LineWidthInPixels(rs, vo, 3), 6.0f);
    vo.GraphicsMode = true;
    // In graphics mode the mapped width counts: 0.5 units * 10 pixels per unit * scale 2 = 10.
    EXPECT_FLOAT_EQ(LineWidthInPixels(rs, vo, 3), 10.0f);

    GLRecorder gl;
    GLScope scope(gl);
    // Style 7 is in the table, so its pattern 0x00FF and factor 3 are used. Graphics mode is still
    // on from above.
    ApplyLineStyleStipple(rs, vo, 7);
    ApplyLineStyleStipple(rs, vo, 8);  // no entry: nothing set
    vo.GraphicsMode = false;
    vo.ImageMode = true;
    vo.LineWidthScaleFactor = 2.5f;  // rounds to even
    ApplyLineStyleStipple(rs, vo, 8);
    vo.ImageMode = false;
    // Outside graphics mode the table is not consulted: the style number itself is the pattern,
    // here with the factor 2.
    ApplyLineStyleStipple(rs, vo, 9);
    const auto calls = gl.CallsNamed("LineStipple");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].Args, (std::vector<double>{3, 0x00FF}));
    EXPECT_EQ(calls[1].Args, (std::vector<double>{4, 8}));
    EXPECT_EQ(calls[2].Args, (std::vector<double>{2, 9}));
}

TEST(ElementBase, LineDrawsWiderWhenSelectedAndStipplesItsStyle) {
    TPLLine l({0, 0, 0}, {1, 0, 0});
    l.SetLineStyle(5);
    TRenderSettings rs;
    rs.Aspects = 0xFFFF;
    TViewOptions vo;
    vo.ShowLineStyles = true;
    GLRecorder gl;
    GLScope scope(gl);
    // The third argument marks the line as selected, which doubles its width from 1 to 2.
    l.Draw(rs, vo, true, false);
    EXPECT_EQ(gl.CallsNamed("LineWidth").at(0).Args.at(0), 2.0);
    EXPECT_EQ(gl.CallsNamed("LineStipple").at(0).Args, (std::vector<double>{2, 5}));
    EXPECT_EQ(gl.Count("Enable"), 1);
    // Stippling has to be switched off again after the line, or it would carry over to whatever is
    // drawn next.
    EXPECT_EQ(gl.Count("Disable"), 1);
    gl.ClearCalls();
    l.SetLineStyle(0xFFFF);  // solid
    l.Draw(rs, vo, false, false);
    EXPECT_EQ(gl.Count("LineStipple"), 0);
    EXPECT_EQ(gl.CallsNamed("LineWidth").at(0).Args.at(0), 1.0);
    gl.ClearCalls();
    rs.Aspects = 2;  // no bit in common
    l.Draw(rs, vo, false, false);
    EXPECT_TRUE(gl.Calls().empty());
}

TEST(ElementTree, KindNames) {
    EXPECT_EQ(ElementTypeDisplayName(etLine), "Отрезок");
    EXPECT_EQ(ElementTypeDisplayName(etArc), "Дуга");
    EXPECT_EQ(ElementTypeDisplayName(etComplexShape), "Составной контур");
    EXPECT_EQ(ElementTypeDisplayName(etMesh), "Сеточный элемент");
    // Numbers without a kind, up to the largest that fits a byte, share one fallback name.
    EXPECT_EQ(ElementTypeDisplayName(35), "Неопределенный");
    EXPECT_EQ(ElementTypeDisplayName(255), "Неопределенный");
}

}  // namespace
}  // namespace cvp
