// Facility elements and their fragments against the stand-in: a demo element bound to plant cells
// of a drawing made here, its leaves, box, colour and opacity, its fragment list loading clip
// boxes into the fragments' document, colliding fragments, selection and highlighting through
// the element's opacity, the clip levels, the phantoms linked to it and its waste category.
#include "tests/infosystem/OstrandFixture.h"

#include "engine/app/document/PLFile.h"
#include "engine/cells/KM3TCell.h"
#include "engine/cells/PLCell.h"
#include "engine/elements/PLSlab.h"
#include "infosystem/uOstrand.h"
#include "workspace/uCvCad.h"
#include "workspace/uCvSearchClasses.h"
#include "workspace/uCvUtils.h"
#include "workspace/uCvWorkspaceParams.h"
#include "workspace/uFacilityElement.h"
#include "workspace/uFacilityFragment.h"

namespace cvp::test {
namespace {

// The slab grows from at towards +X, +Y and +Z, so at is its lowest corner: the motor's box at X
// -600 with a length of 500 ends at X -100.
std::unique_ptr<TPLElement> Box(const TVector3D& at, double l, double w, double h) {
    return TPLSlab::Slab(at, {1, 0, 0}, {0, 0, 1}, l, w, h, true);
}

// A box given by its origin and the three corners next to it. These are points in space, not edge
// vectors, in the order TFacilityFragment::ClipPlanes takes them.
struct TBox {
    TVector3D O, X, Y, Z;
};
// A cube along the axes: Axis(500, 500, 500, 100) has its X vertex at {600, 500, 500}.
TBox Axis(double x0, double y0, double z0, double size) {
    return {{x0, y0, z0}, {x0 + size, y0, z0}, {x0, y0 + size, z0}, {x0, y0, z0 + size}};
}

// The fixture binds nothing itself: each test calls Pump->Load with the cells it wants, and
// fragments are looked up only after RefreshFragments.
class FacilityElementTest : public OstrandTest {
protected:
    // SetUp connects by itself, because the required constant has to be added first.
    bool ConnectOnSetUp() const override { return false; }
    void SetUp() override {
        OstrandTest::SetUp();
        Ostrand().AddRequiredConsts({}, {}, {"RadioSituation"});
        Connect();
        // Registered before the pump is fetched: the dynamic_cast below succeeds only if its
        // object was made as a TFacilityElement.
        for (const char* cls : {"PumpEquipment", "Pipeline"})
            Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TFacilityElement>(), cls, {}, {});
        Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TFacilityFragment>(), "FragmentOfNFElement", {}, {});
        Pump = dynamic_cast<TFacilityElement*>(FirstOf("room101_001", "PumpEquipment"));
        ASSERT_NE(Pump, nullptr);
        // Differs from the full opacity of 1, so a test can tell when the element has been made
        // transparent for a fragment.
        WorkspaceParams().ElementsAlpha = 0.3f;

