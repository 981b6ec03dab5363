// Complex elements: sub-element ownership, attribute propagation, the complex record with
// Deleted parts, transforms, measures, and element groups through the factory.
#include "ElementTestSupport.h"
#include "engine/elements/ElementTree.h"
#include "engine/elements/PLLine.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "tests/support/EngineExpect.h"

namespace cvp {
namespace {

std::unique_ptr<test::TestGroup> GroupOfLines(int n, std::int32_t firstId = 10) {
    auto g = std::make_unique<test::TestGroup>();
    g->SetID(firstId - 1);
    for (int i = 0; i < n; ++i) {
        auto l = std::make_unique<TPLLine>(TVector3D{0, double(i), 0}, TVector3D{1, double(i), 0});
        l->SetID(firstId + i);
        l->SetComplexId(g->ID());
        g->AddSubElement(std::move(l), true);
    }
    return g;
}

class ComplexElement : public ::testing::Test {
protected:
    // Reading goes through the element factory, which must know the test group's type before a
    // stream holding one can be read. This runs before each test, so the registration has to bear
    // repeating.
    void SetUp() override { test::RegisterTestGroup(); }
};

TEST_F(ComplexElement, DeletedPartsAreSkippedByTheWriterNotFreed) {
    auto g = GroupOfLines(3);
    TPLElement* doomed = g->GetSubElement(1);
    doomed->SetDeleted(true);
    // The part count is a 16-bit value at offset 98 and the ids follow from 100, four bytes each:
    // 100 + 2 * 4 = 108. Counting the deleted part would give 112.
    EXPECT_EQ(g->GetSize(0), 108);
    EXPECT_EQ(g->GetSize(1), 110);
    const auto b = test::Written(*g);
    EXPECT_EQ(b.size(), 108u);
    EXPECT_EQ(LoadLE<std::uint16_t>(b.data() + 98), 2);
    EXPECT_EQ(LoadLE<std::int32_t>(b.data() + 100), 10);
    EXPECT_EQ(LoadLE<std::int32_t>(b.data() + 104), 12);
    EXPECT_EQ(g->Count(), 3);  // still there for geometry and grips
    EXPECT_EQ(g->GetSubElement(1), doomed);
    // Writing leaves the written ids in the list, so the deleted line's 11 is absent.
    EXPECT_EQ(g->TEMP_LIST, (std::vector<std::int32_t>{10, 12}));
}

TEST_F(ComplexElement, ReadButUnresolvedCountsItsTemporaryList) {
    auto g = GroupOfLines(2);
    // Only the group's own record is read here, so it knows its parts' ids but has no parts. Its
    // size must then come from the id list, or writing it again would lose them.
    auto r = test::ReadBack<test::TestGroup>(test::Written(*g));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Count(), 0);
    EXPECT_TRUE(r->IsInvalid());
    EXPECT_EQ(r->TEMP_LIST, (std::vector<std::int32_t>{10, 11}));
    EXPECT_EQ(r->GetSize(0), 108);
}

TEST_F(ComplexElement, AttributesReachEveryDepthButVisibilityStays) {
    auto g = GroupOfLines(1);
    auto inner = GroupOfLines(2, 20);
    test::TestGroup* in = inner.get();
    g->AddSubElement(std::move(inner), true);
    g->SetColor(17);
    EXPECT_EQ(in->GetSubElement(1)->Color(), 17);
    g->SetLineWidth(40);
    // The width asked for was 40, yet the nested line ends up with 16: the value is limited on its
    // way down.
    EXPECT_EQ(in->GetSubElement(0)->LineWidth(), 16);
    g->SetIsVisible(false);
    EXPECT_TRUE(in->IsVisible());
    TAppGraphicAttributes ga;
    ga.Color = 3;
    ga.LineWidth = 2;
    g->SetGraphicAttributes(ga);
    EXPECT_EQ(g->Color(), 17);  // its own stay
    EXPECT_EQ(in->GetSubElement(0)->Color(), 3);
    g->SetLevel(8);
    EXPECT_EQ(in->GetSubElement(1)->Level(), 8);
}

TEST_F(ComplexElement, AddRemoveAndRanges) {
    test::TestGroup g;
    auto l = std::make_unique<TPLLine>(TVector3D{0, 0, 0}, TVector3D{2, 0, 0});
    // The group takes over the line, so this plain pointer is only for looking. It stays valid
    // after the removal because back then owns the line.
    TPLLine* lp = l.get();
    g.AddSubElement(std::move(l), false);
    // Passing false puts off the range update, and OnChange catches up with it.
    EXPECT_EQ(g.Range().Xmax, 0);  // left as it was
    g.OnChange(nullptr);
    EXPECT_EQ(g.Range().Xmax, 2);
    lp->SetComplexId(4);
    auto back = g.RemoveSubElement(lp);
    ASSERT_EQ(back.get(), lp);
    EXPECT_EQ(lp->Owner(), nullptr);
    EXPECT_EQ(lp->ComplexId(), 0);
    EXPECT_FALSE(g.DeleteSubElement(lp));
    // This line lives on the stack, so the group must answer null for it: an owning pointer to it
    // would delete an object that was never allocated.
    TPLLine stranger;
    EXPECT_EQ(g.RemoveSubElement(&stranger), nullptr);
    EXPECT_THROW(g.GetSubElement(3), std::out_of_range);
}

TEST_F(ComplexElement, TranslateMovesEveryPartWithoutTheirNotice) {
    auto g = GroupOfLines(2);
    g->Translate({0, 0, 1}, false);
    for (int i = 0; i < 2; ++i) {
        auto* l = static_cast<TPLLine*>(g->GetSubElement(i));
        EXPECT_DOUBLE_EQ(l->StartPoint().z, 1);
        // The lines started at z = 0, so a range left stale by the move would still read 0 here.
        EXPECT_DOUBLE_EQ(l->Range().Zmin, 1);
    }
    EXPECT_DOUBLE_EQ(g->Range().Zmax, 1);
}

TEST_F(ComplexElement, NestedPartsKeepFreshRangesUnderTransforms) {
    auto g = GroupOfLines(1);
    auto inner = GroupOfLines(1, 20);
    test::TestGroup* in = inner.get();
    g->AddSubElement(std::move(inner), true);
    // Mirroring in the plane x = 0 turns the span 0 to 1 into -1 to 0. The inner group must renew
    // its range before the outer one joins it, or the outer would take in old bounds.
    g->Mirror({0, 0, 0}, {1, 0, 0}, false);
    EXPECT_DOUBLE_EQ(in->Range().Xmin, -1);
    EXPECT_DOUBLE_EQ(g->Range().Xmin, -1);
    EXPECT_DOUBLE_EQ(g->Range().Xmax, 0);
}

TEST_F(ComplexElement, VolumeByRangeSumsOrJoins) {
    test::TestGroup g;
    for (double x : {0.0, 5.0}) {
        auto a = std::make_unique<TPLLine>(TVector3D{x, 0, 0}, TVector3D{x + 1, 1, 1});
        g.AddSubElement(std::move(a), true);
    }
    // Each line is the diagonal of a unit cube, so the sum is 1 + 1 = 2. Joined, the box runs from
    // x = 0 to 6 with sides of 1, giving 6, the gap between the lines included.
    EXPECT_DOUBLE_EQ(g.CalcVolume(1, 0, false, true, false), 2);
    EXPECT_DOUBLE_EQ(g.CalcVolume(1, 0, false, true, true), 6);
    // Hidden parts add nothing to the range, so with both hidden there is no range to report.
    for (int i = 0; i < 2; ++i) g.GetSubElement(i)->SetIsVisible(false);
    TRange3D r;
    EXPECT_FALSE(g.CalcElementRange(MatIdentity(), 0xFFFF, r));
}

TEST_F(ComplexElement, GroupRoundTripLinksPartsByComplexId) {
    auto g = GroupOfLines(2);
    auto inner = GroupOfLines(1, 20);
    // GroupOfLines links only its own lines, so the inner group has to be tied to the outer one by
    // hand.
    inner->SetComplexId(g->ID());
    g->AddSubElement(std::move(inner), true);
    TMemoryStream s;
    const int n = WriteElementTree(*g, s);
    EXPECT_EQ(n, static_cast<int>(s.Size()));
    s.SetPosition(0);
    auto r = ReadElementFromStream(s, 0, nullptr, 0);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->Count(), 3);
    // Once the parts are attached the id list has done its work and is emptied.
    EXPECT_TRUE(r->TEMP_LIST.empty());
    EXPECT_EQ(ElementTypeDisplayName(r->GetSubElement(0)->ElementType()), "Отрезок");
    auto* rin = dynamic_cast<TPLComplexElement*>(r->GetSubElement(2));
    ASSERT_TRUE(rin);
    EXPECT_EQ(ElementTypeDisplayName(rin->ElementType()), "Блок");
    EXPECT_EQ(rin->Count(), 1);
    EXPECT_EQ(rin->Owner(), r.get());
    EXPECT_DOUBLE_EQ(r->Range().Ymax, 1);
    TElements lines;
    // The deep search finds two direct lines and one in the inner group. Without descending, only
    // the two direct ones count.
    CollectSubElements(*r, {etLine}, &lines, true);
    EXPECT_EQ(lines.Count(), 3);
    TElements direct;
    CollectSubElements(*r, {etLine}, &direct, false);
    EXPECT_EQ(direct.Count(), 2);
}

