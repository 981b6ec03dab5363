// Measurement points of the demo room against the stand-in: found by the point list, placed in a
// drawing with their symbol and label, listed by kind (without Z on the model's floor), converted
// to another kind with its node moved and the point announced, and their anchor dimensions.
#include "tests/workspace/FakeTree.h"
#include "tests/workspace/WorkspaceFixture.h"
#include "tests/engine/app/snapping/TopSnapView.h"

#include "engine/annotation/PLDimension.h"
#include "engine/annotation/PLText.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/PLCell.h"
#include "infosystem/uOstrand.h"
#include "infrastructure/MessageBus2.h"
#include "platform/gl/GLRecorder.h"
#include "workspace/uCvCad.h"
#include "workspace/uCvConstants.h"
#include "workspace/uCvSearchClasses.h"
#include "workspace/uCvWorkspaceParams.h"
#include "workspace/uMeasurePoint.h"

namespace cvp::test {
namespace {

class MeasurePointTest : public OstrandTest {
protected:
    bool ConnectOnSetUp() const override { return false; }
    void SetUp() override {
        // the engine's element kinds, which copies of the symbols are made of
        Cad = std::make_unique<TTestCad>();
        OstrandTest::SetUp();
        Ostrand().AddRequiredConsts({}, {},
                                    {"RadioSituation", "measureKindNone", "measureKindAlpha", "measureKindGamma"});
        Connect();
        // the measurements of waste flows have no coordinates: they stay plain objects
        Ostrand().RegisterCustomQsObjectClass(
            TQsObjectClass::Of<TMeasurePoint>(), "radiationMeasurement",
            {{QsConditionType::Attribute, QsOperator::NotNull, TQsVariant(), "pointXCoordinate"}}, {});
        TVexaCad::GetInstance().Restart();
        WorkspaceParams().ModelFloorZ = -1000;
        WorkspaceParams().LabelSize = 2;
        TQsObject* ro = FirstOf("RadioSituation", "siteRadiationEnvironment");
        ASSERT_NE(ro, nullptr);
        const auto definition =
            TSearchDef::ByRootObjAndClassGuids(ro->guidText(), Ostrand().GetCls("radiationMeasurement")->guidText());
        ASSERT_TRUE(definition);
        Ostrand().RegisterCustomQsObjectSearchClass(TQsObjSearchClass::Of<TSearchPoints>(), "Точки помещения",
                                                    definition->dump(), "");
        Points = dynamic_cast<TSearchPoints*>(Ostrand().GetQsObjectList("Точки помещения"));
        ASSERT_NE(Points, nullptr);
        Points->Init(&Doc, &Tree);
        Points->QsRefresh();
    }
    void TearDown() override {
        WorkspaceParams().ModelFloorZ = 0;
        TVexaCad::GetInstance().Restart();
        OstrandTest::TearDown();
        Cad.reset();
    }
    TMeasurePoint* Point(const std::string& code) {
        for (TMeasurePoint* p : Points->MeasurePointsList())
            if (p->TextObj() && p->TextObj()->GetText() == code) return p;
        ADD_FAILURE() << "no point " << code;
        return nullptr;
    }
    static std::vector<std::string> Texts(const TFakeNode& node) {
        std::vector<std::string> texts;
        for (const auto& c : node.Children) texts.push_back(c->Text);
        return texts;
    }

