// The workspace's pieces that need no server: the element maps, the vector text, the box
// collision test, the search list's name numbers, and the selection command in a headless
// application with a drawing of plant cells.
#include "tests/workspace/WorkspaceFixture.h"
#include "tests/workspace/FakeTree.h"

#include "engine/app/commands/CommandManager.h"
#include "engine/elements/PLLine.h"
#include "workspace/CollisionFunctions.h"
#include "workspace/uCvSearchClasses.h"
#include "workspace/uCvUtils.h"

#include <algorithm>
#include <cmath>

namespace cvp::test {
namespace {

// --- element maps ---------------------------------------------------------------------------------

TEST(VexaCadTest, SubtypesObjectsAndTheSelectionFilter) {
    // The CAD maps belong to one instance for the whole process, so whatever another test recorded
    // is still in them. Restart empties them and puts the filter back before the first check.
    TVexaCad& cad = TVexaCad::GetInstance();
    cad.Restart();
    TPLLine a(0, 0, 0, 1, 0, 0), b(0, 0, 0, 0, 1, 0);
    EXPECT_EQ(GetElementSubType(&a), cstNotDefined);
    EXPECT_EQ(GetElementObject(&a), nullptr);
    EXPECT_TRUE(cad.CustomSelect(&a)) << "an element never recorded is pickable";
    struct Case {
        TVexaElementSubType subtype;
        bool pickable;
    };
    // Runs under the default filter. One element takes each subtype in turn, so the loop also
    // shows that a later subtype replaces the earlier one.
    for (const Case c : {Case{cstPointAlpha, true}, Case{cstElement, true}, Case{cstFragmentVolume, false},
                         Case{cstPhantom, false}, Case{cstPhantomCap, false}}) {
        SetElementSubType(&a, c.subtype);
        EXPECT_EQ(GetElementSubType(&a), c.subtype);
        EXPECT_EQ(cad.CustomSelect(&a), c.pickable) << int(c.subtype);
    }
    // With the low sixteen bits of the filter set, subtypes 0 to 15 could each have a bit of their
    // own; 16 is the first value beyond them and has to be refused even with the filter wide open.
    SetElementSubType(&a, static_cast<TVexaElementSubType>(16));
    cad.vexaSelectionFilter = 0xFFFF;
    EXPECT_FALSE(cad.CustomSelect(&a)) << "a subtype above 15 is never pickable";
    // Two things must come back together: the filter, changed just above, and the subtype map,
    // where the element still has 16.
    cad.Restart();
    EXPECT_EQ(cad.vexaSelectionFilter, TVexaCad::DefaultSelectionFilter);
    EXPECT_EQ(GetElementSubType(&a), cstNotDefined);

    auto first = TQsObject::CreateTemp(TQsObjectClass::Of<TQsObject>(), {std::string("a"), "A", "", nullptr, true});
    auto second = TQsObject::CreateTemp(TQsObjectClass::Of<TQsObject>(), {std::string("b"), "B", "", nullptr, true});
    SetElementObject(&a, first.get());
    SetElementObject(&a, second.get());
    // The second element shares the first object. That lets the last two checks tell removing one
    // element's entry from removing an object: a loses its record while b keeps the same object a
    // once had.
    SetElementObject(&b, first.get());
    EXPECT_EQ(GetElementObject(&a), second.get()) << "a second object replaces the first";
    cad.RemoveFromVexaDicts(&a);
    EXPECT_EQ(GetElementObject(&a), nullptr);
    EXPECT_EQ(GetElementObject(&b), first.get());
}

TEST(VexaCadTest, AnElementLeavesTheMapsWithEverythingBelowIt) {
    TVexaCad& cad = TVexaCad::GetInstance();
    cad.Restart();
    TKM3TCell cell("c", {0, 0, 0});
    std::unique_ptr<TPLElement> line = std::make_unique<TPLLine>(0, 0, 0, 1, 1, 1);
    // The raw pointer has to be taken before the move, because line is null afterwards and the
    // cell owns the sub-element.
    TPLElement* sub = line.get();
    cell.AddSubElement(std::move(line), true);
    // Cell and sub-element get different subtypes, neither of them the default, so finding
    // cstNotDefined on both proves that the removal went down the tree and did not stop at the
    // cell.
    SetElementSubType(&cell, cstElement);
    SetElementSubType(sub, cstPhantomCap);
    cad.RemoveFromVexaDicts(&cell);
    EXPECT_EQ(GetElementSubType(&cell), cstNotDefined);
    EXPECT_EQ(GetElementSubType(sub), cstNotDefined);
    // The constructor argument is the answer for keys that are absent. GetItem on the sub-element,
    // which was never added, therefore gives -1.
    TPLElementDict<int> dict(-1);
    EXPECT_TRUE(dict.Add(&cell, 3));
    EXPECT_FALSE(dict.Add(&cell, 4)) << "Add keeps the present value";
    EXPECT_EQ(dict.GetItem(&cell), 3);
    EXPECT_EQ(dict.GetItem(sub), -1);
}

// --- vector text --------------------------------------------------------------------------------------

TEST(VectorTextTest, ReadsBothSeparatorsOnceAndWritesTenDecimals) {
    TFormatSettings comma;
    comma.DecimalSeparator = ',';
    // All three numbers are exact in binary, so the parsed vector can be compared with EXPECT_EQ
    // and needs no tolerance.
    const TVector3D v{1.5, 2.25, -3};
    EXPECT_EQ(Vector3DToStr(v), "1.5000000000;2.2500000000;-3.0000000000");
    EXPECT_EQ(Vector3DToStr(v, comma), "1,5000000000;2,2500000000;-3,0000000000");
    struct Case {
        const char* text;
        bool comma;
        bool ok;
    };
    // A part may use the separator the settings do not name, but just one part may. With the
    // default dot, "1.5;2,25;-3" has one comma and is read, while "1,5;2,25;-3" has two and
    // throws. Exactly three numeric parts are needed: two, four, an empty one or a letter throw as
    // well.
    for (const Case c :
         {Case{"1.5;2,25;-3", false, true}, Case{"1,5;2.25;-3", false, true}, Case{"1.5;2,25;-3", true, true},
          Case{"1,5;2,25;-3", false, false}, Case{"", false, false}, Case{"1;2", false, false},
          Case{"1;2;3;4", false, false}, Case{"1;;3", false, false}, Case{"a;2;3", false, false}}) {
        const TFormatSettings& fs = c.comma ? comma : FormatSettings();
        if (!c.ok) {
            EXPECT_THROW(StrToVector3D(c.text, fs), EConvertError) << c.text;
            continue;
        }
        const TVector3D r = StrToVector3D(c.text, fs);
        EXPECT_EQ(r, v) << c.text;
    }
    // Writing and reading back must use the same settings. Ten decimals bound the precision: 1e-10
    // is the smallest value here that still leaves a digit in the text, and the tolerance is one
    // unit of that last decimal.
    for (const TVector3D w : {TVector3D{0.1, -123456.789, 1e-10}, TVector3D{-0.0, 7, 1e9}})
        for (const TFormatSettings* fs : {&FormatSettings(), static_cast<const TFormatSettings*>(&comma)}) {
            const TVector3D back = StrToVector3D(Vector3DToStr(w, *fs), *fs);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], w[i], 1e-10);
        }
}

