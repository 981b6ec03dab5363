// The flow-model settings window over the stand-in's demo TK variant: its flows grouped by waste
// kind with their ticks, the search, the layers of the dismantling page, the systems page, and the
// paint options with the bus messages that ask the frame to repaint.
#include "FrameTestSupport.h"
#include "tests/infosystem/OstrandFixture.h"

#include "infosystem/uQsObjectList.h"
#include "infrastructure/MessageBus2.h"
#include "planner/kit/CvP.Common.SearchTree.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.MessageBusObj.h"
#include "planner/model/gui/CvP.Util.ColorManager.h"
#include "planner/reports/CvP.GUI.FlowModelSettings.h"
#include "planner/views/CvP.APP.Room.h"
#include "planner/views/CvP.App.UnmountSystem.h"
#include "planner/views/CvP.GUI.TableElements.h"
#include "workspace/uCustomRoom.h"
#include "workspace/FacilityElementClasses.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QKeyEvent>
#include <QTreeWidget>

namespace cvp::test {
namespace {

// Counts the repaint, closing and systems-page messages that a test causes. The bus holds a
// pointer to this object, so a test makes it a local and declares it before it opens the window.
// It then leaves the bus before TearDown hides that window, and messages of the clean-up are not
// counted.
class TRepaints {
public:
    TRepaints() {
        MessageBus().Subscribe<TTableWasteFlowChanged>(this, &TRepaints::OnChanged);
        MessageBus().Subscribe<TFlowModelSettingsNotify>(this, &TRepaints::OnClosed);
        MessageBus().Subscribe<TCvPVisualizeSystemTypes>(this, &TRepaints::OnSystems);
    }
    ~TRepaints() { MessageBus().Unsubscribe(this); }
    void OnChanged(TMessageBus2&, const TTableWasteFlowChanged& m) {
        ++Changed;
        // The settings concern no single table, so the message must name none. The check sits in
        // the handler and so covers each repaint request made while a recorder lives.
        EXPECT_EQ(m.Table, nullptr);
    }
    void OnClosed(TMessageBus2&, const TFlowModelSettingsNotify&) { ++Closed; }
    void OnSystems(TMessageBus2&, const TCvPVisualizeSystemTypes&) { ++Systems; }
    int Changed = 0, Closed = 0, Systems = 0;
};

// Builds a design room on the demo model and moves its table rows from waste categories to waste
// flows, so that the window has flows to list. fRoom owns what fFlow points to, and the window
// works on fFlow, which sets the order of TearDown.
class FlowModelSettingsTest : public OstrandTest {
protected:
    void SetUp() override {
        EnsureFrameApplication();
        OstrandTest::SetUp();
        // Classes are registered before the objects below are looked up: an object read earlier
        // stays a plain one, as the systems test shows with its room.
        Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TDesignRoom>(), "Room", {}, {});
        RegisterPlannerWorkClasses();
        TQsObject* solution =
            TQsCache::SearchUnder(ModelObject("oVEProject")->guidText(), "roomDesignSolutions")->first();
        ASSERT_NE(solution, nullptr);
        fRoom = CvPRoomClass()(nullptr, solution);
        for (const auto& flow : fRoom->TKFlows())
            if (flow->Obj()->name().starts_with("Потоки РАО")) fFlow = flow.get();
        ASSERT_NE(fFlow, nullptr);
        // The TK variant holds its flows itself; its rows use two of them (the pump, the pipes).
        TQsObject* obj = fFlow->Obj();
        obj->SetQsObjectLink(ModelAttGuid("wasteStreamSolutionVariantAtt"), obj);
        // wfCablesLLW gets no row below, which gives the tests a flow that is listed but unused.
        // wfMetalVLLW is added ahead of wfMetalLLW, the reverse of the order in which their sets
        // are expected, so row order can be told from list order.
        for (const char* flow : {"wfMetalVLLW", "wfCablesLLW", "wfMetalLLW"}) {
            TQsObjCollectionObjects* items = obj->GetObjectsCollection(ModelAttGuid("wasteFlowCollection"));
            items->newItem()->SetQsObjectLink(ModelAttGuid("wasteStream"), ModelObject(flow));
            ASSERT_NE(items->CreateNewItem(), nullptr);
        }
        const std::string stream = ModelAttGuid("wasteStream");
        // The demo rows link to a category, not to a flow. A row linked to catVLLW is moved to
        // wfMetalVLLW and one with another category to wfMetalLLW; null rows and rows without a
        // link stay as they are.
        for (TQsObject* row : *obj->GetObjectsCollection(ModelAttGuid("assignOIAEElementsToWasteStream")))
            if (TQsObject* category = row ? row->GetQsObjectLink(stream) : nullptr)
                row->SetQsObjectLink(stream,
                                     ModelObject(category == ModelObject("catVLLW") ? "wfMetalVLLW" : "wfMetalLLW"));
    }
    void TearDown() override {
        // The window goes first because it was opened on a flow that fRoom owns; the room goes
        // before the classes it was made from are reset, and the model last.
        TFlowModelSettingsForm::Hide();
        fRoom.reset();
        ResetCvPClasses();
        OstrandTest::TearDown();
    }
    // The form class keeps the window; the reference returned is good until it closes. After
    // form.close() a test goes on through the static functions alone.
    TFlowModelSettingsForm& Form() {
        TFlowModelSettingsForm::Open(fFlow);
        EXPECT_NE(TFlowModelSettingsForm::Instance(), nullptr);
        return *TFlowModelSettingsForm::Instance();
    }
    // Looks for the exact text in column 0 at all depths. Two hits fail the test as well as none,
    // so a group and a flow must not share a name. The result is null when nothing is found.
    static QTreeWidgetItem* Row(QTreeWidget* tree, const QString& text) {
        const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, 0);
        EXPECT_EQ(found.size(), 1) << text.toStdString();
        return found.isEmpty() ? nullptr : found.front();
    }
    static std::vector<std::string> Names(const std::vector<TCvPWasteFlow*>& flows) {
        std::vector<std::string> names;
        for (TCvPWasteFlow* f : flows) names.push_back(f->Obj()->name());
        return names;
    }
    // Keeps the order of the sets, which the tests check by index, but sorts the names within a
    // set, whose order is not under test.
    static std::vector<std::vector<std::string>> SuiteNames(const TPLSuits& suits) {
        std::vector<std::vector<std::string>> out;
        for (int i = 0; i < suits.Count(); ++i) {
            out.emplace_back();
            for (TQsObject* o : suits[i].Objects()) out.back().push_back(o->name());
            std::sort(out.back().begin(), out.back().end());
        }
        return out;
    }
    TQsObject* WasteKind(const char* flow) { return ModelObject(flow)->GetQsObjectLink(ModelAttGuid("wasteType")); }

