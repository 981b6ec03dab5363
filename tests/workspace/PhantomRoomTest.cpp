// Phantoms of the demo room against the stand-in: made as cylinders or bars by their points,
// loaded into a drawing with their body, cap and label on their levels and in the element maps,
// linked with the room's facility elements, their edited bodies written back and announced on
// the bus; and the geometry check over phantoms made in the room, refusing the impossible ones.
#include "tests/workspace/WorkspaceFixture.h"

#include "engine/annotation/PLText.h"
#include "engine/app/document/PLFile.h"
#include "engine/elements/PLConicElement.h"
#include "engine/elements/PLSlab.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsObjectList.h"
#include "infrastructure/MessageBus2.h"
#include "workspace/uCvCad.h"
#include "workspace/uCvConstants.h"
#include "workspace/uCvUtils.h"
#include "workspace/uFacilityElement.h"
#include "workspace/uPhantom.h"

#include <map>

namespace cvp::test {
namespace {

class PhantomRoomTest : public OstrandTest {
protected:
    // Holds the base SetUp back from connecting: the extra required objects have to be added
    // first, so SetUp calls Connect itself.
    bool ConnectOnSetUp() const override { return false; }
    void SetUp() override {
        OstrandTest::SetUp();
        std::vector<std::string> objects = PhantomRequiredObjects();
        // RadioSituation is looked up below by FirstOf; phantomShapeCylinder is the shape link the
        // geometry test gives its phantoms.
        objects.insert(objects.end(), {"RadioSituation", "phantomShapeCylinder"});
        Ostrand().AddRequiredConsts({}, {}, objects);
        Connect();
        // Registered before the first FirstOf call, since the casts to TFacilityElement here and
        // in the tests need these three classes to come back as that type.
        for (const char* cls : {"PumpEquipment", "Pipeline", "Cable"})
            Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TFacilityElement>(), cls, {}, {});
        RegisterPhantomClasses();
        // A process-wide singleton, restarted here and again in TearDown so that one test's
        // element map does not reach the next. The first test counts the entries in Objects() and
        // expects exactly 2 and then 0, which holds only from an empty start.
        TVexaCad::GetInstance().Restart();
        Pump = dynamic_cast<TFacilityElement*>(FirstOf("room101_001", "PumpEquipment"));
        Cable = dynamic_cast<TFacilityElement*>(FirstOf("room101_001", "Cable"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use Pump,
        // Cable and RoomRO without checking them again.
        ASSERT_TRUE(Pump && Cable);
        RoomRO = FirstOf("RadioSituation", "siteRadiationEnvironment");
        ASSERT_NE(RoomRO, nullptr);
    }
    void TearDown() override {
        TVexaCad::GetInstance().Restart();
        OstrandTest::TearDown();
    }
    // Checks with EXPECT because ASSERT cannot return from a function with a result. With no
    // phantom found it returns null, the caller's dynamic_cast stays null, and the caller's own
    // ASSERT stops the test.
    TQsObject* PhantomOf(TFacilityElement* element) {
        std::vector<TQsObject*> found;
        element->GetPhantoms(found);
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? nullptr : found.front();
    }
    // A phantom made below the room's radiation-situation object: texts, numbers and links by key.
    TQsObject* MakePhantom(const std::string& name, const std::map<std::string, std::string>& texts,
                           const std::map<std::string, double>& numbers,
                           const std::map<std::string, std::string>& links) {
        TPreparedNewQsObject* p = Ostrand().PrepareNewQsObject(name, Ostrand().GetCls("phantom"), RoomRO);
        EXPECT_NE(p, nullptr);
        if (!p) return nullptr;
        // Texts, numbers and links all go onto the prepared object before MakeNew. The points
        // matter most: a phantom that has a start point comes back as a TCylinderPhantom, even
        // when the text of that point cannot be read as coordinates.
        for (const auto& [key, value] : texts) p->SetValue(key, value);
        for (const auto& [key, value] : numbers) p->SetValue(key, value);
        for (const auto& [key, value] : links) p->SetQsObjectLink(key, Obj(value));
        return p->MakeNew();
    }

    TFacilityElement* Pump = nullptr;
    TFacilityElement* Cable = nullptr;
    TQsObject* RoomRO = nullptr;
    // GoogleTest builds a new fixture object for each test, so each one starts with its own
    // drawing, without levels or elements left by another.
    TPLFile Doc{ft3D};
};

// What the bus carried, by message type.
struct TPhantomMessages {
    // One handler for the base type and one for each derived type, so a test can tell under which
    // type a message was sent. The bus is given this object's address, so it must stay where it
    // was built until the destructor unsubscribes it.
    TPhantomMessages() {
        MessageBus().Subscribe<TPhantom>(this, &TPhantomMessages::OnPhantom);
        MessageBus().Subscribe<TCylinderPhantom>(this, &TPhantomMessages::OnCylinder);
        MessageBus().Subscribe<TBarPhantom>(this, &TPhantomMessages::OnBar);
    }
    ~TPhantomMessages() { MessageBus().Unsubscribe(this); }
    void OnPhantom(TMessageBus2&, TPhantom& p) { Phantom.push_back(&p); }
    void OnCylinder(TMessageBus2&, TCylinderPhantom& p) { Cylinder.push_back(&p); }
    void OnBar(TMessageBus2&, TBarPhantom& p) { Bar.push_back(&p); }
    // Held as TQsObject* so that the lists compare directly with the vectors the tests write out;
    // repeated messages stay as repeated entries.
    std::vector<TQsObject*> Phantom, Cylinder, Bar;
};

// Follows the two demo phantoms through their life in a drawing: stored values, loading, levels
// and maps, then two ways of leaving, by RemoveFromFile and by removal of the object itself.
TEST_F(PhantomRoomTest, DemoPhantomsLoadTheirBodiesCapsAndLabels) {
    auto* cylinder = dynamic_cast<TCylinderPhantom*>(PhantomOf(Pump));
    auto* bar = dynamic_cast<TBarPhantom*>(PhantomOf(Cable));
    ASSERT_NE(cylinder, nullptr) << "a phantom with a start point is a cylinder";
    ASSERT_NE(bar, nullptr) << "a phantom with an origin vertex is a bar";
    EXPECT_EQ(cylinder->Form(), "Цилиндр");
    EXPECT_EQ(cylinder->PhantomType(), "Полнотелый");
    // Volume is the stored value and CalculatePhantomVolume works it out from the geometry; the
    // two have to agree. Lengths are in millimetres, volumes in cubic metres: radius 450 and
    // height 600 give pi * 0.45 * 0.45 * 0.6 = 0.381704.
    EXPECT_DOUBLE_EQ(cylinder->Volume(), 0.381704);
    EXPECT_DOUBLE_EQ(cylinder->CalculatePhantomVolume(), 0.381704);
    // Outer size 1000 x 500 x 200 with walls of 10: the hollow loses 20 in length and width but
    // only 10 in height, so 0.1 - 0.98 * 0.48 * 0.19 = 0.010624.
    EXPECT_DOUBLE_EQ(bar->CalculatePhantomVolume(), 0.010624) << "a bar with a bottom and no cover";
    // The 1000 x 500 face in square centimetres, 500000 / 100.
    EXPECT_DOUBLE_EQ(bar->LargestFaceArea(), 5000);
    EXPECT_FALSE(cylinder->Loaded());
    cylinder->SetSelected(true);  // not loaded: nothing
    EXPECT_FALSE(cylinder->Selected());

    // The lambda loads the cylinder first and asks for the level afterwards, because loading is
    // what creates it. EXPECT is used inside since the lambda returns a value.
    const int level = [&] {
        EXPECT_TRUE(cylinder->Loaded(&Doc));
        return Doc.LevelByName(PhantomsLevel);
    }();
    ASSERT_GE(level, 0) << "the phantoms' level is made on first need";
    TPLConicElement* body = cylinder->Element();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(Doc.GetElement(body->ID()), body);
    // The stored radius is 450. UpdateGeometry takes the extra unit off again, so the two
    // conversions have to change together.
    EXPECT_DOUBLE_EQ(body->Radius1(), 451) << "drawn one unit wider than stored";
    EXPECT_NEAR(body->Height(), 600, 1e-9);
    EXPECT_NEAR(body->PointStart().x, 500, 1e-9);
    EXPECT_EQ(body->Level(), level);
    EXPECT_EQ(GetElementObject(body), cylinder);
    EXPECT_FLOAT_EQ(body->AlphaValue(), PhantomBodyAlpha);
    EXPECT_EQ(cylinder->Cap(), nullptr) << "a full body has no cap";
    ASSERT_NE(cylinder->TextObj(), nullptr);
    EXPECT_EQ(cylinder->TextObj()->GetText(), cylinder->name());
    EXPECT_EQ(cylinder->TextObj()->Level(), Doc.LevelByName(PhantomLabelsLevel));
    EXPECT_EQ(GetElementObject(cylinder->TextObj()), nullptr) << "the label is not mapped";
    // The link is visible from both ends once the phantom is loaded.
    EXPECT_EQ(cylinder->LinkedElements(), std::vector<TQsObject*>{Pump});
    EXPECT_EQ(Pump->LinkedPhantoms(), std::vector<TQsObject*>{cylinder});

    // the bar's bottom lies at its origin, a flat slab mapped as the cap
    ASSERT_TRUE(bar->Loaded(&Doc));
    auto* cap = dynamic_cast<TPLSlab*>(bar->Cap());
    ASSERT_NE(cap, nullptr);
    EXPECT_NEAR(cap->Origin().z, 0, 1e-9);
    EXPECT_NEAR(cap->Height(), 0, 1e-9);
    EXPECT_NEAR(cap->Length(), 1000, 1e-6);
    EXPECT_EQ(GetElementObject(cap), bar);
    EXPECT_EQ(GetElementSubType(cap), cstPhantomCap);
    // The cap is opaque, unlike the body, which is drawn with PhantomBodyAlpha.
    EXPECT_FLOAT_EQ(cap->AlphaValue(), 1.0f);
    // The bar's body keeps its stored size of 500 by 200; the extra unit given to the cylinder's
    // radius is not applied here.
    EXPECT_NEAR(bar->Element()->Width(), 500, 1e-6);
    EXPECT_NEAR(bar->Element()->Height(), 200, 1e-6);

    // removed from the drawing: the elements go, and with them their map entries
    const std::int32_t bodyId = body->ID();
    // The ID was saved beforehand because the body pointer must not be used after this call.
    cylinder->RemoveFromFile();
    EXPECT_EQ(cylinder->Element(), nullptr);
    // Passes whether the drawing no longer knows the ID or still knows it but returns no element
    // for it.
    EXPECT_FALSE(Doc.ElementExist(bodyId) && Doc.GetElement(bodyId));
    EXPECT_EQ(TVexaCad::GetInstance().Objects().Count(), 2u) << "the bar's body and cap";
    // a phantom that goes leaves no map entry naming it; its elements stay in the drawing
    TPLElement* barBody = bar->Element();
    // barBody was taken before this call, as bar must not be used once its object has been
    // removed.
    Ostrand().RemoveEntity(bar);
    EXPECT_EQ(TVexaCad::GetInstance().Objects().Count(), 0u);
    EXPECT_EQ(Doc.GetElement(barBody->ID()), barBody);
}

// Focus and selection pass through the shared selection object and take effect only on a loaded
// phantom.
TEST_F(PhantomRoomTest, ALoadedPhantomIsSelectedAndFocusedThroughTheWorkspaceSelection) {
    TTestCad cad;
    TCvWorkspaceSelection& selection = cad.StartSelection();
    auto* cylinder = dynamic_cast<TCylinderPhantom*>(PhantomOf(Pump));
    ASSERT_NE(cylinder, nullptr);
    cylinder->SetFocused(true);  // not loaded: nothing
    EXPECT_EQ(selection.FocusedObject(), nullptr);
    ASSERT_TRUE(cylinder->Loaded(&Doc));
    cylinder->SetFocused(true);
    EXPECT_EQ(selection.FocusedObject(), cylinder);
    // Focusing also selects: SetSelected(true) was not called on the loaded phantom, yet it is in
    // the list.
    EXPECT_EQ(selection.Phantoms, std::vector<TQsObject*>{cylinder});
    EXPECT_TRUE(cylinder->Focused());
    EXPECT_FALSE(cad.App->Handles.empty()) << "the body's grips, to edit it";
    cylinder->SetFocused(false);
    EXPECT_EQ(selection.FocusedObject(), nullptr);
    // Focus and selection are given up by separate calls, each checked on its own.
    cylinder->SetSelected(false);
    EXPECT_TRUE(selection.Phantoms.empty());
    EXPECT_FALSE(cylinder->Selected());
}

// Edits the drawn elements directly, as a user dragging grips would, and lets UpdateGeometry carry
// the result to the phantom, the server and the bus. The later steps build on the earlier ones,
// because the message lists keep growing.
TEST_F(PhantomRoomTest, AnEditedBodyIsWrittenBackAndAnnounced) {
    auto* cylinder = dynamic_cast<TCylinderPhantom*>(PhantomOf(Pump));
    auto* bar = dynamic_cast<TBarPhantom*>(PhantomOf(Cable));
    ASSERT_TRUE(cylinder && bar);
    ASSERT_TRUE(cylinder->Loaded(&Doc));
    ASSERT_TRUE(bar->Loaded(&Doc));

    // unchanged: the stored radius comes back as it was
    cylinder->UpdateGeometry();
    // The body is drawn with 451, so a write-back that kept the extra unit would widen the phantom
    // by one at each update.
    EXPECT_DOUBLE_EQ(cylinder->Radius(), 450);
    // Subscribed after the first UpdateGeometry, so the lists hold just the messages of the steps
    // below.
    TPhantomMessages messages;
    // a deep contamination: the probe depth follows the height
    cylinder->BeginUpdate();
    cylinder->SetQsObjectLink("anContaminationType", Obj("ContaminationTypeDeep"));
    cylinder->EndUpdate();
    // A conic element has two radii, and a cylinder needs them equal. Drawn at 101, the radius is
    // stored as 100, which with height 1000 gives the volume pi * 0.1 * 0.1 * 1 = 0.031416
    // expected below.
    cylinder->Element()->SetRadius1(101);
    cylinder->Element()->SetRadius2(101);
    cylinder->Element()->SetHeight(1000);
    cylinder->UpdateGeometry();
    EXPECT_EQ(messages.Cylinder, std::vector<TQsObject*>{cylinder});
    EXPECT_TRUE(messages.Phantom.empty()) << "delivery is by exact type";
    // ServerValue reads what reached the server, so these lines prove the write and not just the
    // change in the local object.
    EXPECT_DOUBLE_EQ(ServerValue(cylinder->guidText(), "phantomRadius").get<double>(), 100);
    EXPECT_DOUBLE_EQ(ServerValue(cylinder->guidText(), "anPhantomVolume").get<double>(), 0.031416);
    EXPECT_EQ(StrToVector3D(ServerValue(cylinder->guidText(), "phantomEndPointCoordinates").get<std::string>()).z,
              1000);
    EXPECT_DOUBLE_EQ(ServerValue(cylinder->guidText(), "ProbePollutionDepth").get<double>(), 1000);

    // the bar grows in height; its bottom stays at the origin
    bar->Element()->SetHeight(300);
    bar->UpdateGeometry();
    EXPECT_EQ(messages.Bar, std::vector<TQsObject*>{bar});
    EXPECT_NEAR(bar->ZVertex().z, 300, 1e-6);
    EXPECT_NEAR(dynamic_cast<TPLSlab*>(bar->Cap())->Origin().z, 0, 1e-9);
    // With one cap of 10 the hollow is 290 high: 0.15 - 0.98 * 0.48 * 0.29 = 0.013584.
    EXPECT_DOUBLE_EQ(ServerValue(bar->guidText(), "anPhantomVolume").get<double>(),
                     PhantomMath::BarVolume(PhantomMath::TWallKind::OneCap, 1000, 500, 300, 10));

    // linking another element announces the phantom; linking it twice keeps it once here
    TQsObject* pipe = FirstOf("room101_001", "Pipeline");
    cylinder->LinkedElementsAdd(pipe);
    cylinder->LinkedElementsAdd(pipe);
    // Both calls are announced, under the base type TPhantom this time, although the second one
    // adds no entry. The list was empty before them, so exactly two messages are expected.
    EXPECT_EQ(messages.Phantom, (std::vector<TQsObject*>{cylinder, cylinder}));
    EXPECT_EQ(cylinder->LinkedElements(), (std::vector<TQsObject*>{Pump, pipe}));
    EXPECT_EQ(dynamic_cast<TFacilityElement*>(pipe)->LinkedPhantoms(), std::vector<TQsObject*>{cylinder});
    std::vector<TQsObject*> pipes;
    dynamic_cast<TFacilityElement*>(pipe)->GetPhantoms(pipes);
    EXPECT_EQ(pipes, std::vector<TQsObject*>{cylinder}) << "the link is on the server";
    cylinder->LinkedElementsRemove(pipe);
    EXPECT_EQ(cylinder->LinkedElements(), std::vector<TQsObject*>{Pump});
    // pipes still holds the cylinder from the call above, so an empty result also shows that
    // GetPhantoms replaces what the vector held.
    dynamic_cast<TFacilityElement*>(pipe)->GetPhantoms(pipes);
    EXPECT_TRUE(pipes.empty());
}

// Runs the check on real phantom objects through TOstrandPhantomValues, first one by one through
// the hints and then through the message collected for the whole list.
TEST_F(PhantomRoomTest, TheGeometryCheckRefusesImpossiblePhantomsMadeInTheRoom) {
    // One phantom to make and the exact hint expected for it. Hints that name a geometry error end
    // in a space, and the comparison includes it.
    struct Row {
        const char* name;
        std::map<std::string, std::string> texts;
        std::map<std::string, double> numbers;
        const char* type;
        std::string hint;  // empty: accepted
    };
    const std::string wall = "Толщина стенки фантома";
    // The limits are tried closely: radius 9.99 against a wall of 10; height 19,9 against a cover
    // and a bottom of 10 each, 20 together; a bar edge of 15 refused and one of 20 accepted for
    // two walls of 10. Names must differ, since results are also looked up by name.
    const Row rows[] = {
        {"full cylinder",
         {{"phantomStartPointCoordinates", "0;0;0"}, {"phantomEndPointCoordinates", "0;0;500"}},
         {{"phantomRadius", 100}},
         "phantomFullBodied",
         ""},
        {"wall thicker than the radius",
         {{"phantomStartPointCoordinates", "0;0;0"}, {"phantomEndPointCoordinates", "0;0;500"}},
         {{"phantomRadius", 9.99}, {"phantomWallThickness", 10}},
         "phantomHollow00",
         "Радиус меньше толщины стенки "},
        {"cover and bottom thicker than the height",
         {{"phantomStartPointCoordinates", "0;0;0"}, {"phantomEndPointCoordinates", "0;0;19,9"}},
         {{"phantomRadius", 50}, {"phantomWallThickness", 10}},
         "phantomHollow11",
         "Высота цилиндра меньше, чем толщина его крышек и днищ "},
        {"hollow without a wall",
         {{"phantomStartPointCoordinates", "0;0;0"}, {"phantomEndPointCoordinates", "0;0;500"}},
         {{"phantomRadius", 50}},
         "phantomHollow01",
         "Отсутствует информация: " + wall + "."},
        {"a point of two numbers",
         {{"phantomStartPointCoordinates", "0;0"}, {"phantomEndPointCoordinates", "0;0;500"}},
         {{"phantomRadius", 50}},
         "phantomFullBodied",
         std::string(PhantomCheckText::Coordinates) + " "},
        {"bar with edges 88.85 degrees apart",
         {{"phantomVertexCoordinates", "0;0;0"},
          {"phantomXCoordinateFromVertex", "100;0;0"},
          {"phantomYCoordinateFromVertex", "2;100;0"},
          {"phantomZCoordinateFromVertex", "0;0;100"}},
         {},
         "phantomFullBodied",
         "Ребра 0X и 0Y не перпендикулярны "},
        {"bar thinner than its walls",
         {{"phantomVertexCoordinates", "0;0;0"},
          {"phantomXCoordinateFromVertex", "15;0;0"},
          {"phantomYCoordinateFromVertex", "0;100;0"},
          {"phantomZCoordinateFromVertex", "0;0;100"}},
         {{"phantomWallThickness", 10}},
         "phantomHollow11",
         "Ребро 0X параллелепипеда меньше, чем толщина его стенок "},
        {"hollow bar, walls fit",
         {{"phantomVertexCoordinates", "0;0;0"},
          {"phantomXCoordinateFromVertex", "20;0;0"},
          {"phantomYCoordinateFromVertex", "0;100;0"},
          {"phantomZCoordinateFromVertex", "0;0;100"}},
         {{"phantomWallThickness", 10}},
         "phantomHollow11",
         ""},
        {"no points at all",
         {},
         {{"phantomRadius", 50}},
         "phantomFullBodied",
         "Отсутствует информация: " + std::string(PhantomCheckText::NoClass) + "."},
    };
    TOstrandPhantomValues values;
    // One checker serves all the rows, so its results pile up and the closing message covers the
    // whole list.
    TPhantomGeometryErrors check;
    check.PhantomsListCheckingBegin();
    std::vector<TQsObject*> refused;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Bars get the cylinder's shape link too and are still checked as bars: the points decide
        // the kind, not this link.
        TQsObject* p = MakePhantom(r.name, r.texts, r.numbers,
                                   {{"phantomShape", "phantomShapeCylinder"}, {"phantomType", r.type}});
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(check.CheckGeometry(values, p), r.hint.empty());
        EXPECT_EQ(check.GetHintByObj(p), r.hint);
        EXPECT_EQ(check.GetHintByObjName(r.name), r.hint);
        // Kept in row order; the index used at the end of the test depends on it.
        if (!r.hint.empty()) refused.push_back(p);
    }
    std::string message;
    check.PhantomsListCheckingEnd(message);
    EXPECT_NE(message.find("В фантоме hollow without a wall отсутствует информация: " + wall + "."), std::string::npos)
        << message;
    // In the message the heading is followed by the names it applies to, while the hint for a
    // single phantom has the short wording without names.
    EXPECT_NE(message.find(std::string(PhantomCheckText::Radius) + " wall thicker than the radius"), std::string::npos)
        << message;
    EXPECT_EQ(message.find("full cylinder"), std::string::npos) << "an accepted phantom is not named";

    // a refused phantom does not make a body either where its points cannot be read
    TPLFile doc(ft3D);
    // refused[3] is the phantom with a point of two numbers, the fourth refused row because the
    // first row is accepted. A refused row added or removed before it shifts the index.
    auto* twoNumbers = dynamic_cast<TCylinderPhantom*>(refused[3]);
    ASSERT_NE(twoNumbers, nullptr);
    EXPECT_FALSE(twoNumbers->Loaded(&doc));
    EXPECT_EQ(twoNumbers->Element(), nullptr);
}

}  // namespace
}  // namespace cvp::test