// --- collisions ------------------------------------------------------------------------------------------

TCollisionSlab Box(TVector3D o, TVector3D size) {
    // The first three members are corner points, not edge lengths: the ends of the edges along X,
    // Y and Z that start at the corner o, which comes last. Box({0.2, 0.2, 1}, {0.5, 0.5, 1})
    // gives (0.7, 0.2, 1), (0.2, 0.7, 1), (0.2, 0.2, 2) and (0.2, 0.2, 1).
    return {{o.x + size.x, o.y, o.z}, {o.x, o.y + size.y, o.z}, {o.x, o.y, o.z + size.z}, o};
}

TEST(CollisionTest, BoxesMeetWhenAnEdgeCrossesAFace) {
    struct Case {
        const char* what;
        TCollisionSlab a, b;
        bool meet;
    };
    const TCollisionSlab unit = Box({0, 0, 0}, {1, 1, 1});
    // Two corners are moved by 0.9e-7, just inside the tolerance of 1e-7, so the pair still has to
    // count as identical.
    TCollisionSlab nearly = unit;
    nearly.vert0.x += 0.9e-7;
    nearly.VertX.y -= 0.9e-7;
    // A box turned by 45° about Z around the unit cube's centre, poking out of every side face.
    const double r = std::sqrt(0.5) * 1.2, c = 0.5;
    const TCollisionSlab turned{{c + r, c, -0.5}, {c, c + r, -0.5}, {c - r, c, 1.5}, {c, c - r, -0.5}};
    // Meeting is about edges and faces, not shared volume. The cube from 0.25 to 0.75 lies inside
    // the unit cube, yet none of its edges reaches a face, so the answer is false. The small box
    // standing on z = 1 has edges that end inside the larger face, which counts; two cubes sharing
    // a whole face touch only along borders and corners, which does not.
    const std::vector<Case> cases = {
        {"identical", unit, unit, true},
        {"identical within 1e-7", unit, nearly, true},
        {"one inside the other", Box({0.25, 0.25, 0.25}, {0.5, 0.5, 0.5}), unit, false},
        {"touching a larger face from outside", Box({0.2, 0.2, 1}, {0.5, 0.5, 1}), Box({-1, -1, -1}, {3, 3, 2}), true},
        {"sharing a whole face", unit, Box({1, 0, 0}, {1, 1, 1}), false},
        {"apart", unit, Box({3, 3, 3}, {1, 1, 1}), false},
        {"a bar through a wall", Box({-1, 0.4, 0.4}, {3, 0.2, 0.2}), Box({0.4, -1, -1}, {0.2, 3, 3}), true},
        {"a wall around a bar", Box({0.4, -1, -1}, {0.2, 3, 3}), Box({-1, 0.4, 0.4}, {3, 0.2, 0.2}), true},
        {"turned and crossing", turned, unit, true},
        {"degenerate box crossing", {{2, 0.5, 0.5}, {-1, 0.5, 0.5}, {-1, 0.5, 0.5}, {-1, 0.5, 0.5}}, unit, true},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(SlabsIntersect(k.a, k.b), k.meet) << k.what;
        // The order of the arguments must not matter. The bar's long edges pierce the wall's
        // faces, but the wall's edges lie at y or z of -1 and 2 and miss the bar, so testing the
        // edges of the first box alone would lose one of the two orders.
        EXPECT_EQ(SlabsIntersect(k.b, k.a), k.meet) << k.what << ", swapped";
    }
}