        // the pump: a body, and a nested group of two parts; the motor apart
        auto pump = std::make_unique<TKM3TCell>("Насос", TVector3D{});
        pump->AddSubElement(Box({0, 0, 0}, 1000, 800, 900), true);
        auto group = std::make_unique<TPLCell>("Группа", TVector3D{});
        group->AddSubElement(Box({100, 100, 900}, 200, 200, 100), true);
        group->AddSubElement(Box({500, 100, 900}, 200, 200, 100), true);
        // The nesting matters: only a walk down through the group finds its two parts, which makes
        // four leaves with the body and the motor.
        pump->AddSubElement(std::move(group), true);
        auto motor = std::make_unique<TKM3TCell>("Двигатель", TVector3D{});
        motor->AddSubElement(Box({-600, 0, 0}, 500, 500, 500), true);
        // RegisterElement takes a pointer to the base class by reference, so each cell is released
        // into one first. The loop's order makes Cells[0] the pump and Cells[1] the motor, and the
        // tests rely on these indexes.
        for (auto* cell : {&pump, &motor}) {
            std::unique_ptr<TPLElement> e(cell->release());
            const std::int32_t id = Model.RegisterElement(e);
            Cells.push_back(dynamic_cast<TKM3TCell*>(Model.GetElement(id)));
            ASSERT_NE(Cells.back(), nullptr);
        }
    }
    void TearDown() override {
        // The parameters are shared by the whole program, so the value set in SetUp would
        // otherwise reach later tests.
        WorkspaceParams().ElementsAlpha = 1.0f;
        OstrandTest::TearDown();
    }
    // The fragments' points are "X;Y;Z" texts; a data scheme that holds them as numbers cannot
    // keep a box.
    static bool SchemeHoldsBoxes() {
        // One attribute that is absent or of another type is enough for false. The tests that need
        // boxes then skip instead of failing.
        for (const char* key : {"anOrigin", "anXVertex", "anYVertex", "anZVertex"}) {
            TQsAtt* att = Ostrand().GetAtt(key);
            if (!att || att->attType() != 2) return false;
        }
        return true;
    }
    // A fragment of the pump with its box (no Z vertex when noZ).
    void AddFragment(const std::string& name, const TBox& b, bool noZ = false) {
        TPreparedNewQsObject* f = Ostrand().PrepareNewQsObject(name, Ostrand().GetCls("FragmentOfNFElement"), Pump);
        ASSERT_NE(f, nullptr);
        f->SetValue("attFragmentName", name);
        f->SetValue("anOrigin", Vector3DToStr(b.O));
        f->SetValue("anXVertex", Vector3DToStr(b.X));
        f->SetValue("anYVertex", Vector3DToStr(b.Y));
        if (!noZ) f->SetValue("anZVertex", Vector3DToStr(b.Z));
        ASSERT_NE(f->MakeNew(), nullptr);
    }
    // A new vector on each call. An object of another class becomes a null entry, which is why
    // Fragment() tests the pointer before asking for its name.
    std::vector<TFacilityFragment*> Fragments() {
        std::vector<TFacilityFragment*> out;
        for (TQsObject* o : *Pump->Fragments()) out.push_back(dynamic_cast<TFacilityFragment*>(o));
        return out;
    }
    // The failure recorded here does not stop the test, so callers assert the result before they
    // use it.
    TFacilityFragment* Fragment(const std::string& name) {
        for (TFacilityFragment* f : Fragments())
            if (f && f->FragmentName() == name) return f;
        ADD_FAILURE() << "no fragment " << name;
        return nullptr;
    }

    // Holds the plant cells. The clip boxes go to FragmentsDoc instead, and their levels are
    // looked up there.
    TPLFile Model{ft3D};
    TPLFile FragmentsDoc{ft3D};
    // Plain pointers to the elements registered in Model, valid as long as it keeps them.
    std::vector<TKM3TCell*> Cells;
    TFacilityElement* Pump = nullptr;
};

TEST_F(FacilityElementTest, LoadBindsTheCellsAndTheirLeavesOnce) {
    // before its load nothing of the element changes anything
    Pump->SetColor({1, 0, 0, 0});
    // Without leaves there is nothing to store the value in, so Alpha() still answers 1.
    Pump->SetAlpha(0.5f);
    EXPECT_EQ(Pump->Alpha(), 1.0f);
    EXPECT_FALSE(Pump->Loaded());

    // Just the body and the motor get 0.8. The body is the first leaf of the first cell, so its
    // value is the one the element reports.
    for (TPLElement* e : {Cells[0]->GetSubElement(0), Cells[1]->GetSubElement(0)}) e->SetAlphaValue(0.8f);
    Pump->Load(&Model, &FragmentsDoc, Cells);
    ASSERT_TRUE(Pump->Loaded());
    EXPECT_EQ(Pump->Subelements().size(), 4u) << "the body, the group's two parts and the motor";
    for (TPLElement* leaf : Pump->Subelements()) EXPECT_EQ(dynamic_cast<TPLComplexElement*>(leaf), nullptr);
    // The motor gives the lowest X of -600 and the body the highest of 1000. The top is the
    // group's: its parts stand at 900 and are 100 high.
    const TRange3D r = Pump->Range();
    EXPECT_NEAR(r.Xmin, -600, 1e-6);
    EXPECT_NEAR(r.Xmax, 1000, 1e-6);
    EXPECT_NEAR(r.Zmax, 1000, 1e-6);
    EXPECT_FLOAT_EQ(Pump->Alpha(), 0.8f) << "from the first leaf";
    // The way back from a picked cell to its element: each cell carries the object and its
    // subtype.
    for (TKM3TCell* cell : Cells) {
        EXPECT_EQ(GetElementObject(cell), Pump);
        EXPECT_EQ(GetElementSubType(cell), cstElement);
    }
    // loaded again with one cell: the cells and the box follow, the leaves only grow
    const std::size_t searches = Ostrand().RegisteredSearchCount();
    TQsObjSearchList* fragments = Pump->Fragments();
    ASSERT_NE(fragments, nullptr);
    Pump->Load(&Model, &FragmentsDoc, {Cells[1]});
    EXPECT_EQ(Pump->Cells().size(), 1u);
    EXPECT_EQ(Pump->Subelements().size(), 4u);
    // Only the motor is left in the box, and it ends at -600 + 500.
    EXPECT_NEAR(Pump->Range().Xmax, -100, 1e-6);
    EXPECT_EQ(Pump->Fragments(), fragments) << "the registered list is found again";
    EXPECT_EQ(Ostrand().RegisteredSearchCount(), searches);

    // The pump's cell is no longer among Cells(), yet its three leaves still take the colour and
    // opacity, because Subelements() kept them.
    Pump->SetColor({0, 1, 0, 0});
    Pump->SetAlpha(0.4f);
    for (TPLElement* leaf : Pump->Subelements()) {
        EXPECT_EQ(leaf->ColorValue(), (TVector4F{0, 1, 0, 0}));
        EXPECT_FLOAT_EQ(leaf->AlphaValue(), 0.4f);
    }
}