    std::unique_ptr<TTestCad> Cad;
    TPLFile Doc{ft3D};
    TFakeTree Tree;
    TSearchPoints* Points = nullptr;
};

// A plain top view for placing labels; it picks nothing itself.
class TLabelView final : public TTopSnapView {
public:
    std::vector<TSnapCandidate> SnapPick(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                         std::int32_t) override {
        return {};
    }
};

struct TPointMessages {
    TPointMessages() { MessageBus().Subscribe<TMeasurePoint>(this, &TPointMessages::On); }
    ~TPointMessages() { MessageBus().Unsubscribe(this); }
    void On(TMessageBus2&, TMeasurePoint& p) { Points.push_back(&p); }
    std::vector<TMeasurePoint*> Points;
};

TEST_F(MeasurePointTest, ThePointListPlacesThePointsAndGroupsThemByKind) {
    ASSERT_EQ(Points->MeasurePointsList().size(), 3u) << "the room's three points, not the flows' measurements";
    EXPECT_EQ(Points->WMPointsCount(), 1);
    TMeasurePoint *p1 = Point("001-1"), *p2 = Point("001-2"), *p3 = Point("001-3");
    ASSERT_TRUE(p1 && p2 && p3);
    EXPECT_EQ(p1->MeasuresKind(), MeasureKinds[0]);
    EXPECT_EQ(p2->MeasuresKind(), "Гамма");

    for (TMeasurePoint* p : {p1, p2, p3}) {
        ASSERT_TRUE(p->Loaded());
        ASSERT_NE(p->Cell(), nullptr);
        EXPECT_EQ(Doc.GetElement(p->Cell()->ID()), p->Cell());
        EXPECT_EQ(GetElementObject(p->Cell()), p);
        EXPECT_EQ(p->Cell()->CellDesc(), p->guidText());
        EXPECT_EQ(p->Cell()->Level(), Doc.LevelByName(p->MeasuresKind())) << "the level of its kind";
        const TRange3D& r = p->Cell()->Range();
        EXPECT_NEAR(r.Xmax - r.Xmin, 100, 1e-6) << "the symbol scaled by the label size";
    }
    EXPECT_EQ(GetElementSubType(p2->Cell()), cstPointGamma);
    EXPECT_EQ(p2->TextObj()->Level(), Doc.LevelByName("Подписи точек гамма")) << "the labels of its kind";
    EXPECT_EQ(p2->Cell()->GlobalOrigin(), (TVector3D{2500, 1800, 1200}));
    // without Z: on the model's floor, in its own colour, and so listed
    EXPECT_FALSE(p3->ZExists());
    EXPECT_EQ(p3->Cell()->GlobalOrigin(), (TVector3D{600, 900, -1000}));
    EXPECT_EQ(p3->Cell()->ColorValue(), NoZPointColor);
    EXPECT_EQ(p1->Cell()->ColorValue(), UniformFacilityColor);

    // one top node per kind, the points below it
    ASSERT_EQ(Tree.Root.Children.size(), 2u);
    auto* none = static_cast<TFakeNode*>(Points->CategoryNode(MeasureKinds[0]));
    auto* gamma = static_cast<TFakeNode*>(Points->CategoryNode("Гамма"));
    ASSERT_TRUE(none && gamma);
    EXPECT_EQ(Texts(*none), std::vector<std::string>{p1->name()});
    EXPECT_EQ(Texts(*gamma), (std::vector<std::string>{p2->name(), p3->name() + " (Без Z)"}));
    EXPECT_EQ(NodeOf(p2)->Data(), p2);

    // hidden with the list and shown again
    Points->Deinit();
    EXPECT_FALSE(gamma->Visible);
    EXPECT_FALSE(static_cast<TFakeNode*>(NodeOf(p2))->Visible);
    Points->Init(&Doc, &Tree);
    EXPECT_TRUE(gamma->Visible);
    EXPECT_TRUE(static_cast<TFakeNode*>(NodeOf(p2))->Visible);

    // moved: the symbol follows the stored coordinates
    p1->SetX(TQsVariant(1300.0));
    p1->SetY(TQsVariant());  // Null: nothing
    EXPECT_EQ(p1->Cell()->GlobalOrigin(), (TVector3D{1300, 3400, 900}));
    EXPECT_DOUBLE_EQ(ServerValue(p1->guidText(), "pointXCoordinate").get<double>(), 1300);

    // levels for all, and back to their own
    Points->SetLayers(0);
    EXPECT_EQ(p2->Cell()->Level(), 0);
    EXPECT_EQ(p2->TextObj()->Level(), 0);
    Points->SetLayers(-1);
    EXPECT_EQ(p2->Cell()->Level(), Doc.LevelByName("Гамма"));

    // a point leaving the list leaves the drawing; the last of its kind takes the kind's node
    const std::int32_t cell = p1->Cell()->ID();
    Points->RemoveFromList(p1);
    EXPECT_FALSE(Doc.GetElement(cell));
    EXPECT_EQ(Points->CategoryNode(MeasureKinds[0]), nullptr);
    EXPECT_EQ(Tree.Root.Children.size(), 1u);
    EXPECT_EQ(Points->WMPointsCount(), 0);
    EXPECT_EQ(Points->MeasurePointsList().size(), 2u);
}

// Placed for a view that draws for picking, the label is drawn under the pick names of its
// element (the high and the low half of its reference), so that a hit finds it; for the screen
// it is drawn under none.
TEST_F(MeasurePointTest, TheLabelDrawnForPickingCarriesItsElementsPickNames) {
    TMeasurePoint* p = Point("001-2");
    ASSERT_TRUE(p && p->Loaded() && p->TextObj());
    const auto ref = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p->TextObj()));
    const std::vector<GLuint> names{static_cast<GLuint>(ref >> 32), static_cast<GLuint>(ref & 0xFFFFFFFFu)};
    TLabelView view;
    // a view that sees the whole room
    const double far = 1e6;
    view.Options.Frustum = {
        {{1, 0, 0, far}, {-1, 0, 0, far}, {0, 1, 0, far}, {0, -1, 0, far}, {0, 0, 1, far}, {0, 0, -1, far}}};
    for (bool picking : {false, true}) {
        SCOPED_TRACE(picking ? "picking" : "screen");
        GLRecorder gl;
        GLScope scope(gl);
        // a pick starts with one name on the stack, which the element's names replace and extend
        gl.PushName(0);
        view.Options.SelectionMode = picking;
        p->FitCallout(&view);
        int drawn = 0;
        for (const GLCall& call : gl.Calls()) {
            if (call.Name == "LoadName" || call.Name == "PushName" || call.Name == "PopName") continue;
            ++drawn;
            EXPECT_EQ(call.Names, picking ? names : std::vector<GLuint>{0}) << call.Name;
        }
        EXPECT_GT(drawn, 0) << "the label was drawn";
        EXPECT_EQ(gl.NameStackUnderflows(), 0);
        EXPECT_EQ(gl.NameStack().size(), 1u) << "the pushed name is taken off again";
    }
}