TEST(CollisionTest, SegmentAndTriangle) {
    // A right triangle in the plane z = 0 whose long side is x + y = 1. The point (0.2, 0.2) sums
    // to 0.4 and is inside; (0.8, 0.8) sums to 1.6 and is beside it.
    const TVector3D a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
    EXPECT_TRUE(SegmentCrossesTriangle({0.2, 0.2, -1}, {0.2, 0.2, 1}, a, b, c));
    EXPECT_TRUE(SegmentCrossesTriangle({0.2, 0.2, -1}, {0.2, 0.2, 0}, a, b, c)) << "an end on the face counts";
    // The point lies between a and b, which it sees 180° apart. The two angles to c add another
    // 180°, so the sum is the full 360° of a hit.
    EXPECT_TRUE(SegmentCrossesTriangle({0.5, 0, -1}, {0.5, 0, 1}, a, b, c)) << "the border counts";
    EXPECT_FALSE(SegmentCrossesTriangle({0.2, 0.2, 0.5}, {0.2, 0.2, 1}, a, b, c)) << "short of the plane";
    EXPECT_FALSE(SegmentCrossesTriangle({0.8, 0.8, -1}, {0.8, 0.8, 1}, a, b, c)) << "beside the triangle";
    EXPECT_FALSE(SegmentCrossesTriangle({0, 0, 0}, {1, 1, 0}, a, b, c)) << "in the plane";
    // With b given twice the three points lie on one line and there is no plane to cross. The
    // answer must be false and not the result of a division by zero.
    EXPECT_FALSE(SegmentCrossesTriangle({0.2, 0.2, -1}, {0.2, 0.2, 1}, a, b, b)) << "no area";
    // A point on the border whose unit vectors to the edge's ends have the dot product
    // -1.0000000000000002: without clamping, its arc cosine has no value and the hit is lost.
    const TVector3D e1{2.9776302365281953, 2.5798395863858694, 0}, e2{0.36266987941741924, 0.9980855560803873, 0};
    const TVector3D p{1.0909771124243952, 1.4386287168884715, 0};
    EXPECT_TRUE(SegmentCrossesTriangle({p.x, p.y, -1}, {p.x, p.y, 1}, e1, e2, {3, 0, 0}));
    // Seen from the corner a, the other two corners are 90° apart. The two pairs that include a
    // itself have a vector of zero length, whose dot product of 0 gives 90° each, so the sum stays
    // short of 360° and the hit is not counted.
    EXPECT_FALSE(SegmentCrossesTriangle({0, 0, -1}, {0, 0, 1}, a, b, c)) << "a corner: the angles sum to 270°";
}

// --- search list names -----------------------------------------------------------------------------------

TEST(SearchListTest, TheLargestLeadingNumberOfTheNames) {
    struct TPlainList : TWorkspaceObjSearchList {
        TPlainList() : TWorkspaceObjSearchList(TQsSearchListArgs{}) {}
    };
    std::vector<std::unique_ptr<TQsObject>> objects;
    TPlainList list;
    EXPECT_EQ(list.GetMaxNum(), 0);
    // A number counts only when a dash follows it: "12-b" gives 12, but "40" has no dash and must
    // not win. The names without a usable number before the dash, such as "x-c", "-7-d" and
    // "5x-e", must neither raise the result nor make it fail.
    for (const char* name : {"3-a", "12-b", "x-c", "40", "-7-d", "5x-e"}) {
        objects.push_back(
            TQsObject::CreateTemp(TQsObjectClass::Of<TQsObject>(), {std::string(name), name, "", nullptr, true}));
        list.Append(objects.back().get());
    }
    EXPECT_EQ(list.GetMaxNum(), 12);
}