TEST_F(ComplexElement, BrokenGroupsAreRefusedWhole) {
    struct Row {
        const char* name;
        std::int32_t lineComplexId;
        std::int32_t groupComplexId;
    };
    // The line is 10 and the group 9. Complex id 99 names nobody, 10 makes the line its own owner,
    // and in the last row each names the other, a loop with no top.
    const Row rows[] = {{"owner missing", 99, 0}, {"element owns itself", 10, 0}, {"owner below its part", 9, 10}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new recorder for each row, so one refusal must give exactly one message.
        test::RecordingMessages messages;
        TPLLine l;
        l.SetID(10);
        l.SetComplexId(row.lineComplexId);
        test::TestGroup g;
        g.SetID(9);
        g.SetComplexId(row.groupComplexId);
        TMemoryStream s;
        l.WriteToStream(s, 0);
        g.WriteToStream(s, 0);
        s.SetPosition(0);
        EXPECT_EQ(ReadElementFromStream(s, 0, nullptr, 0), nullptr);
        EXPECT_EQ(messages.Records.size(), 1u);
    }
}

TEST_F(ComplexElement, GroupAnswersTheLastTopComplexOrNothing) {
    TMemoryStream empty;
    EXPECT_EQ(ReadElementFromStream(empty, 0, nullptr, 0), nullptr);
    TMemoryStream single;
    TPLLine l;
    l.WriteToStream(single, 0);
    single.SetPosition(0);
    // A lone line is a valid record but no complex element, so there is nothing to return.
    EXPECT_EQ(ReadElementFromStream(single, 0, nullptr, 0), nullptr);
    TMemoryStream two;
    auto a = GroupOfLines(1, 10);
    auto b = GroupOfLines(2, 20);
    WriteElementTree(*a, two);
    WriteElementTree(*b, two);
    two.SetPosition(0);
    auto r = ReadElementFromStream(two, 0, nullptr, 0);
    ASSERT_TRUE(r);
    // The trees' top groups are 9 and 19, and the one written last is returned with both its
    // lines.
    EXPECT_EQ(r->ID(), 19);
    EXPECT_EQ(r->Count(), 2);
}

}  // namespace
}  // namespace cvp
