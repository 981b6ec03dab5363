// Levels, selection, iteration, ranges, the placement matrix and the print colours of a
// drawing document.
#include "engine/app/DocumentSupport.h"

#include "engine/elements/PLComplexShape.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLShape.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/geometry/PG_HatchObject.h"
#include "support/EngineExpect.h"
#include "support/TempDir.h"

namespace cvp::test {
namespace {

// Level numbers index the Levels array. A new document already holds level 0, so the two additions
// without a name give 1 and 2, and both carry the same default name: names need not be unique.
TEST(DocumentLevelsTest, LevelsAreAddedFoundAndRemovedWithUndo) {
    Doc d;
    EXPECT_EQ(d.File.AddLevel(), 1);
    EXPECT_EQ(d.File.AddLevel(), 2);
    EXPECT_EQ(d.File.LevelsInfo().Levels[1].Name, "New Level");
    EXPECT_EQ(d.File.LevelsInfo().Levels[2].Name, "New Level");
    // A name that differs from an existing one in case alone gives back that level's number, here
    // 0.
    EXPECT_EQ(d.File.AddLevel("level 0"), 0);
    const int walls = d.File.AddLevel("Walls");
    EXPECT_EQ(d.File.LevelByName("WALLS"), walls);
    EXPECT_FALSE(d.File.LevelExist(99));

    // The level is set before the element is handed over, so the record is stored with it from the
    // start.
    auto on = [&](std::unique_ptr<TPLElement> e, int level) {
        e->SetLevel(static_cast<std::uint16_t>(level));
        return d.Add(std::move(e));
    };
    const std::int32_t keep = on(Line(0, 0, 1, 0), 0);
    const std::int32_t gone = on(Line(0, 0, 2, 0), walls);
    // The chain's two lines are registered first: keep is 1, gone is 2, the lines are 3 and 4, and
    // the chain is 5.
    const std::int32_t chain = on(Chain(2, 0, 4), walls);
    // The result lists the chain but not its lines, which are reached through their owner.
    EXPECT_EQ(d.File.GetElementsByLevel("walls"),
              (std::vector<TPLElement*>{d.File.GetElement(gone), d.File.GetElement(chain)}));

    d.File.RemoveLevel(walls);
    EXPECT_FALSE(d.File.LevelExist(walls));
    EXPECT_EQ(d.File.LevelByName("Walls"), -1);
    EXPECT_FALSE(d.File.ElementExist(gone));
    EXPECT_FALSE(d.File.ElementExist(chain));
    // This is id 4, the chain's second line: removing a level takes the parts of its complex
    // elements too.
    EXPECT_FALSE(d.File.ElementExist(chain - 1));
    EXPECT_TRUE(d.File.ElementExist(keep));
    EXPECT_EQ(d.File.GetElementsByLevel("Walls").size(), 0u);

    // The removal is one operation of the history: undo brings the level's elements back.
    ASSERT_TRUE(d.File.Undo());
    EXPECT_TRUE(d.File.ElementExist(gone));
    EXPECT_TRUE(d.File.ElementExist(chain));
    EXPECT_TRUE(d.File.LevelExist(walls));
    EXPECT_EQ(dynamic_cast<TPLComplexElement*>(d.File.GetElement(chain))->Count(), 2);
    ASSERT_TRUE(d.File.Redo());
    EXPECT_FALSE(d.File.ElementExist(chain));
}

TEST(DocumentLevelsTest, SelectionCountsFlagsWithinTheIds) {
    Doc d;
    const std::int32_t a = d.Add(Line(0, 0, 1, 0));
    const std::int32_t b = d.Add(Line(0, 0, 2, 0));
    d.File.SelectElement(a, false);
    d.File.SelectElement(a, false);
    EXPECT_EQ(d.File.SelectionCount(), 1);
    // A true second argument does not simply add to the selection. After both calls the count is
    // still 1 and it is a that is selected, since the list below holds a without naming it again.
    d.File.SelectElement(b, true);
    d.File.SelectElement(b, true);
    EXPECT_EQ(d.File.SelectionCount(), 1);
    // The valid ids are 1 and 2, so 3 is the first one past the end. Each of these calls must
    // leave both counts alone.
    for (std::int32_t bad : {0, -3, 3, 1000}) {
        SCOPED_TRACE(bad);
        d.File.SelectElement(bad, false);
        d.File.HiliteElement(bad);
        EXPECT_FALSE(d.File.ElementSelected(bad));
    }
    EXPECT_EQ(d.File.SelectionCount(), 1);
    EXPECT_EQ(d.File.HLCount(), 0);

    // With true the ids are added to the selection, and 77, which names no element, is passed
    // over.
    d.File.SelectElements(true, {b, 77});
    EXPECT_EQ(d.File.getSelectedElements(), (std::vector<std::int32_t>{a, b}));
    // With false the ids replace the selection, so b drops out although it is not mentioned.
    d.File.SelectElements(false, {a});
    EXPECT_EQ(d.File.getSelectedElements(), (std::vector<std::int32_t>{a}));
    d.File.SelectAll();
    EXPECT_EQ(d.File.SelectionCount(), 2);
    // Deleting a selected element must also take it out of the count, or the count would stay at 2
    // with one id listed.
    d.File.DeleteElement(a);
    EXPECT_EQ(d.File.getSelectedElements(), (std::vector<std::int32_t>{b}));
    EXPECT_EQ(d.File.SelectionCount(), 1);
    d.File.ClearSelection();
    EXPECT_EQ(d.File.SelectionCount(), 0);
    EXPECT_TRUE(d.File.getSelectedElements().empty());
}

TEST(DocumentLevelsTest, IterationWalksLiveIdsWithOrWithoutSubElements) {
    Doc d;
    std::int32_t id = -1;
    // An empty document has neither a first nor a last element, and both calls report that by
    // returning false.
    EXPECT_FALSE(d.File.FirstElement(id, true));
    EXPECT_FALSE(d.File.LastElement(id, true));

    d.Add(Line(0, 0, 1, 0));  // 1
    d.Add(Chain(2));          // 2, 3 and 4
    d.Add(Line(0, 0, 2, 0));  // 5
    // The highest id is now a dead one, so a walk backwards has to begin at 4 and a walk forwards
    // has to end there.
    d.File.DeleteElement(5);
    auto walk = [&](bool subs, bool backwards) {
        std::vector<std::int32_t> ids;
        std::int32_t e = 0;
        // The id is passed by reference and serves as the cursor: each step moves it on from its
        // present value, and a false result ends the loop.
        for (bool ok = backwards ? d.File.LastElement(e, subs) : d.File.FirstElement(e, subs); ok;
             ok = backwards ? d.File.PreviousElement(e, subs) : d.File.NextElement(e, subs))
            ids.push_back(e);
        return ids;
    };
    // Without sub-elements ids 2 and 3 are skipped, but their owner 4 is still visited.
    EXPECT_EQ(walk(false, false), (std::vector<std::int32_t>{1, 4}));
    EXPECT_EQ(walk(true, false), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(walk(false, true), (std::vector<std::int32_t>{4, 1}));
    EXPECT_EQ(walk(true, true), (std::vector<std::int32_t>{4, 3, 2, 1}));
    ASSERT_TRUE(d.File.LastElement(id, false));
    EXPECT_FALSE(d.File.NextElement(id, false));
    ASSERT_TRUE(d.File.FirstElement(id, false));
    EXPECT_FALSE(d.File.PreviousElement(id, false));
}

TEST(DocumentLevelsTest, RangesOfTheDocument) {
    Doc d;
    d.File.CalcFileRange();
    // With no elements the range is the zero range, not an inverted or infinite one.
    ExpectNear(d.File.FileRange(), TRange3D{});
    const std::int32_t a = d.Add(Line(10, 10, 12, 11));
    d.Add(Line(20, 5, 21, 6));
    d.File.CalcFileRange();
    // The file range starts from the zero range, so it always holds the origin.
    ExpectNear(d.File.FileRange(), TRange3D{0, 0, 0, 21, 11, 0});
    // GetRange covers the elements alone, so its minimum is 10 and 5, each from a different line,
    // and not the origin.
    ExpectNear(d.File.GetRange(), TRange3D{10, 5, 0, 21, 11, 0});

    TRange3D sel{};
    // With nothing selected there is no range to give, and the call says so by its result.
    EXPECT_FALSE(d.File.GetSelectedRange(sel));
    d.File.SelectElement(a, false);
    ASSERT_TRUE(d.File.GetSelectedRange(sel));
    ExpectNear(sel, TRange3D{10, 10, 0, 12, 11, 0});

    d.File.LevelsInfo().Levels[0].GlobalDisplay = false;
    // The odd values serve as a marker: when no element is visible the call returns false and must
    // leave the caller's range as it was.
    TRange3D vis{1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(d.File.GetVisibleRange(false, vis));
    ExpectNear(vis, TRange3D{1, 2, 3, 4, 5, 6});
    // With true the elements on hidden levels count as well.
    ASSERT_TRUE(d.File.GetVisibleRange(true, vis));
    ExpectNear(vis, TRange3D{10, 5, 0, 21, 11, 0});
}

// The ranges follow what the document holds now: a level hidden or shown again, an element moved
// in place and saved, an element deleted.
TEST(DocumentLevelsTest, TheRangesFollowTheLevelsAndTheEdits) {
    Doc d;
    const int walls = d.File.AddLevel("Walls");
    const std::int32_t moved = d.Add(Line(0, 0, 1, 1));
    const std::int32_t wall = d.Add(Line(5, 5, 6, 8));
    d.File.GetElement(wall)->SetLevel(static_cast<std::uint16_t>(walls));
    // The level was changed on the object the document holds, and saving carries that change into
    // the stored record.
    d.File.SaveElement(*d.File.GetElement(wall), false);
    const auto visible = [&d] {
        TRange3D r{};
        EXPECT_TRUE(d.File.GetVisibleRange(false, r));
        return r;
    };
    // The corner (0, 0) comes from the first line and (6, 8) from the wall.
    ExpectNear(visible(), TRange3D{0, 0, 0, 6, 8, 0});
    d.File.LevelsInfo().Levels[static_cast<std::size_t>(walls)].GlobalDisplay = false;
    ExpectNear(visible(), TRange3D{0, 0, 0, 1, 1, 0});
    // GetRange leaves out hidden levels too, so both ranges shrink to the first line.
    ExpectNear(d.File.GetRange(), TRange3D{0, 0, 0, 1, 1, 0});
    d.File.LevelsInfo().Levels[static_cast<std::size_t>(walls)].GlobalDisplay = true;

    auto& line = dynamic_cast<TPLinearElement&>(*d.File.GetElement(moved));
    // The line now runs from (0, 0, 0) to (-3, 2, 1). This moves the minimum x and the maximum z,
    // while the wall still sets the maximum x and y.
    line.SetEndPoint({-3, 2, 1});
    d.File.SaveElement(line, false);
    ExpectNear(visible(), TRange3D{-3, 0, 0, 6, 8, 1});
    ExpectNear(d.File.GetRange(), TRange3D{-3, 0, 0, 6, 8, 1});

    ASSERT_TRUE(d.File.DeleteElement(wall));
    // Without the wall the moved line alone is left, so the range must shrink and not merely grow
    // with edits.
    ExpectNear(visible(), TRange3D{-3, 0, 0, 0, 2, 1});
    ExpectNear(d.File.GetRange(), TRange3D{-3, 0, 0, 0, 2, 1});
}

TEST(DocumentLevelsTest, ThePlacementMatrixIsUsedUnlessItIsTheIdentity) {
    TMatrix4x4D shifted = IdentityMatrix;
    // The two shifts cancel out, so a check that adds up the elements would take this matrix for
    // the identity.
    shifted[12] = 5;
    shifted[13] = -5;
    TMatrix4x4D diagonal = IdentityMatrix;
    // The diagonal -1, 3, 1, 1 adds up to 4 like that of the identity, so the elements have to be
    // compared one by one.
    diagonal[0] = -1;
    diagonal[5] = 3;
    TMatrix4x4D nearly = IdentityMatrix;
    // Half the length tolerance is too small a shift to count, and the matrix is treated as the
    // identity.
    nearly[12] = LengthTolerance / 2;
    const struct {
        const char* Name;
        TMatrix4x4D M;
        bool Used;
    } rows[] = {{"identity", IdentityMatrix, false},
                {"rotation", MatFromAxes({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}), true},
                {"translation summing to zero", shifted, true},
                {"diagonal summing to four", diagonal, true},
                {"within the tolerance", nearly, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TPLFile f(ft3D);
        f.SetModifyMatrix(row.M);
        EXPECT_EQ(f.UseModMat(), row.Used);
    }
}

TEST(DocumentLevelsTest, PrintColoursTurnWhiteToBlackAndBack) {
    Doc d;
    // The table is copied, so t keeps the colours set here for comparison after the document's own
    // table has changed.
    TColorTable t = d.File.StylesManager().ColorTable;
    t[0] = TVector4F{1, 1, 1, 1};
    t[1] = TVector4F{0.2f, 0.4f, 0.6f, 1};
    d.File.ChangeColorTable(t);
    d.File.ChangeElementsColor(cmRGB, true);
    ExpectNear(d.File.StylesManager().ColorTable[0], TVector4F{0, 0, 0, 1});
    // Colours other than white pass through the print conversion unchanged.
    ExpectNear(d.File.StylesManager().ColorTable[1], t[1]);
    d.File.ChangeElementsColor(cmRGB, false);
    // White comes back from black, so the conversion must not lose the colours it replaced.
    ExpectNear(d.File.StylesManager().ColorTable[0], t[0]);
}

// Grey shades reach every colour a region draws: its lines, its fill and its hatch, in a shape and
// in a region of contours; back in RGB they are red again.
TEST(DocumentLevelsTest, GreyShadesReachTheFillAndTheHatchOfARegion) {
    Doc d;
    constexpr std::uint8_t red = 12;
    TColorTable t = d.File.StylesManager().ColorTable;
    t[red] = TVector4F{1, 0, 0, 1};
    d.File.ChangeColorTable(t);
    const auto hatch = [] {
        auto h = TPG_HatchObject::CreateHatch(0.5, 1, {0, 0, 0}, {1, 0, 0}, false);
        h->SetPatternColor(red);
        return h;
    };
    auto shape = TPLShape::Rectangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 5, TFillType::Outline);
    shape->SetFillColor(red);
    shape->AttachPattern(hatch(), false);
    auto region = std::make_unique<TPLComplexShape>();
    std::vector<std::unique_ptr<TPLElement>> outline;
    const TVector3D corners[] = {{20, 0, 0}, {30, 0, 0}, {30, 10, 0}, {20, 10, 0}};
    // The remainder closes the outline: for i = 3 the line runs from corner 3 back to corner 0.
    for (int i = 0; i < 4; ++i) outline.push_back(std::make_unique<TPLLine>(corners[i], corners[(i + 1) % 4]));
    ASSERT_TRUE(region->AddContour1(outline));
    region->SetFill(TFillType::Outline);
    region->SetFillColor(red);
    region->AttachPattern(hatch(), false);
    std::vector<std::unique_ptr<TPLElement>> made;
    made.push_back(std::move(shape));
    made.push_back(std::move(region));
    std::vector<TPLElement*> placed;
    for (std::unique_ptr<TPLElement>& e : made) {
        e->SetColor(red);
        // The document takes over the element, and the pointer kept is to the object in its
        // display list, whose colours the change must reach.
        placed.push_back(d.File.GetElement(d.Add(std::move(e))));
        ASSERT_NE(placed.back(), nullptr);
    }
    // the colours a region draws: its lines, its fill, its hatch
    const auto colours = [](TPLElement* e) {
        // The two kinds offer the same colour getters but are reached through different classes,
        // hence the two casts.
        if (auto* r = dynamic_cast<TPRegionElement*>(e))
            return std::vector<TVector4F>{r->ColorValue(), r->FillColorValue(), r->Pattern()->PatColor};
        auto* c = dynamic_cast<TPLComplexShape*>(e);
        return std::vector<TVector4F>{c->ColorValue(), c->FillColorValue(), c->Pattern()->PatColor};
    };
    d.File.ChangeElementsColor(cmGrayscale, false);
    for (TPLElement* e : placed)
        for (const TVector4F& c : colours(e)) {
            // A grey has equal red, green and blue parts, so the test needs no particular shade.
            EXPECT_NEAR(c.x, c.y, 1e-6) << e->KindWord();
            EXPECT_NEAR(c.y, c.z, 1e-6) << e->KindWord();
        }
    d.File.ChangeElementsColor(cmRGB, false);
    for (TPLElement* e : placed)
        for (const TVector4F& c : colours(e)) ExpectNear(c, t[red]);
}

TEST(DocumentLevelsTest, TheTextNodeCounterOnlyGrows) {
    Doc d;
    EXPECT_TRUE(d.File.SetTxtNodeCounter(7));
    // A value below the present 7 is refused and leaves the counter alone.
    EXPECT_FALSE(d.File.SetTxtNodeCounter(5));
    EXPECT_EQ(d.File.TextNodeNum(), 7);
    ASSERT_NE(d.File.VarList().VarByName("TextNodeNumber"), nullptr);
    // The counter is also kept as a document variable, and the two must agree.
    EXPECT_EQ(d.File.VarList().VarByName("TextNodeNumber")->Value().AsInt64(), 7);
}

TEST(DocumentLevelsTest, TheModelStoreMessageDescribesTheDocumentInMemory) {
    TempDir dir;
    Doc d;
    const std::int32_t a = d.Add(Line(0, 0, 1, 0));
    const std::int32_t b = d.Add(Line(0, 0, 2, 0));
    // The file is saved first because the message takes its name from it; both extensions are
    // dropped, leaving "Plan".
    d.File.SaveToFile((dir / "Plan.qvdr.qvdr").string());
    k3mb_qvm_msg msg{};
    d.File.SelectElement(b, false);
    d.File.Fill_k3mbmsg(msg);
    EXPECT_EQ(msg.size, 208);
    EXPECT_EQ(msg.ver, 3);
    EXPECT_EQ(msg.lev_size, 32);
    EXPECT_EQ(msg.mnc_ver, 14);
    EXPECT_EQ(msg.last_id, 2);
    // The message points into the document's own block and holds no copy, so the pointer is good
    // only while that block's buffer stays where it is.
    EXPECT_EQ(msg.mnc, d.File.Blocks().BlockByName("MNC")->Data.Bytes().data());
    EXPECT_EQ(msg.idc_size, 16);
    // The table has one byte for each id, starting with id 1 at index 0. Selecting element 2
    // therefore gives 0, 1.
    EXPECT_EQ(std::vector<std::uint8_t>(msg.sel_tbl, msg.sel_tbl + 2), (std::vector<std::uint8_t>{0, 1}));
    ASSERT_EQ(msg.lev_num, 1);
    EXPECT_STREQ(msg.lev_tbl[0].name, "Level 0");
    EXPECT_STREQ(msg.file_name, "Plan");
    EXPECT_STREQ(msg.mu_name, "mm");
    EXPECT_EQ(msg.mu_1m, 1000.0f);

    // Nothing selected and filter drawing on: the elements' visibility instead.
    d.File.ClearSelection();
    TRenderSettings rs;
    TViewOptions vo;
    d.File.Draw(rs, vo, true);
    d.File.GetElement(a)->SetIsVisible(false);
    d.File.Fill_k3mbmsg(msg);
    // The bytes now mean visible instead of selected: a is hidden and gives 0, b is visible and
    // gives 1.
    EXPECT_EQ(std::vector<std::uint8_t>(msg.sel_tbl, msg.sel_tbl + 2), (std::vector<std::uint8_t>{0, 1}));
}

}  // namespace
}  // namespace cvp::test