// --- tree nodes of the search lists -------------------------------------------------------------------

class TFakeFragment final : public TWorkspaceObject, public IFacilityFragmentLink {
public:
    TFakeFragment(const std::string& id, const std::string& fragmentName)
        : TWorkspaceObject(TQsObjectArgs{id, fragmentName, "", nullptr, true}), Name(fragmentName) {}
    TWorkspaceObjectKind Kind() const override { return TWorkspaceObjectKind::Fragment; }
    std::string FragmentName() const override { return Name; }
    // Null unless a test sets it. The drawing test relies on both states: a fragment without a
    // parent is drawn, one whose parent is selected is not.
    TWorkspaceObject* ParentObj() const override { return Parent; }
    const TVector4F& HighlightColor() const override { return Color; }
    bool InEdit() const override { return Editing; }
    void SetInEdit(bool Value) override { Editing = Value; }
    // Only remembers the document, so a test can tell whether the list loaded the fragment and
    // into which drawing.
    void Load(TPLFile* aOwner) override { LoadedInto = aOwner; }
    // Reports to the selection command before setting its own flag, as the test facility element
    // does. Without a running command only the flag changes, which lets the tree tests use
    // fragments with no application.
    void SetSelected(bool Value) override {
        if (TCvWorkspaceSelection* s = WorkspaceSelection()) s->SelectObject(this, Value);
        TWorkspaceObject::SetSelected(Value);
    }
    // Records the colour and ignores the view, which is why the selection can be drawn with a null
    // view.
    void Draw(IView*, const TVector4F& c) override { Drawn.push_back(c); }
    std::string Name;
    TPLFile* LoadedInto = nullptr;
    TWorkspaceObject* Parent = nullptr;
    TVector4F Color{0, 0.5f, 0, 1};
    bool Editing = false;
    std::vector<TVector4F> Drawn;
};

// Does not override SetSelected or report to the selection, so being listed there and being marked
// selected stay two separate states that a test can set one by one.
class TFakePhantom final : public TWorkspaceObject {
public:
    explicit TFakePhantom(const std::string& id) : TWorkspaceObject(TQsObjectArgs{id, "Ф", "", nullptr, true}) {}
    TWorkspaceObjectKind Kind() const override { return TWorkspaceObjectKind::Phantom; }
    void Draw(IView*, const TVector4F& c) override { Drawn.push_back(c); }
    std::vector<TVector4F> Drawn;
};

// The list needs a document before it acts. The same fragment is added twice, first without one
// and then with one, and the early call must not prevent the later one from loading it and making
// its node.
TEST(SearchTreeTest, FragmentsGetANodeBelowTheirElementAndLoseItWhenTheyLeave) {
    TFakeTree tree;
    tree.BeginUpdate();
    ITreeListNode* elementNode = tree.AddTopNode();
    tree.EndUpdate();
    TSearchFragments list(TQsSearchListArgs{});
    TFakeFragment fragment("f1", "Фрагмент 1");
    list.AddToList(&fragment);
    EXPECT_EQ(fragment.LoadedInto, nullptr) << "nothing happens without a document";
    TPLFile doc(ft3D);
    list.Init(&doc, elementNode);
    list.Init(&doc, nullptr);
    EXPECT_EQ(list.ParentNode(), elementNode) << "the first parent node stays";
    list.AddToList(&fragment);
    EXPECT_EQ(fragment.LoadedInto, &doc);
    auto* node = static_cast<TFakeNode*>(NodeOf(&fragment));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Parent, elementNode);
    EXPECT_EQ(node->Text, "Фрагмент 1");
    EXPECT_EQ(node->Height, 23);
    EXPECT_EQ(node->Data(), &fragment);
    list.RemoveFromList(&fragment);
    // Checked through the parent, because the fragment's own node has left the tree and its
    // pointer must not be used any more.
    EXPECT_FALSE(elementNode->HasChildren());
    EXPECT_EQ(NodeOf(&fragment), nullptr);
    // Each BeginUpdate must have been matched by an EndUpdate, including those made by the list
    // itself; a depth other than 0 would leave the tree frozen.
    EXPECT_EQ(tree.Depth, 0);
}