    std::unique_ptr<TCvPRoom> fRoom;
    TCvPTKFlow* fFlow = nullptr;
};

TEST_F(FlowModelSettingsTest, WithoutAWindowEveryLayerIsShownWithoutSets) {
    const TFlowModelPaintOptions options = TFlowModelSettingsForm::PaintOptions(fFlow);
    EXPECT_EQ(options.Layers, AllCvPWorkspaceLayers);
    // 31 is binary 11111, the five lowest bits set: 1 + 2 + 4 + 8 + 16.
    EXPECT_EQ(options.Layers.Mask, 31);
    // Null means that there are no sets to apply. An open window that paints nothing gives a list
    // with a count of 0 instead, as the next test checks.
    EXPECT_EQ(options.Suits, nullptr);
    TFlowModelSettingsForm::UpdateFlows();  // nothing to update
    TFlowModelSettingsForm::Update(fFlow);
    EXPECT_EQ(TFlowModelSettingsForm::Instance(), nullptr);
}

TEST_F(FlowModelSettingsTest, FlowsAreGroupedByWasteKindAndOnlyUsedOnesArePainted) {
    TRepaints bus;
    TFlowModelSettingsForm& form = Form();
    EXPECT_EQ(form.windowTitle().toStdString(), "Визуализация на 3D");
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.rbAllFlows->isChecked());
    const QString metal = QString::fromStdString(WasteKind("wfMetalLLW")->name());
    QTreeWidgetItem* metalGroup = Row(form.Tree, metal);
    ASSERT_NE(metalGroup, nullptr);
    EXPECT_EQ(metalGroup->childCount(), 2);
    EXPECT_NE(Row(form.Tree, QString::fromStdString(WasteKind("wfCablesLLW")->name())), nullptr);
    // The cables' flow is listed but used by no table: never painted.
    EXPECT_EQ(Names(form.TickedFlows()), (std::vector<std::string>{"Металл НАО", "Металл ОНАО"})) << "row order";
    Screenshot(form, "flow-model-settings");

    std::unique_ptr<TPLSuits> suits = TFlowModelSettingsForm::PaintOptions(fFlow).Suits;
    ASSERT_NE(suits, nullptr);
    // Sets come in the order of TickedFlows(): the two pipes belong to wfMetalLLW, whose colour is
    // checked next, and the pump to the other metal flow.
    EXPECT_EQ(SuiteNames(*suits), (std::vector<std::vector<std::string>>{
                                      {"Трубопровод ТК-01 Ду100", "Трубопровод ТК-02 Ду80"}, {"Насос ГЦН-1"}}));
    EXPECT_EQ((*suits)[0].Color(),
              AlphaColorToColor(ColorManager()
                                    .Category(cckWasteFlow)
                                    .Get(*fFlow->WasteFlows().ByGuid(ModelObject("wfMetalLLW")->guidText()))
                                    ->Value));
    // Both temporaries live to the end of the full expression, so different lists cannot share an
    // address by reuse, and two nulls would fail as equal.
    EXPECT_NE(TFlowModelSettingsForm::PaintOptions(fFlow).Suits.get(),
              TFlowModelSettingsForm::PaintOptions(fFlow).Suits.get())
        << "each call gives a list of its own";

    // Ticks: the group's tick goes to its flows; one flow of two leaves the group undecided.
    metalGroup->setCheckState(1, Qt::Unchecked);
    EXPECT_EQ(metalGroup->child(0)->checkState(1), Qt::Unchecked);
    EXPECT_EQ(metalGroup->child(1)->checkState(1), Qt::Unchecked);
    EXPECT_TRUE(form.TickedFlows().empty());
    // Three ticks have changed here, yet one message goes out: ticks that the window passes on to
    // other rows must not add to the count.
    EXPECT_EQ(bus.Changed, 1);
    metalGroup->child(0)->setCheckState(1, Qt::Checked);
    EXPECT_EQ(metalGroup->checkState(1), Qt::PartiallyChecked);
    EXPECT_EQ(form.TickedFlows().size(), 1u);
    EXPECT_EQ(bus.Changed, 2);

    // "В помещении" lists the used flows only; "Не отображать" paints none.
    form.rbFlowRoom->click();
    // The group is looked up anew, because the switch changes what the tree lists and metalGroup
    // may no longer be an item of it.
    EXPECT_EQ(Row(form.Tree, metal)->childCount(), 2);
    EXPECT_TRUE(
        form.Tree->findItems(QString::fromStdString(WasteKind("wfCablesLLW")->name()), Qt::MatchExactly).isEmpty());
    EXPECT_EQ(bus.Changed, 3);
    form.rbNoFlows->click();
    EXPECT_FALSE(form.Tree->isVisible());
    EXPECT_TRUE(form.TickedFlows().empty());
    EXPECT_EQ(TFlowModelSettingsForm::PaintOptions(fFlow).Suits->Count(), 0);
    EXPECT_EQ(TFlowModelSettingsForm::PaintOptions(fFlow).Layers, AllCvPWorkspaceLayers) << "the layers still apply";

    // Closing by the user: the frame hears of it and repaints.
    const int before = bus.Changed;
    form.close();
    EXPECT_EQ(bus.Closed, 1);
    EXPECT_EQ(bus.Changed, before + 1);
    EXPECT_EQ(TFlowModelSettingsForm::Instance(), nullptr);
    EXPECT_EQ(TFlowModelSettingsForm::PaintOptions(fFlow).Suits, nullptr);
}