// An inverted range, minimum above maximum, is how an element without geometry shows. Code that
// takes a width from Range() has to expect a negative one.
TEST_F(FacilityElementTest, WithoutCellsTheBoxStaysInverted) {
    Pump->Load(&Model, &FragmentsDoc, {});
    const TRange3D r = Pump->Range();
    EXPECT_GT(r.Xmin, r.Xmax);
    EXPECT_GT(r.Zmin, r.Zmax);
    EXPECT_TRUE(Pump->Subelements().empty());
    EXPECT_EQ(Pump->Alpha(), 1.0f);
}

TEST_F(FacilityElementTest, FragmentsLoadTheirBoxesAndCollide) {
    if (!SchemeHoldsBoxes())
        GTEST_SKIP() << "the demo's data scheme keeps the box vertices as numbers, not as \"X;Y;Z\" texts";
    // A spans 0 to 100 on each axis and C 50 to 150, so they share 50 to 100. B, from 500 to 600,
    // touches neither.
    AddFragment("A", Axis(0, 0, 0, 100));
    AddFragment("B", Axis(500, 500, 500, 100));
    AddFragment("C", Axis(50, 50, 50, 100));
    AddFragment("D", Axis(0, 0, 0, 100), /*noZ=*/true);
    Pump->Load(&Model, &FragmentsDoc, Cells);
    Pump->RefreshFragments();
    ASSERT_EQ(Fragments().size(), 4u);
    TFacilityFragment *a = Fragment("A"), *b = Fragment("B"), *c = Fragment("C"), *d = Fragment("D");
    ASSERT_TRUE(a && b && c && d);
    for (TFacilityFragment* f : {a, b, c}) {
        EXPECT_TRUE(f->Loaded());
        ASSERT_TRUE(f->HasGeometry());
        EXPECT_EQ(GetElementObject(f->Slab()), f);
        EXPECT_EQ(GetElementSubType(f->Slab()), cstFragmentVolume);
        EXPECT_FLOAT_EQ(f->Slab()->AlphaValue(), ClipBoxAlpha);
        // the hidden level, made on first need
        EXPECT_EQ(f->Slab()->Level(), FragmentsDoc.LevelByName(HiddenClipVolumesLevel));
    }
    EXPECT_GE(FragmentsDoc.LevelByName(HiddenClipVolumesLevel), 0);
    EXPECT_FALSE(d->Loaded()) << "a box without its Z vertex";
    EXPECT_FALSE(d->HasGeometry());

    // The list goes in holding B and must come out with A and C alone, so the call replaces the
    // contents and does not append to them.
    std::vector<TFacilityFragment*> colliding{b};
    Pump->CheckCollisions(&colliding);
    EXPECT_EQ(colliding, (std::vector<TFacilityFragment*>{a, c}));
    // The output list is optional.
    Pump->CheckCollisions(nullptr);

    // editing shows every clip box of the element, on the visible level
    a->SetInEdit(true);
    EXPECT_EQ(Pump->EditingFragment(), a);
    const int visible = FragmentsDoc.LevelByName(VisibleClipVolumesLevel);
    ASSERT_GE(visible, 0);
    // D is left out here because it has no slab to ask for a level.
    for (TFacilityFragment* f : {a, b, c}) EXPECT_EQ(f->Slab()->Level(), visible);
    a->SetInEdit(false);
    EXPECT_EQ(Pump->EditingFragment(), nullptr);
    EXPECT_NE(a->Slab()->Level(), visible);
}