TEST(SearchTreeTest, ASecondTreeOrRootNodeShowsTheListedObjects) {
    struct TPlainList : TWorkspaceObjSearchList {
        TPlainList() : TWorkspaceObjSearchList(TQsSearchListArgs{}) {}
    };
    TPlainList list;
    std::vector<std::unique_ptr<TQsObject>> objects;
    for (const char* name : {"1-a", "2-b"}) {
        objects.push_back(
            TQsObject::CreateTemp(TQsObjectClass::Of<TQsObject>(), {std::string(name), name, "", nullptr, true}));
        list.Append(objects.back().get());
    }
    TFakeTree first, second;
    // Two objects are already listed, yet the first tree stays empty. Only a change from one tree
    // to another creates nodes for what is in the list.
    list.SetTree(&first);
    EXPECT_FALSE(first.Root.HasChildren()) << "the first tree is only taken";
    list.SetTree(&second);
    ASSERT_EQ(second.Root.Children.size(), 2u);
    EXPECT_EQ(second.Root.Children[1]->Text, "2-b");
    EXPECT_EQ(NodeOf(objects[1].get()), second.Root.Children[1].get());
    second.BeginUpdate();
    ITreeListNode* r1 = second.AddTopNode();
    ITreeListNode* r2 = second.AddTopNode();
    second.EndUpdate();
    // The root node follows the same rule as the tree: the first one is just stored, and replacing
    // it with r2 puts both listed objects below r2.
    list.SetRootNode(r1);
    EXPECT_FALSE(r1->HasChildren());
    list.SetRootNode(r2);
    EXPECT_EQ(static_cast<TFakeNode*>(r2)->Children.size(), 2u);
    EXPECT_EQ(list.Tree(), &second);
}

// --- the selection command --------------------------------------------------------------------------------

class TSelectionRecorder {
public:
    // The selection command itself is the message type. The bus keeps a pointer to this recorder,
    // so the destructor has to unsubscribe it.
    TSelectionRecorder() { MessageBus().Subscribe<TCvWorkspaceSelection>(this, &TSelectionRecorder::On); }
    ~TSelectionRecorder() { MessageBus().Unsubscribe(this); }
    int Published = 0;

private:
    void On(TMessageBus2&, TCvWorkspaceSelection&) { ++Published; }
};

// Each test gets a 3D drawing with three registered cells, a running selection command and two
// elements. The elements are not bound to cells until a test calls LoadCells, so a test that only
// lists objects leaves the drawing alone.
class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        fileId = cad.App->CreateFile((cad.Dir.Path() / "m.qvdr").string(), ft3D, "", nullptr);
        // A fatal failure here ends SetUp and keeps the test body from running, so no test goes on
        // with a null document.
        ASSERT_GE(fileId, 0);
        doc = cad.App->FileByID(fileId);
        for (int i = 0; i < 3; ++i) {
            auto cell = std::make_unique<TKM3TCell>("c" + std::to_string(i), TVector3D{double(i), 0, 0});
            cell->AddSubElement(std::make_unique<TPLLine>(i, 0, 0, i + 1, 1, 0), true);
            // The cells get the model ids 100, 101 and 102, which the model id test depends on.
            cell->ModelID = 100 + i;
            // RegisterElement takes a pointer of the base type by reference, so the cell is moved
            // into one first. The raw pointer is then read back from the drawing by id.
            std::unique_ptr<TPLElement> e = std::move(cell);
            ids.push_back(doc->RegisterElement(e));
            cells.push_back(doc->GetElement(ids.back()));
        }
        selection = &cad.StartSelection();
        for (int i = 0; i < 2; ++i)
            objects.push_back(std::make_unique<TTestFacilityElement>(
                TQsObjectArgs{std::string("e") + char('0' + i), "E", "", nullptr, true}));
    }
    void TearDown() override {
        // The elements unbind before the objects go.
        TVexaCad::GetInstance().Restart();
    }
    // Members are destroyed in reverse order: the recorder leaves the bus first, then the elements
    // go, and the application with its drawing and selection command goes last.
    TTestCad cad;
    std::int32_t fileId = -1;
    TPLFile* doc = nullptr;
    std::vector<std::int32_t> ids;
    std::vector<TPLElement*> cells;
    TCvWorkspaceSelection* selection = nullptr;
    std::vector<std::unique_ptr<TTestFacilityElement>> objects;
    TSelectionRecorder bus;
};

// SetUp has already executed the command once, so this call is the second and must find the
// running instance.
TEST_F(SelectionTest, ExecutingTwiceStartsOneCommand) {
    cad.App->CommandManager().Execute(WorkspaceSelectionCommandName);
    int running = 0;
    for (int i = 0; i < cad.App->Listener().CommandsCount(); ++i)
        running += dynamic_cast<TCvWorkspaceSelection*>(cad.App->Listener().GetCommand(i)) != nullptr;
    EXPECT_EQ(running, 1);
    EXPECT_EQ(WorkspaceSelection(), selection);
}