TEST_F(FlowModelSettingsTest, TheSearchHidesFlowsAndEscapeBringsThemBack) {
    TFlowModelSettingsForm& form = Form();
    form.edSearch->setText(QStringLiteral("  НАО "));
    // The filter runs when tmrEdit fires, not when the text changes. WaitFor processes events,
    // without which the timer could not fire; an idle timer means that the tree has caught up.
    ASSERT_TRUE(WaitFor([&] { return !form.tmrEdit->isActive(); }));
    // Counts flow rows by their own hidden flag and skips group rows, which have no parent.
    // isHidden() does not look at the parent, so flows under a hidden group still count unless
    // they are hidden themselves.
    const auto shown = [&] {
        std::vector<std::string> names;
        for (QTreeWidgetItemIterator it(form.Tree); *it; ++it)
            if (!(*it)->isHidden() && (*it)->parent()) names.push_back((*it)->text(0).toStdString());
        return names.size();
    };
    const std::size_t matching = shown();
    form.edSearch->setText(QStringLiteral("нет такого"));
    ASSERT_TRUE(WaitFor([&] { return !form.tmrEdit->isActive(); }));
    EXPECT_EQ(shown(), 0u);
    for (int g = 0; g < form.Tree->topLevelItemCount(); ++g) EXPECT_TRUE(form.Tree->topLevelItem(g)->isHidden());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so the event may live on the stack.
    QApplication::sendEvent(form.edSearch, &esc);
    EXPECT_TRUE(form.edSearch->text().isEmpty());
    ASSERT_TRUE(WaitFor([&] { return !form.tmrEdit->isActive(); }));
    EXPECT_EQ(shown(), 4u);
    EXPECT_GE(shown(), matching);
}