TEST_F(FacilityElementTest, SelectingAndHighlightingFragmentsSetTheElementsOpacity) {
    if (!SchemeHoldsBoxes())
        GTEST_SKIP() << "the demo's data scheme keeps the box vertices as numbers, not as \"X;Y;Z\" texts";
    AddFragment("A", Axis(0, 0, 0, 100));
    AddFragment("B", Axis(200, 0, 0, 100));
    AddFragment("D", Axis(0, 0, 0, 100), /*noZ=*/true);
    Pump->Load(&Model, &FragmentsDoc, Cells);
    Pump->RefreshFragments();
    TFacilityFragment *a = Fragment("A"), *b = Fragment("B"), *d = Fragment("D");
    ASSERT_TRUE(a && b && d);
    EXPECT_FALSE(Pump->HasActiveFragment());

    // A fragment without geometry does not count as selected, so the element must not turn
    // transparent for it.
    d->Select(true);  // no box: nothing
    EXPECT_EQ(Pump->Alpha(), 1.0f);
    EXPECT_TRUE(Pump->SelectedFragments().empty());
    a->Select(true);
    EXPECT_FLOAT_EQ(Pump->Alpha(), 0.3f);
    EXPECT_TRUE(Pump->HasActiveFragment());
    // An opacity between the preset 0.3 and full, set by hand while A is selected, shows whether a
    // later selection overwrites it.
    Pump->SetAlpha(0.6f);
    b->Select(true);  // already transparent: kept
    EXPECT_FLOAT_EQ(Pump->Alpha(), 0.6f);
    a->Select(false);
    EXPECT_FLOAT_EQ(Pump->Alpha(), 0.6f);
    // Ending the last selection gives full opacity, not the 0.6 set in between. Highlighting below
    // differs: it restores the value it found.
    b->Select(false);
    EXPECT_EQ(Pump->Alpha(), 1.0f) << "the last one deselected";

    // B highlighted while A is: A is un-highlighted first; the opacity from before A comes back
    Pump->SetAlpha(0.9f);
    a->SetHighlighted(true);
    a->SetHighlighted(true);  // a second time keeps the opacity from before the first
    EXPECT_FLOAT_EQ(Pump->Alpha(), 0.3f);
    b->SetHighlighted(true);
    EXPECT_FALSE(a->Highlighted());
    EXPECT_EQ(Pump->HighlightedFragment(), b);
    b->SetHighlighted(false);
    EXPECT_EQ(Pump->HighlightedFragment(), nullptr);
    EXPECT_FLOAT_EQ(Pump->Alpha(), 0.9f);
    a->SetHighlighted(false);  // not highlighted: nothing
    EXPECT_FLOAT_EQ(Pump->Alpha(), 0.9f);
}

TEST_F(FacilityElementTest, AFragmentsBoxMeetsItsElement) {
    if (!SchemeHoldsBoxes())
        GTEST_SKIP() << "the demo's data scheme keeps the box vertices as numbers, not as \"X;Y;Z\" texts";
    Pump->Load(&Model, &FragmentsDoc, Cells);  // the box -600..1000, 0..800, 0..1000
    struct Row {
        const char* what;
        TBox box;
        bool meets;
    };
    // The second row, from -1000 to 3000, has no corner inside the element, so testing the
    // fragment's corners alone would miss it. The third spans X 900 to 1200 and crosses the face
    // at 1000.
    const Row rows[] = {
        {"inside the element", Axis(0, 0, 0, 100), true},
        {"holding the element", Axis(-1000, -1000, -1000, 4000), true},
        {"crossing a face", Axis(900, 100, 100, 300), true},
        {"apart", Axis(5000, 5000, 5000, 100), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        AddFragment(r.what, r.box);
    }
    // The fragments were made after Load, so the list is read again once for all rows before any
    // is looked up.
    Pump->RefreshFragments();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TFacilityFragment* f = Fragment(r.what);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->CheckGeometry(), r.meets);
    }
}