TEST_F(SelectionTest, ObjectsAreListedOnceAndEachChangeIsPublished) {
    TTestFacilityElement& e = *objects[0];
    selection->SelectObject(&e, true);
    selection->SelectObject(&e, true);
    EXPECT_EQ(selection->Elements, std::vector<TQsObject*>{&e});
    EXPECT_EQ(selection->SelectedObjects, std::vector<TQsObject*>{&e});
    // The second request leaves the lists as they were but is still published: the count follows
    // the requests, not the actual changes.
    EXPECT_EQ(bus.Published, 2);
    selection->SelectObject(&e, false);
    EXPECT_TRUE(selection->Elements.empty());
    EXPECT_TRUE(selection->SelectedObjects.empty());
    EXPECT_EQ(bus.Published, 3);
}

TEST_F(SelectionTest, ABatchAppliesTheLastRequestPerElementAndPublishesOnce) {
    selection->BeginSelect();
    selection->BeginSelect();  // batches do not nest
    // Requests for one cell overwrite each other until the batch ends. Cell 0 is switched on and
    // then off and ends up off; cell 1 is only switched on and ends up selected.
    selection->SelectElement(cells[0], true);
    selection->SelectElement(cells[0], false);
    selection->SelectElement(cells[1], true);
    selection->SelectObject(objects[0].get(), true);
    EXPECT_FALSE(doc->ElementSelected(ids[1])) << "nothing is applied inside the batch";
    EXPECT_EQ(selection->SelectedObjects.size(), 1u) << "the object lists change at once";
    EXPECT_EQ(bus.Published, 0);
    selection->EndSelect();
    EXPECT_FALSE(doc->ElementSelected(ids[0]));
    EXPECT_TRUE(doc->ElementSelected(ids[1]));
    EXPECT_EQ(bus.Published, 1);
    // BeginSelect was called twice, so a nested batch would end here and publish again. The count
    // stays at 1 because the first EndSelect had closed everything.
    selection->EndSelect();
    EXPECT_EQ(bus.Published, 1) << "no batch, nothing to end";
}

TEST_F(SelectionTest, PublishingIsSuspendedAsAStack) {
    selection->StopPublish();
    selection->StopPublish();
    // Two stops need two returns. After this first one publishing is still off, so the selection
    // below reaches nobody.
    selection->ReturnPublish();
    EXPECT_FALSE(selection->Publishing());
    selection->SelectObject(objects[0].get(), true);
    EXPECT_EQ(bus.Published, 0);
    selection->ReturnPublish();
    EXPECT_TRUE(selection->Publishing());
    selection->ReturnPublish();
    EXPECT_TRUE(selection->Publishing()) << "an unmatched return changes nothing";
}

TEST_F(SelectionTest, ClearKeepsOrDropsTheFocusAndPublishesNothing) {
    for (auto& o : objects) o->SetSelected(true);
    objects[0]->SetFocused(true);
    // The focus is kept in two places, the object's own flag and the selection's pointer, and both
    // are set here to make a consistent start.
    selection->SetFocusedObject(objects[0].get());
    // The selections made above have published already, so Clear is measured against this count
    // and not against zero.
    const int published = bus.Published;
    selection->Clear(false);
    EXPECT_TRUE(selection->Elements.empty());
    EXPECT_TRUE(selection->SelectedObjects.empty());
    EXPECT_FALSE(objects[1]->Selected());
    EXPECT_EQ(selection->FocusedObject(), objects[0].get());
    selection->Clear(true);
    EXPECT_EQ(selection->FocusedObject(), nullptr);
    EXPECT_EQ(bus.Published, published);
}