TEST_F(FlowModelSettingsTest, TheSystemsPageShowsAllLayersAndGivesItsOwnSets) {
    TRepaints bus;
    // The fixture's connection read the room as a plain object (a constant); read anew, it is the
    // workspace's room class.
    TQsObject* plain = ModelObject("room101_001");
    const std::string guid = plain->guidText();
    // The guid was copied because plain must not be used after this call. Registering the classes
    // between the removal and the new read is what gives the object its workspace class.
    Ostrand().RemoveEntity(plain);
    RegisterFacilityElementClasses();
    ASSERT_NE(dynamic_cast<TCustomRoom*>(Ostrand().QsGetQsObject(guid)), nullptr);
    TFlowModelSettingsForm& form = Form();
    auto* room = dynamic_cast<TCustomRoom*>(fFlow->Room()->BuildingRoom()->Obj());
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(room->LoadElements());
    room->Elements()->QsRefresh();
    ASSERT_GT(room->Elements()->count(), 0);
    QTreeWidgetItem* all = form.TreeDismount->topLevelItem(0);
    ASSERT_EQ(all->childCount(), CvPWorkspaceLayerCount);
    all->child(cwlUnlinkedElements)->setCheckState(1, Qt::Unchecked);
    EXPECT_EQ(all->checkState(1), Qt::PartiallyChecked);
    TCvPWorkspaceLayers four = AllCvPWorkspaceLayers;
    four.Exclude(cwlUnlinkedElements);
    EXPECT_EQ(TFlowModelSettingsForm::PaintOptions(fFlow).Layers, four);

    form.pgcMain->setCurrentWidget(form.tsSystems);
    EXPECT_EQ(bus.Systems, 1);
    ASSERT_NE(form.SystemsFrame(), nullptr);
    // The unticked layer is overruled while this page is current; the tick itself is kept for the
    // return to the other page.
    EXPECT_EQ(TFlowModelSettingsForm::PaintOptions(fFlow).Layers, AllCvPWorkspaceLayers)
        << "all while the page is open";
    // "Визуализация на 3D" with nothing ticked: an empty chosen set and no other set; the flows follow.
    std::unique_ptr<TPLSuits> suits = form.BuildSuits();
    // One chosen set plus the sets of the two used flows, pipes and pump: 1 + 2 = 3.
    ASSERT_EQ(suits->Count(), 3);
    EXPECT_TRUE((*suits)[0].Objects().empty());
    EXPECT_EQ((*suits)[0].Color(), ColorManager().Colors(scEngineerSystems));

    // The other mode: elements of no ticked system are shaded, or hidden and left out of the flows.
    QTreeWidgetItem* tq = Row(form.SystemsFrame()->TreeSys, QString::fromStdString(ModelObject("sysTQ")->name()));
    ASSERT_NE(tq, nullptr);
    // The systems tree has its ticks in column 0, the flow and layer trees in column 1.
    tq->setCheckState(0, Qt::Checked);
    form.rbSystemShadow->click();
    EXPECT_TRUE(form.pnlSelectColor->isVisibleTo(&form));
    EXPECT_FALSE(form.chkHideWithFlow->isVisibleTo(&form));
    suits = form.BuildSuits();
    // Set 0 holds the elements of the ticked systems, set 1 the remaining ones, and the flows
    // start at index 2.
    ASSERT_GE(suits->Count(), 2);
    const std::vector<std::vector<std::string>> shaded = SuiteNames(*suits);
    EXPECT_FALSE(shaded[0].empty());
    EXPECT_FALSE(shaded[1].empty());
    EXPECT_FLOAT_EQ((*suits)[1].Alpha(), 0.2f);
    EXPECT_EQ((*suits)[1].Color(), 0xC0C0C0);
    form.rbSystemHide->click();
    EXPECT_FALSE(form.pnlSelectColor->isVisibleTo(&form));
    EXPECT_TRUE(form.chkHideWithFlow->isVisibleTo(&form));
    suits = form.BuildSuits();
    EXPECT_FLOAT_EQ((*suits)[1].Alpha(), 0.0f);
    const std::vector<std::vector<std::string>> hidden = SuiteNames(*suits);
    // Starts at 2 to skip the two system sets. A name found in set 1 as well would mean that a
    // flow paints an element the page hides.
    for (std::size_t i = 2; i < hidden.size(); ++i)
        for (const std::string& name : hidden[i])
            EXPECT_EQ(std::count(hidden[1].begin(), hidden[1].end(), name), 0) << name << " is hidden";
    Screenshot(form, "flow-model-settings-systems");

    // Back on another page the layer ticks come back exactly.
    form.pgcMain->setCurrentWidget(form.tsDismount);
    EXPECT_EQ(all->child(cwlUnlinkedElements)->checkState(1), Qt::Unchecked);
    EXPECT_EQ(all->child(cwlDismantledElements)->checkState(1), Qt::Checked);
    EXPECT_EQ(TFlowModelSettingsForm::PaintOptions(fFlow).Layers, four);
    EXPECT_EQ(bus.Systems, 1) << "the frame is made once";
}