TEST_F(MeasurePointTest, AConvertedPointTakesItsNewKindsSymbolNodeAndLevel) {
    TMeasurePoint *p1 = Point("001-1"), *p2 = Point("001-2");
    ASSERT_TRUE(p1 && p2);
    TPointMessages messages;

    Points->ConvertPoint(p2, Obj("measureKindGamma"));  // its kind already
    EXPECT_TRUE(messages.Points.empty());

    const TPLCell* before = p1->Cell();
    Points->ConvertPoint(p1, Obj("measureKindAlpha"));
    EXPECT_EQ(messages.Points, std::vector<TMeasurePoint*>{p1});
    EXPECT_EQ(p1->MeasuresKind(), "Альфа");
    EXPECT_EQ(ServerValue(p1->guidText(), "plannedMeasurementType").value("Id", ""),
              Obj("measureKindAlpha")->guidText());
    EXPECT_EQ(Points->WMPointsCount(), 0);
    ASSERT_TRUE(p1->Loaded()) << "shown again at once";
    ASSERT_NE(p1->Cell(), nullptr);
    EXPECT_NE(p1->Cell(), before);
    EXPECT_EQ(GetElementSubType(p1->Cell()), cstPointAlpha);
    EXPECT_EQ(p1->Cell()->Level(), Doc.LevelByName("Альфа"));
    EXPECT_EQ(Points->CategoryNode(MeasureKinds[0]), nullptr) << "its old kind had no other point";
    auto* alpha = static_cast<TFakeNode*>(Points->CategoryNode("Альфа"));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(Texts(*alpha), std::vector<std::string>{p1->name()});

    EXPECT_EQ(p1->TextObj()->Level(), Doc.LevelByName("Подписи точек альфа"));

    // back to no kind
    Points->ConvertPoint(p1, Obj("measureKindNone"));
    EXPECT_EQ(Points->WMPointsCount(), 1);
    EXPECT_EQ(GetElementSubType(p1->Cell()), cstNotDefined);

    // a kind object of another name is refused by the point
    EXPECT_FALSE(p1->Convert(Obj("RadioSituation")));
    EXPECT_TRUE(p1->Loaded());
}

TEST_F(MeasurePointTest, AnchorDimensionsEndAtAnAnchorOnThePoint) {
    TMeasurePoint* p2 = Point("001-2");
    ASSERT_NE(p2, nullptr);
    // to the wall (150), to the floor (1200), one without Z skipped, to a column (12345)
    p2->ShowAnchorLines(true, 1);
    ASSERT_EQ(p2->Lines().size(), 3u);
    EXPECT_EQ(p2->Lines()[0]->LineWidth(), 1);
    EXPECT_EQ(p2->Lines()[1]->LineWidth(), 4) << "the line asked for";
    EXPECT_EQ(p2->Lines()[1]->ColorValue(), HighlightColor);
    p2->ShowAnchorLines(false, 0);
    EXPECT_TRUE(p2->Lines().empty());

    struct Row {
        double d;
        const char* text;
    };
    for (const Row& r : {Row{150, "15 см"}, Row{199.6, "0.2 м"}, Row{12345, "12.3 м"}, Row{0, "0 см"}})
        EXPECT_EQ(TMeasurePoint::AnchorLabel(r.d), r.text) << r.d;

    // an anchor at the point itself ends the list there
    TMeasurePoint* p1 = Point("001-1");
    ASSERT_NE(p1, nullptr);
    p2->UpdateOrigin({2650, 1800, 1200});
    p2->ShowAnchorLines(true, -1);
    EXPECT_TRUE(p2->Lines().empty());
    p1->ShowAnchorLines(true, 0);  // no anchor lines at all
    EXPECT_TRUE(p1->Lines().empty());
}

TEST_F(MeasurePointTest, AnUnloadedPointIgnoresSelectionAndFocus) {
    TMeasurePoint* p1 = Point("001-1");
    ASSERT_NE(p1, nullptr);
    p1->RemoveFromFile();
    EXPECT_FALSE(p1->Loaded());
    p1->SetFocused(true);
    p1->SetSelected(true);
    EXPECT_FALSE(p1->Focused());
    EXPECT_FALSE(p1->Selected());
    p1->Load(&Doc);
    p1->SetSelected(true);
    EXPECT_TRUE(p1->Selected());
}

}  // namespace
}  // namespace cvp::test