TEST_F(SelectionTest, AReleaseTurnsTheEngineSelectionIntoObjects) {
    TCustomRoom* noRoom = nullptr;
    auto room = TQsObject::CreateTemp(TQsObjectClass::Of<TDesignRoom>(), {std::string("r"), "R", "", nullptr, true});
    // LoadCells records the object of each cell in the element maps, which is how a release gets
    // from a selected cell to its object. The third cell stays unbound and goes to the axes level.
    objects[0]->LoadCells(doc, nullptr, {dynamic_cast<TKM3TCell*>(cells[0])});
    objects[1]->LoadCells(doc, nullptr, {dynamic_cast<TKM3TCell*>(cells[1])});
    const int axes = doc->AddLevel(AxesLevelName);
    cells[2]->SetLevel(static_cast<std::uint16_t>(axes));
    selection->SetParams(doc, nullptr, noRoom);
    EXPECT_FALSE(selection->Activated()) << "a model and a room are needed";
    selection->SetParams(doc, nullptr, dynamic_cast<TCustomRoom*>(room.get()));
    ASSERT_TRUE(selection->Activated());
    TVector3D p;
    bool br = false;
    // Without an engine selection change a release does nothing.
    selection->Events().OnDataMBUp(nullptr, {}, 0, 0, p, br);
    EXPECT_EQ(bus.Published, 0);
    // The false is not a request to deselect: both cells are selected in the engine after these
    // calls, and the release has to sort them out.
    doc->SelectElement(ids[1], false);
    doc->SelectElement(ids[2], false);
    selection->StopPublish();
    // Announces the engine's selection change. Without it the release would do nothing, as the one
    // above did.
    selection->Events().OnChangeSelection(2);
    selection->Events().OnDataMBUp(nullptr, {}, 0, 0, p, br);
    EXPECT_EQ(bus.Published, 1) << "published even while publishing was stopped";
    EXPECT_EQ(selection->Elements, std::vector<TQsObject*>{objects[1].get()});
    EXPECT_FALSE(doc->ElementSelected(ids[2])) << "an axis is never kept selected";
    EXPECT_EQ(selection->FocusedObject(), objects[1].get());
    EXPECT_TRUE(objects[1]->Focused());
    // Balances StopPublish, which the release bypassed but did not undo.
    selection->ReturnPublish();
}

TEST_F(SelectionTest, DrawHighlightsTheFocusedObjectFragmentsOfUnselectedElementsAndSelectedPhantoms) {
    TTestFacilityElement& element = *objects[0];
    TFakeFragment own("f1", "1"), ofSelected("f2", "2");
    ofSelected.Parent = objects[1].get();
    // MarkSelected sets only the object's flag and does not list it, so this parent counts as
    // selected without appearing among the selected elements.
    objects[1]->MarkSelected(true);
    TFakePhantom selectedPhantom("p1"), otherPhantom("p2");
    selection->SelectObject(&element, true);
    selection->SetFocusedObject(&element);
    selection->SelectObject(&own, true);
    selection->SelectObject(&ofSelected, true);
    selection->SelectObject(&selectedPhantom, true);
    selectedPhantom.MarkSelected(true);
    selection->SelectObject(&otherPhantom, true);
    EXPECT_EQ(selection->Fragments.size(), 2u);
    EXPECT_EQ(selection->Phantoms.size(), 2u);
    selection->Draw(nullptr);
    EXPECT_EQ(element.Drawn, std::vector<TVector4F>{HighlightColor});
    EXPECT_EQ(own.Drawn, std::vector<TVector4F>{own.Color});
    EXPECT_TRUE(ofSelected.Drawn.empty()) << "its element is selected";
    EXPECT_EQ(selectedPhantom.Drawn, std::vector<TVector4F>{LinkedColor});
    EXPECT_TRUE(otherPhantom.Drawn.empty()) << "listed but not selected";
    // A release leaves the fragments' edit mode; without Ctrl they are deselected.
    own.Editing = true;
    TVector3D p;
    bool br = false;
    auto room = TQsObject::CreateTemp(TQsObjectClass::Of<TDesignRoom>(), {std::string("r"), "R", "", nullptr, true});
    selection->SetParams(doc, nullptr, dynamic_cast<TCustomRoom*>(room.get()));
    // Added again after SetParams, so the empty list at the end can be put down to the release.
    selection->SelectObject(&own, true);
    // Zero selected elements is still a change, so the release that follows is acted on.
    selection->Events().OnChangeSelection(0);
    selection->Events().OnDataMBUp(nullptr, {}, 0, 0, p, br);
    EXPECT_FALSE(own.Editing);
    EXPECT_TRUE(selection->Fragments.empty());
}

TEST_F(SelectionTest, OneModelIdTwiceKeepsTheFirstCellAndAnObjectKeepsAllItsIds) {
    const int facility = doc->AddLevel(FacilityLevelName);
    for (TPLElement* c : cells) c->SetLevel(static_cast<std::uint16_t>(facility));
    // The model ids are now 100, 100 and 102. The map has two entries, 101 is gone, and 100 must
    // still lead to the first cell.
    dynamic_cast<TKM3TCell*>(cells[1])->ModelID = 100;  // the id of cells[0]
    TSearchElements search(TQsSearchListArgs{});
    search.Init(doc, nullptr);
    ASSERT_EQ(search.ElemByModelID().size(), 2u);
    EXPECT_EQ(search.ElemByModelID().at(100), cells[0]);
    EXPECT_EQ(search.ElemByModelID().at(102), cells[2]);

    TCvWorkspace& ws = cad.StartWorkspace();
    TCvObjectElements map(ws);  // no model: empty
    // A repeated id is stored once, so 7, 8, 7 becomes 7, 8. Id 8 is then also given to the second
    // object: both keep it in their own lists, but the way back from id to object stays with the
    // first.
    map.AddLinks(objects[0].get(), {7, 8, 7});
    map.AddLinks(objects[1].get(), {8, 9});
    EXPECT_EQ(map.IdsOf(objects[0].get()), (std::vector<std::int32_t>{7, 8}));
    EXPECT_EQ(map.IdsOf(objects[1].get()), (std::vector<std::int32_t>{8, 9}));
    EXPECT_EQ(map.ObjectOf(8), objects[0].get()) << "the first object keeps a shared id";
    EXPECT_EQ(map.ObjectOf(9), objects[1].get());
}