TEST_F(FacilityElementTest, PhantomsAndWasteCategory) {
    // Starts with the pump itself in the list: the single phantom expected below shows that
    // GetPhantoms clears what it is given.
    std::vector<TQsObject*> phantoms{Pump};
    Pump->GetPhantoms(phantoms);
    ASSERT_EQ(phantoms.size(), 1u);
    EXPECT_EQ(phantoms[0]->name(), "Фантом Ф-1 у ГЦН-1");
    auto pipe = dynamic_cast<TFacilityElement*>(FirstOf("room101_001", "Pipeline"));
    ASSERT_NE(pipe, nullptr);
    // The vector still holds the pump's phantom, so an empty result proves the clearing for an
    // element without phantoms too.
    pipe->GetPhantoms(phantoms);
    EXPECT_TRUE(phantoms.empty());

    // no room and so no nuclide data: both links written empty
    Pump->UpdateSolidWasteCategory();
    // An empty link may be stored as null or as an empty text, and both are accepted.
    EXPECT_TRUE(ServerValue(Pump->guidText(), "estimatedPrimaryWasteCategory").is_null() ||
                ServerValue(Pump->guidText(), "estimatedPrimaryWasteCategory") == "");
    EXPECT_EQ(Pump->GetQsObjectLink("estimatedPrimaryWasteCategory"), nullptr);
    EXPECT_EQ(Pump->GetQsObjectLink("calculatedCategoryNuclide"), nullptr);
}

TEST(FacilityFragmentTest, ClipPlanesKeepTheInsideOfTheBox) {
    // The box runs from 10 to 110 in X, 20 to 220 in Y and 30 to 330 in Z.
    const auto planes = TFacilityFragment::ClipPlanes({10, 20, 30}, {110, 20, 30}, {10, 220, 30}, {10, 20, 330});
    // Each plane is a, b, c, d with the kept side at a*x + b*y + c*z + d >= 0. Points on a face
    // give zero and count as inside, hence the strict comparison.
    auto inside = [&](const TVector3D& p) {
        for (const auto& q : planes)
            if (q[0] * p.x + q[1] * p.y + q[2] * p.z + q[3] < 0) return false;
        return true;
    };
    struct Row {
        TVector3D p;
        bool in;
    };
    // The centre and two opposite corners are in. The other six points each lie one unit beyond a
    // different face, so a plane with a wrong sign or offset fails a row of its own.
    const Row rows[] = {{{60, 120, 180}, true},  {{10, 20, 30}, true},     {{110, 220, 330}, true},
                        {{9, 120, 180}, false},  {{111, 120, 180}, false}, {{60, 19, 180}, false},
                        {{60, 221, 180}, false}, {{60, 120, 29}, false},   {{60, 120, 331}, false}};
    for (const Row& r : rows) EXPECT_EQ(inside(r.p), r.in) << r.p.x << " " << r.p.y << " " << r.p.z;
}

TEST(FacilityFragmentTest, RandomColourKeepsAwayFromWhiteAndBlack) {
    struct Row {
        int r, g, b, pick;
        TVector4F expected;
    };
    // Channels come in as percent, 90 becoming 0.9, and pick is the index of the channel to
    // change: 1 turns the pale grey's green to 0.1, 2 the dark grey's blue to 0.9. The last row
    // holds both extremes, 1.0 and 0.0, and is kept.
    const Row rows[] = {
        {90, 90, 90, 1, {0.9f, 0.1f, 0.9f, 0}},  // pale: one channel dark
        {10, 10, 10, 2, {0.1f, 0.1f, 0.9f, 0}},  // dark: one channel bright
        {80, 80, 80, 0, {0.8f, 0.8f, 0.8f, 0}},  // exactly 0.8: kept
        {20, 20, 20, 0, {0.2f, 0.2f, 0.2f, 0}},  // exactly 0.2: kept
        {100, 0, 50, 0, {1.0f, 0.0f, 0.5f, 0}},
    };
    for (const Row& r : rows) {
        const TVector4F c = TFacilityFragment::FragmentColor(r.r, r.g, r.b, r.pick);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(c[i], r.expected[i]) << r.r << " " << r.g << " " << r.b;
    }
}

}  // namespace
}  // namespace cvp::test