TEST_F(FlowModelSettingsTest, AColourChosenForAFlowPaintsItsSet) {
    TRepaints bus;
    TFlowModelSettingsForm& form = Form();
    QTreeWidgetItem* row = Row(form.Tree, QStringLiteral("Металл ОНАО"));
    ASSERT_NE(row, nullptr);
    // The last argument is the horizontal place of the click: 5 falls on the colour mark, 25 to
    // the right of it. The group row gets 5 too, so that the kind of row alone decides.
    form.TreeMouseDown(row->parent(), 0, 5);
    EXPECT_EQ(form.ColorPopup(), nullptr) << "a group row has no colour";
    form.TreeMouseDown(row, 0, 25);
    EXPECT_EQ(form.ColorPopup(), nullptr) << "right of the mark";
    form.TreeMouseDown(row, 0, 5);
    ASSERT_NE(form.ColorPopup(), nullptr);
    const int before = bus.Changed;
    // The call names no flow: the window colours the one whose mark was clicked, so TreeMouseDown
    // has to come first.
    form.FlowColorSelected(0x0000FF);
    EXPECT_EQ(bus.Changed, before + 1);
    std::unique_ptr<TPLSuits> suits = form.BuildSuits();
    bool red = false;
    for (int i = 0; i < suits->Count(); ++i) red = red || (*suits)[i].Color() == 0x0000FF;
    EXPECT_TRUE(red);

    form.SystemColorMouseDown();
    form.SelectionColorSelected(0x00FF00);
    // The choice lands in the shared colour manager, from which the chosen systems' set takes its
    // colour.
    EXPECT_EQ(ColorManager().Colors(scEngineerSystems), 0x00FF00);
}

}  // namespace
}  // namespace cvp::test