TEST_F(SelectionTest, ADeletedObjectIsUnfocusedAndDeselectedBeforeItsDeletion) {
    TTestFacilityElement& e = *objects[0];
    e.SetSelected(true);
    e.SetFocused(true);
    selection->SetFocusedObject(&e);
    // Sending the object itself is the notice of its deletion. The selection holds plain pointers,
    // so it has to let go while the object is alive; the checks right after Send rely on the
    // handler having run within the call.
    MessageBus().Send<TWorkspaceObject>(e);
    EXPECT_FALSE(e.Focused());
    EXPECT_FALSE(e.Selected());
    EXPECT_EQ(selection->FocusedObject(), nullptr);
    EXPECT_TRUE(selection->SelectedObjects.empty());
}

TEST_F(SelectionTest, DeactivationRemovesTheCommandSafelyInsideItsOwnHandler) {
    // As the listener calls it: a copy of the handler, since the command may go inside it.
    const TPSimpleCommandEvent handler = selection->Events().OnDeactivateCommand;
    // The command is destroyed by this call, so the fixture's selection pointer dangles from here
    // on and must not be used.
    handler();
    EXPECT_EQ(WorkspaceSelection(), nullptr) << "the instance is gone once the handler returned";
    TPLCommand* running = nullptr;
    EXPECT_FALSE(cad.App->Listener().isCommandExist(WorkspaceSelectionCommandName, running));
}

// --- levels -----------------------------------------------------------------------------------------

// The workspace shows and hides a level of a drawing as every window does, through the drawing: the
// level's switches and whether it is drawn stay in step, whatever switch another window left off and
// however many views there are, and the windows are told of each change.
TEST(WorkspaceLevelsTest, ALevelTheWorkspaceShowsOrHidesIsDrawnAsItsSwitchesSayAndTheWindowsHearOfIt) {
    TTestCad cad;
    const std::int32_t id = cad.App->CreateFile((cad.Dir.Path() / "levels.qvdr").string(), ft3D, "", nullptr);
    TPLFile* doc = cad.App->FileByID(id);
    ASSERT_NE(doc, nullptr);
    const int walls = doc->AddLevel("Стены");
    // a group around the level switched off in the levels manager
    ASSERT_TRUE(doc->SetLevelSwitches({{walls, 5, false}}));
    int told = 0;
    TAppFormEvents window;
    // Only notices about this drawing are counted, so each call of ShowLayer must add exactly one.
    window.OnChangeLevelsList = [&](void* f) { told += f == doc; };
    cad.App->AddFormEventsHanler(&window);
    TCvWorkspace& ws = cad.StartWorkspace();
    const TLevelInfo& level = doc->LevelsInfo().Levels[static_cast<std::size_t>(walls)];
    // True for an empty list as well, so the check holds for any number of views, including none.
    const auto allOn = [&] {
        return std::all_of(level.ViewVisible.begin(), level.ViewVisible.end(), [](bool b) { return b; });
    };
    // The level starts with one switch off. Showing it must turn that switch on too, or the level
    // would be marked as displayed while a switch says otherwise. This call goes by index, the
    // later ones by name.
    ws.ShowLayer(doc, walls, true);
    EXPECT_TRUE(level.GlobalDisplay);
    EXPECT_TRUE(allOn()) << "drawn: every switch on";
    EXPECT_EQ(told, 1);
    ws.ShowLayer(doc, "Стены", false);
    EXPECT_FALSE(level.GlobalDisplay);
    EXPECT_EQ(told, 2);
    ws.ShowLayer(doc, "Стены", true);
    EXPECT_TRUE(level.GlobalDisplay);
    EXPECT_TRUE(allOn());
    EXPECT_EQ(told, 3);
    // The application holds the address of window, which is destroyed before cad because it was
    // declared later, so it has to be removed here.
    cad.App->DeleteFormEventsHanler(&window);
}

}  // namespace
}  // namespace cvp::test
