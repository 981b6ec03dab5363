// The planner workspace on a real display (Xvfb, Mesa): the demo room "001" exported by the
// stand-ins and opened with the demo's TK variant; its planner layers, colour sets read back from
// the view, the selection report on the bus, and the command's one instance.
#include "tests/planner/views/PlannerWorkspaceFixture.h"

#include "engine/views/ContentManager.h"
#include "engine/views/FormViewPort.h"
#include "infosystem/uQsObjectList.h"
#include "planner/model/CvP.APP.h"
#include "infrastructure/MessageBus2.h"
#include "planner/model/CvP.App.TableManager.h"
#include "planner/views/CvP.APP.Room.h"
#include "planner/views/CvP.APP.TKFlow.h"
#include "planner/model/CvP.App.MessageBusObj.h"
#include "support/WaitFor.h"
#include "planner/views/CvP.Commands.Workspace.h"
#include "planner/views/CvP.GUI.ViewForm.h"
#include "planner/views/uCvSelectionCommand.h"
#include "workspace/FacilityElementClasses.h"
#include "workspace/uCvSearchClasses.h"
#include "workspace/uCvWorkspaceSelection.h"
#include "workspace/uMeasurePoint.h"
#include "workspace/uPhantom.h"
#include "workspace/uSearchStrings.h"
#include "engine/annotation/PLText.h"
#include "engine/cells/PLCell.h"
#include "support/Artefacts.h"

#include <QAction>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QApplication>
#include <QMenu>
#include <QOpenGLWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <atomic>
#include <thread>

namespace cvp::test {
namespace {

// Keeps the selection messages sent during its lifetime, in order of arrival. Create it after the
// room is open if messages from the opening should stay out of the indices.
class TSelections {
public:
    TSelections() { MessageBus().Subscribe<TPLModelObjectSelected>(this, &TSelections::On); }
    // The bus was given this object's address, so it has to be taken off before the object goes.
    ~TSelections() { MessageBus().Unsubscribe(this); }
    void On(TMessageBus2&, const TPLModelObjectSelected& m) { Got.push_back(m); }
    std::vector<TPLModelObjectSelected> Got;
};

class PlannerWorkspaceTest : public PlannerWorkspaceFixture {
protected:
    void TearDown() override {
        // The flow wraps an object of the demo by raw pointer, so it is released before the base
        // fixture takes its own things down.
        flow.reset();
        PlannerWorkspaceFixture::TearDown();
    }

    // The demo's TK variant of the room (its flows from its own collection).
    TCvPTKFlow* DemoFlow() {
        TQsObject* design =
            TQsCache::SearchUnder(ModelObject("oVEProject")->guidText(), "roomDesignSolutions")->first();
        TQsObject* variant =
            design ? TQsCache::SearchUnder(design->guidText(), "sectionTKWasteStreamPVariant")->first() : nullptr;
        EXPECT_NE(variant, nullptr);
        if (!variant) return nullptr;
        // The variant becomes the target of its own link, set before the flow object is built, so
        // that its own flows are the ones read.
        variant->SetQsObjectLink(ModelAttGuid("wasteStreamSolutionVariantAtt"), variant);
        // The fixture owns the flow; a further call deletes the one handed out before, and
        // TearDown the last one.
        flow = std::make_unique<TCvPTKFlowWork>(nullptr, variant);
        return flow.get();
    }
    // Exports the room again at each call and opens that file, so changes made to the demo objects
    // between two calls reach the model. It returns a value, which rules out ASSERT macros; the
    // model is checked with EXPECT.
    std::string Open() {
        const std::string file = Export(*ws, room);
        ws->OpenRoom(file);
        EXPECT_NE(ws->Model(), nullptr);
        return file;
    }
    // The room's facility elements of the demo by their key.
    TQsObject* Obj(const std::string& key) {
        static const std::map<std::string, std::string> names = {{"pumpGCN1", "Насос ГЦН-1"},
                                                                 {"pipeTK01", "Трубопровод ТК-01 Ду100"},
                                                                 {"pipeTK02", "Трубопровод ТК-02 Ду80"},
                                                                 {"cableKS11", "Кабель силовой КС-11"}};
        auto it = names.find(key);
        // Keys outside the table, such as "sysTQ", go to the base fixture's lookup.
        if (it == names.end()) return RoomWorkspaceTest::Obj(key);
        for (TQsObject* o : room->childrens())
            if (o->name() == it->second) return o;
        // The test is marked as failed here but runs on, so callers still receive nullptr and have
        // to cope with it.
        ADD_FAILURE() << key;
        return nullptr;
    }
    // The element of a demo object's first model id.
    TPLElement* ElementOf(const char* alias) {
        TQsObject* o = Obj(alias);
        TCvObjectElements* map = ws->ObjectElements();
        // Null covers three cases: no such object, no element map, and an object without model
        // ids. An object with several ids is represented by its first.
        if (!o || !map || map->IdsOf(o).empty()) return nullptr;
        return map->ElementOf(map->IdsOf(o).front());
    }
    // Finds the layer by comparing the element's level with the document's level for each layer. A
    // result of -1 means the level belongs to no layer and -2 that there is no element, so a
    // failed comparison tells the two apart.
    int LayerOf(const char* alias) {
        TPLElement* e = ElementOf(alias);
        EXPECT_NE(e, nullptr) << alias;
        if (!e) return -2;
        const auto levels = ws->DocumentLayers(ws->Model());
        for (int i = 0; i < CvPWorkspaceLayerCount; ++i)
            if (levels[i] == e->Level()) return i;
        return -1;
    }
    // The elements of the model bound to no object.
    std::vector<TPLElement*> Unbound() {
        // The map is read at the time of the call, so the list has to be fetched again after a
        // reopening.
        std::vector<TPLElement*> out;
        for (const auto& [id, e] : ws->ObjectElements()->Ids)
            if (!ws->ObjectElements()->ObjectOf(id)) out.push_back(e);
        return out;
    }
    TViewPortForm* ShowView() {
        auto* view = dynamic_cast<TViewPortForm*>(Cad->App->CreateView(0, 0, 480, 360, 0, false));
        EXPECT_NE(view, nullptr);
        if (!view) return nullptr;
        // Without the axes, their lines cannot add to the pixel counts taken from this view.
        view->Camera().FViewOptions.ShowAxes = false;
        EXPECT_TRUE(ShowUntilDrawn(*view));
        return view;
    }
    // Draws the view and counts the sampled pixels that match. Every second pixel of every second
    // row is read, so a count stands for about four times as many real pixels: more than 20 hits
    // means roughly 80 pixels drawn.
    static int CountPixels(TViewPortForm& view, const std::function<bool(int, int, int)>& match) {
        // Pending resize and update events are handled before painting, and those the painting
        // posts before the picture is grabbed; otherwise an outdated frame could be counted.
        QApplication::processEvents();
        view.Paint();
        QApplication::processEvents();
        const QImage img = view.findChild<QOpenGLWidget*>()->grabFramebuffer();
        int n = 0;
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2) {
                const QRgb p = img.pixel(x, y);
                if (match(qRed(p), qGreen(p), qBlue(p))) ++n;
            }
        return n;
    }

    std::unique_ptr<TCvPTKFlowWork> flow;
};

TEST_F(PlannerWorkspaceTest, ASecondLaunchKeepsTheOneWorkspace) {
    // The fixture's workspace is already running; executing the command again must leave that same
    // instance both as PlannerWorkspace and in the listener.
    Cad->App->CommandManager().Execute(PlannerWorkspaceCommandName);
    EXPECT_EQ(PlannerWorkspace(), ws);
    TPLCommand* running = nullptr;
    ASSERT_TRUE(Cad->App->Listener().isCommandExist(PlannerWorkspaceCommandName, running));
    EXPECT_EQ(running, ws);
    EXPECT_EQ(ws->Priority(), cpHigh);
    EXPECT_FALSE(ws->IsLoaded());
    ws->RepaintModel();  // nothing is shown: nothing to do
    ws->ShowQvpLayers({});
}

TEST_F(PlannerWorkspaceTest, TheRoomsCellsLandOnTheirLayersAndReopeningReusesTheLevels) {
    // Without a TK variant every bound element is outside the decision; the armature of the demo
    // has no object, so its cell (and the room's floor) is unlinked.
    Open();
    ASSERT_TRUE(ws->IsLoaded());
    const auto levels = ws->DocumentLayers(ws->Model());
    // A negative entry would mean that a layer has no level in the document.
    for (int i = 0; i < CvPWorkspaceLayerCount; ++i) {
        EXPECT_GE(levels[i], 0) << i;
        EXPECT_TRUE(ws->LayerHandler()->Exists(static_cast<TCvPWorkspaceLayer>(i)));
    }
    for (const char* alias : {"pumpGCN1", "pipeTK01", "pipeTK02", "cableKS11"})
        EXPECT_EQ(LayerOf(alias), cwlNonIncludedInDecision) << alias;
    const std::vector<TPLElement*> unbound = Unbound();
    // An empty list would let the loop below pass without checking a single cell.
    ASSERT_FALSE(unbound.empty());
    for (TPLElement* e : unbound) EXPECT_EQ(e->Level(), levels[cwlUnlinkedElements]);

    // With the TK variant, and the pump dismantled already: the decided elements move, the levels
    // of the document stay the same ones, the unlinked cells stay unlinked.
    ws->SetTKFlow(DemoFlow());
    // The link is set before the next opening because the layers of the cells are sorted out
    // there.
    Obj("pumpGCN1")->SetQsObjectLink(ModelAttGuid("Unmounted"), ModelObject("oiaeYes"));
    const std::size_t levelCount = ws->Model()->LevelsInfo().Levels.size();
    Open();
    // The two level tables are compared whole, so a layer moved to another level would show even
    // if the number of levels stayed the same.
    EXPECT_EQ(ws->DocumentLayers(ws->Model()), levels);
    EXPECT_EQ(ws->Model()->LevelsInfo().Levels.size(), levelCount) << "no level is added at a second opening";
    // The pump and the pipes are told apart by the link set above: the pump counts as already
    // unmounted, the pipes as still to be dismantled, and the cable as staying.
    const std::map<std::string, int> expected = {{"pumpGCN1", cwlUnmountedElements},
                                                 {"pipeTK01", cwlDismantledElements},
                                                 {"pipeTK02", cwlDismantledElements},
                                                 {"cableKS11", cwlNonDismantlingElements}};
    for (const auto& [alias, layer] : expected) EXPECT_EQ(LayerOf(alias.c_str()), layer) << alias;
    for (TPLElement* e : Unbound()) EXPECT_EQ(e->Level(), levels[cwlUnlinkedElements]);

    // Layers shown and hidden by set: the hidden ones lose their display in every view.
    ws->ShowQvpLayers({cwlDismantledElements, cwlUnlinkedElements});
    // The two layers asked for have the numbers 0 and 3; the levels of the others must have lost
    // their global display.
    for (int i = 0; i < CvPWorkspaceLayerCount; ++i)
        EXPECT_EQ(ws->Model()->LevelsInfo().Levels[levels[i]].GlobalDisplay, i == 0 || i == 3) << i;
    // Showing the full set brings the hidden levels back, so hiding is not lasting.
    ws->ShowQvpLayers(AllCvPWorkspaceLayers);
    for (int i = 0; i < CvPWorkspaceLayerCount; ++i)
        EXPECT_TRUE(ws->Model()->LevelsInfo().Levels[levels[i]].GlobalDisplay) << i;
}

TEST_F(PlannerWorkspaceTest, AColourSetPaintsItsElementsInTheView) {
    // The view has to exist before the room is opened, since the checks below expect the opening
    // to change its camera to an isometric perspective.
    TViewPortForm* view = ShowView();
    ASSERT_NE(view, nullptr);
    Open();
    Cad->App->SetActiveFile(ws->Model()->FileId());
    EXPECT_TRUE(view->Camera().FViewOptions.Perspective) << "the opening turns every view";
    EXPECT_EQ(view->Camera().FViewOrientation, voIso);
    // The limits are loose because shading alters the colour on screen: (200, 10, 10) counts as
    // red, (200, 60, 60) does not.
    const auto red = [](int r, int g, int b) { return r > 120 && g < 40 && b < 40; };
    // With no paint mode set there must be no red at all, so red found later can only come from
    // the suite.
    ws->SetPaintElements({});
    EXPECT_EQ(CountPixels(*view, red), 0) << "the uniform colour";

    auto suits = std::make_unique<TPLSuits>();
    TPLSuite& pump = suits->Add(std::make_unique<TPLSuite>(std::vector<TQsObject*>{Obj("pumpGCN1")}));
    // Red sits in the low byte of this value, as the red pixels counted below confirm; 0x00FF00 is
    // green in either byte order.
    pump.SetColor(0x0000FF);
    ws->PaintSuits(std::move(suits));
    // Handing over sets turns the waste flow paint mode on by itself, although it was emptied
    // above.
    EXPECT_TRUE(ws->PaintElements().Contains(wpeWasteflows));
    TPLElement* element = ElementOf("pumpGCN1");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->Color(), 230);
    EXPECT_GT(CountPixels(*view, red), 20) << "the pump is drawn red";
    // The picture is kept for looking at; no check depends on it.
    SaveBitmapPng(view->MakeBitmapImage(480, false, true, {}, {}, false, false),
                  ArtefactPath("planner/workspace-suite.png").string());

    // A later set wins for an element in both; an object without an element is skipped.
    suits = std::make_unique<TPLSuits>();
    // The pump is in both sets, red first and green second, so the order of adding decides its
    // colour.
    suits->Add(std::make_unique<TPLSuite>(std::vector<TQsObject*>{Obj("pumpGCN1")})).SetColor(0x0000FF);
    TPLSuite& green = suits->Add(std::make_unique<TPLSuite>(std::vector<TQsObject*>{Obj("pumpGCN1"), Obj("sysTQ")}));
    green.SetColor(0x00FF00);
    // Half transparency mixes the green with what lies behind it, so the limit for green below is
    // 60 where red needed 120.
    green.SetAlpha(0.5f);
    ws->PaintSuits(std::move(suits));
    // Zero is demanded, as a leftover red pixel would mean that the earlier set was still painted.
    EXPECT_EQ(CountPixels(*view, red), 0);
    EXPECT_FLOAT_EQ(element->AlphaValue(), 0.5f);
    EXPECT_GT(CountPixels(*view, [](int r, int g, int b) { return g > 60 && r < 40 && b < 40; }), 20);

    // No sets: the paint mode loses the sets, the elements their set colour.
    ws->PaintSuits(nullptr);
    // Passing null has to undo all three effects: the paint mode, the colour and the transparency
    // of the element.
    EXPECT_FALSE(ws->PaintElements().Contains(wpeWasteflows));
    EXPECT_EQ(element->Color(), 1);
    EXPECT_FLOAT_EQ(element->AlphaValue(), 1.0f);
    EXPECT_EQ(CountPixels(*view, red), 0);
}

TEST_F(PlannerWorkspaceTest, TheSelectionIsReportedAsTheFirstBoundCell) {
    Open();
    // Subscribed after the opening, so the first message recorded is the one the test itself
    // causes.
    TSelections sent;
    TPLFile* model = ws->Model();
    TPLElement* pump = ElementOf("pumpGCN1");
    TPLElement* pipe = ElementOf("pipeTK01");
    ASSERT_TRUE(pump && pipe);
    const std::vector<TPLElement*> unbound = Unbound();
    ASSERT_FALSE(unbound.empty());

    // An empty selection is still announced, with a null object and -1 as the id, so that
    // listeners can drop what they show.
    ws->SelectionChanged(0);
    ASSERT_EQ(sent.Got.size(), 1u) << "an empty selection";
    EXPECT_EQ(sent.Got[0].Obj, nullptr);
    EXPECT_EQ(sent.Got[0].ModelID, -1);

    // The unbound cell stays selected from here on, which matters for the count of 3 passed
    // further down.
    ws->SelectElement(unbound.front(), true);
    ws->SelectionChanged(1);
    EXPECT_EQ(sent.Got.size(), 1u) << "no bound cell: nothing is sent";

    ws->SelectObject(Obj("pipeTK01"), true);
    ws->SelectObject(Obj("pumpGCN1"), true);
    ws->SelectObject(Obj("sysTQ"), true);  // no element: ignored
    // Three cells are selected now: the unbound one, the pipe and the pump. The report passes over
    // the first, which has no object, and names the pipe, which was selected before the pump.
    ws->SelectionChanged(3);
    ASSERT_EQ(sent.Got.size(), 2u);
    EXPECT_EQ(sent.Got[1].Obj, Obj("pipeTK01"));
    EXPECT_EQ(sent.Got[1].ModelID, dynamic_cast<TKM3TCell*>(pipe)->ModelID);
    // The list keeps the order of selecting and leaves out the unbound cell and the object without
    // an element.
    EXPECT_EQ(ws->SelectedObjects(), (std::vector<TQsObject*>{Obj("pipeTK01"), Obj("pumpGCN1")}));

    ws->SelectObject(Obj("pipeTK01"), false);
    // Deselecting one object must leave the other in place.
    EXPECT_EQ(ws->SelectedObjects(), std::vector<TQsObject*>{Obj("pumpGCN1")});
    ws->ClearSelection();
    EXPECT_TRUE(model->getSelectedElements().empty());
    // The id is handed in directly, past the selection; it belongs to no object of the room.
    ws->ModelObjectSelected(123456);
    EXPECT_EQ(sent.Got.size(), 2u) << "an id without an object sends nothing";
}

TEST_F(PlannerWorkspaceTest, AnOpeningAskedForOnAWorkerRunsOnTheUIThreadAndReportsItsError) {
    const std::string file = Export(*ws, room);
    // Only this flag is read while the worker runs, hence the atomic. The plain variables beside
    // it are written before the flag is set and read after the join.
    std::atomic<bool> done{false};
    bool opened = false;
    std::string error;
    // The exception is caught inside the thread function, because one that leaves it would end the
    // whole process.
    std::thread worker([&] {
        try {
            ws->OpenRoom(file);
            // The model is read straight after the call returns, so it is non-null only if
            // OpenRoom waited for the opening to finish.
            opened = ws->Model() != nullptr;
            // A path that does not exist makes the opening fail on the UI thread; the error has to
            // come back as an exception on this one.
            ws->OpenRoom(file + ".missing");
        } catch (const std::exception& e) {
            error = e.what();
        }
        done = true;
    });
    // The test's thread stands for the UI thread here. The worker's calls are carried out in
    // ProcessMessages, so a plain join in place of this loop would wait forever.
    const bool ended = WaitFor(
        [&] {
            Dispatcher().ProcessMessages();
            return done.load();
        },
        ReadinessBound(), 2);
    ASSERT_TRUE(ended) << "the openings on the worker did not end";
    worker.join();
    EXPECT_TRUE(opened) << "the caller waits until the room is open";
    EXPECT_NE(error.find(".missing"), std::string::npos) << error;
}

TEST_F(PlannerWorkspaceTest, ClearingTheModelHidesItAndTheRoomStays) {
    Open();
    // The pointer is kept for checking the hidden file and for comparing it after the reopening.
    TPLFile* model = ws->Model();
    ws->ClearModel();
    EXPECT_EQ(ws->Model(), nullptr);
    // Clearing lets go of the model but not of the room, so the loaded state does not tell whether
    // Model is null.
    EXPECT_TRUE(ws->IsLoaded());
    // The file stays in the application with its node hidden, which is why the next opening can
    // show it again.
    EXPECT_FALSE(Cad->App->FileNodeByFileId(model->FileId())->Visible);
    // Repainting and asking for the selection must cope with a null model.
    ws->RepaintModel();
    EXPECT_TRUE(ws->SelectedObjects().empty());
    Open();
    EXPECT_EQ(ws->Model(), model) << "opened once, shown again";
}

TEST_F(PlannerWorkspaceTest, TheRoomsMeasurementPointsAndPhantomsComeWithItsModel) {
    // The classes are registered before the opening, since points and phantoms come with the model
    // and are cast to these classes below.
    RegisterRoomObjectClasses();
    Open();
    TSearchPoints* points = room->PointSearch();
    ASSERT_NE(points, nullptr) << "the room's point list";
    // The room keeps the list, so Points returns the same one that the search gave.
    EXPECT_EQ(room->Points(), points);
    ASSERT_EQ(points->MeasurePointsList().size(), 3u) << "the room's points, not the flows' measurements";
    TPLFile* model = ws->Model();
    for (TMeasurePoint* p : points->MeasurePointsList()) {
        SCOPED_TRACE(p->name());
        EXPECT_TRUE(p->Loaded());
        EXPECT_EQ(p->Owner(), model);
        ASSERT_NE(p->Cell(), nullptr);
        // Looking the cell up by its id has to give the same pointer, which shows that the point's
        // symbol really is in this model.
        EXPECT_EQ(model->GetElement(p->Cell()->ID()), p->Cell());
        // Symbols are placed on the level named after their kind of measurement.
        EXPECT_EQ(p->Cell()->Level(), model->LevelByName(p->MeasuresKind()));
    }
    const std::vector<TQsObject*> phantoms = room->LoadPhantoms(model);
    ASSERT_EQ(phantoms.size(), 2u);
    for (TQsObject* o : phantoms) {
        auto* phantom = dynamic_cast<TPhantom*>(o);
        ASSERT_NE(phantom, nullptr) << o->name();
        EXPECT_TRUE(phantom->Loaded()) << o->name();
        EXPECT_EQ(phantom->Owner(), model);
        ASSERT_NE(phantom->TextObj(), nullptr);
        // A phantom's text has to be an element of the same model too, found by its id.
        EXPECT_EQ(model->GetElement(phantom->TextObj()->ID()), phantom->TextObj());
    }
    // The order of the phantoms is part of the check: the cylinder comes first, the bar second.
    EXPECT_NE(dynamic_cast<TCylinderPhantom*>(phantoms[0]), nullptr);
    EXPECT_NE(dynamic_cast<TBarPhantom*>(phantoms[1]), nullptr);

    // Opened again: the same points and phantoms, nothing placed twice.
    const std::size_t elements = model->Count();
    Open();
    EXPECT_EQ(points->MeasurePointsList().size(), 3u);
    // An unchanged element count shows that the second opening placed no further symbols or texts.
    EXPECT_EQ(model->Count(), elements);

    // A room without a radiation environment gets no point list, and none is made on the server.
    TCustomRoom* other = DemoRoom("bld102");
    ASSERT_NE(other, nullptr);
    // Counts the radiation environments below the scheme's root object by a search run anew at
    // each call. It gives -1 when the root is missing, which differs from any real count.
    const auto environments = [] {
        TQsObject* radio = DataSchemeObject("RadioSituation");
        EXPECT_NE(radio, nullptr);
        if (!radio) return -1;
        const auto definition = TSearchDef::ByRootObjAndClassGuids(
            radio->guidText(), Ostrand().GetCls("siteRadiationEnvironment")->guidText());
        return Ostrand().QsGetQsObjectListBySearch(*definition, false)->count();
    };
    const int before = environments();
    EXPECT_EQ(before, 1);
    // Loading reports false for this room, and the count after it must equal the one before, so
    // trying to load creates nothing.
    EXPECT_FALSE(other->LoadPoints(model));
    EXPECT_TRUE(other->LoadPhantoms(model).empty());
    EXPECT_EQ(other->Points(), nullptr);
    EXPECT_EQ(environments(), before);
}

TEST(PlannerViewForm, TheBarHoldsItsTenButtonsAtTheirPlacesAndTheProjectionButtonSwitches) {
    // The application object comes first, because Qt widgets cannot be made without one.
    ViewTestApp();
    bool ms = false;
    std::string err;
    // The pixel format is settled before the view is made, and the multisampling result it writes
    // to ms is passed on to the factory.
    ASSERT_TRUE(SetupGLPixelFormat(ms, err)) << err;
    TCvPViewForm factory(ms);
    // The smart pointer owns the view; the cast pointer below merely refers to it.
    std::unique_ptr<IView> made = factory.CreateView(TViewKind::View3D, 1);
    auto* view = dynamic_cast<TViewPortForm*>(made.get());
    ASSERT_NE(view, nullptr);
    view->resize(480, 360);
    ASSERT_TRUE(ShowUntilDrawn(*view));
    EXPECT_EQ(view->ButtonPanel()->height(), 22);
    EXPECT_EQ(view->font().pixelSize(), 11);
    // Buttons are 22 wide. The second starts at 26, leaving a gap of 4 after the first; from there
    // the step is 24, so the last is at 26 + 8 * 24 = 218.
    const int lefts[] = {0, 26, 50, 74, 98, 122, 146, 170, 194, 218};
    for (int b = vpSettings; b <= vpOrientation; ++b) {
        QToolButton* button = view->Button(static_cast<TViewPortButtons>(b));
        // Hidden buttons are passed over, so a place is checked just for those on display.
        if (button->isVisible()) {
            EXPECT_EQ(button->geometry(), QRect(lefts[b], 0, 22, 22)) << b;
        }
    }
    view->resize(500, 300);
    QApplication::processEvents();
    EXPECT_EQ(view->Button(vpOrientation)->x(), 218) << "kept at a resize";
    const bool perspective = view->Camera().FViewOptions.Perspective;
    view->Button(vpProjection)->click();
    EXPECT_NE(view->Camera().FViewOptions.Perspective, perspective);
    // The second click restores the starting projection, which the icon checks below rely on.
    view->Button(vpProjection)->click();
    EXPECT_EQ(view->Camera().FViewOptions.Perspective, perspective);

    // The planner's own images on the bar, also after the projection changed them, and in the menus.
    const auto same = [](const QIcon& a, const QIcon& b) {
        // Icons are compared by their 20 by 20 rendering. A null first icon is refused, as two
        // null icons would give equal empty images.
        return !a.isNull() && a.pixmap(20, 20).toImage() == b.pixmap(20, 20).toImage();
    };
    // If a planner image matched the engine's image of the same number, the checks below could not
    // tell which set the bar uses.
    for (int i = 0; i < ViewImageCount; ++i) EXPECT_FALSE(same(CvPViewImage(i), ViewImage(i))) << i;
    EXPECT_TRUE(same(view->Button(vpFitAll)->icon(), CvPViewImage(15)));
    EXPECT_TRUE(same(view->Button(vpSettings)->icon(), CvPViewImage(13)));
    // The icon depends on the projection in force: image 4 in perspective, 3 otherwise. After one
    // click the two change places.
    EXPECT_TRUE(same(view->Button(vpProjection)->icon(), CvPViewImage(perspective ? 4 : 3)));
    view->Button(vpProjection)->click();
    EXPECT_TRUE(same(view->Button(vpProjection)->icon(), CvPViewImage(perspective ? 3 : 4)));
    view->Button(vpProjection)->click();
    const QList<QAction*> popup = view->ToolbarMenu()->actions();
    // Entry 8 is used below, so at least nine are needed.
    ASSERT_GE(popup.size(), 9);
    EXPECT_TRUE(same(popup[2]->icon(), CvPViewImage(15)));
    ASSERT_NE(popup[8]->menu(), nullptr);
    EXPECT_TRUE(same(popup[8]->menu()->actions().back()->icon(), CvPViewImage(12)));
    view->grab().save(QString::fromStdString(ArtefactPath("planner/view-form.png").string()));
    view->ButtonPanel()
        ->grab()
        .scaled(view->ButtonPanel()->size() * 3)
        .save(QString::fromStdString(ArtefactPath("planner/view-bar-x3.png").string()));
}

// The selection command on the demo room: a fence, a fence left open after a short drag, a press
// without a drag, and the hint list of what lies under a resting pointer.
class SelectionCommandTest : public PlannerWorkspaceTest {
protected:
    void SetUp() override {
        PlannerWorkspaceTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be asked
        // for here before the workspace is used.
        if (HasFatalFailure()) return;
        Cad->StartSelection();
        view = ShowView();
        ASSERT_NE(view, nullptr);
        // A hook for derived fixtures, called at the last moment before the room's model is
        // loaded.
        BeforeOpen();
        Open();
        Cad->App->SetActiveFile(ws->Model()->FileId());
        // Fitting comes after the opening, when there is a model to fit, and before the tests turn
        // model coordinates into pixels.
        Cad->App->FitView(view->ViewId());
        view->Paint();
        RegisterSelectionCmd();
        Cad->App->CommandManager().Execute(SelectionCommandName);
        TPLCommand* running = nullptr;
        ASSERT_TRUE(Cad->App->Listener().isCommandExist(SelectionCommandName, running));
        // The command manager creates the command, so the running instance is fetched from the
        // listener by name.
        cmd = dynamic_cast<TCvSelectionCommand*>(running);
        ASSERT_NE(cmd, nullptr);
        EXPECT_EQ(Cad->App->Listener().ACPromptMessage, "Укажите объекты для выделения");
    }
    // The pixels the element covers in the view.
    QRect Pixels(const char* alias) { return Pixels(ElementOf(alias)); }
    // Projects the eight corners of the element's range and joins them into one rectangle, which
    // may be larger than the drawn shape. The result holds for the current camera and has to be
    // taken again after a change of view.
    QRect Pixels(TPLElement* e) {
        EXPECT_NE(e, nullptr);
        QRect r;
        if (!e) return r;
        const TRange3D g = e->Range();
        for (double x : {g.Xmin, g.Xmax})
            for (double y : {g.Ymin, g.Ymax})
                for (double z : {g.Zmin, g.Zmax}) {
                    const TVector2D p = view->GlobalPointToViewPoint({x, y, z});
                    // Uniting with the initial null rectangle gives the other one, so the first
                    // corner needs no special case.
                    r = r.united(QRect(QPoint(int(p.x), int(p.y)), QSize(1, 1)));
                }
        return r;
    }
    virtual void BeforeOpen() {}
    // These three call the command's handlers directly with view coordinates; no mouse events pass
    // through Qt and the real cursor does not move.
    void Press(int x, int y) { cmd->DataMBDown(view, {}, x, y); }
    void Move(int x, int y) { cmd->MouseMove(view, x, y); }
    void Release(int x, int y) { cmd->DataMBUp(view, {}, x, y); }

    TViewPortForm* view = nullptr;
    TCvSelectionCommand* cmd = nullptr;
};

TEST_F(SelectionCommandTest, AFenceSelectsWhatLiesInsideItAndReportsIt) {
    TSelections sent;
    // Six pixels are added on each side so that the fence encloses the whole pump and not just
    // touches its edge.
    const QRect pump = Pixels("pumpGCN1").adjusted(-6, -6, 6, 6);
    ASSERT_GT(pump.width(), 0);
    Press(pump.left(), pump.top());
    Move(pump.right(), pump.bottom());
    EXPECT_TRUE(cmd->Holding());
    // How large the pump appears depends on the view, so the expected state is computed: one side
    // longer than the drag distance is enough.
    EXPECT_EQ(cmd->Dragging(),
              pump.width() > TCvSelectionCommand::DragDistance || pump.height() > TCvSelectionCommand::DragDistance);
    Release(pump.right(), pump.bottom());
    EXPECT_FALSE(cmd->Holding());
    EXPECT_EQ(ws->SelectedObjects(), std::vector<TQsObject*>{Obj("pumpGCN1")});
    ASSERT_FALSE(sent.Got.empty());
    // The last message is taken, since the number of reports sent on the way is not fixed here.
    EXPECT_EQ(sent.Got.back().Obj, Obj("pumpGCN1"));

    // A click on empty space with the plain mode clears the selection.
    Release(2, 2);
    EXPECT_TRUE(ws->SelectedObjects().empty());
}

TEST_F(SelectionCommandTest, AShortDragLeavesTheFenceOpenAndAPressWithoutOneSelectsNothing) {
    const QRect pump = Pixels("pumpGCN1").adjusted(-6, -6, 6, 6);
    // 20 pixels: nothing yet, the fence follows the pointer; the next release selects from the
    // first press.
    Press(pump.left(), pump.top());
    Move(pump.left() + 20, pump.top() + 20);
    Release(pump.left() + 20, pump.top() + 20);
    // The button is up but the fence is still open: 20 pixels count as a drag, yet are too short
    // to complete it.
    EXPECT_TRUE(cmd->Dragging());
    EXPECT_TRUE(ws->SelectedObjects().empty());
    Move(pump.right(), pump.bottom());
    // There is no second press. The fence still starts at the first corner, so this release
    // encloses the pump.
    Release(pump.right(), pump.bottom());
    EXPECT_FALSE(cmd->Dragging());
    EXPECT_EQ(ws->SelectedObjects(), std::vector<TQsObject*>{Obj("pumpGCN1")});

    // Moved while pressed but released within 16 pixels: the drag ends without a selection.
    ws->ClearSelection();
    Press(pump.left(), pump.top());
    // Five pixels each way stay below the limit of 16, so unlike the 20 above they do not leave
    // the fence open.
    Move(pump.left() + 5, pump.top() + 5);
    Release(pump.left() + 5, pump.top() + 5);
    EXPECT_FALSE(cmd->Dragging());
    EXPECT_FALSE(cmd->Holding());
    EXPECT_TRUE(ws->SelectedObjects().empty());
    // The line pattern depends on the direction: from 10 to 40 it is solid, while from 40 to 10
    // every fourth bit is missing and the line is broken.
    EXPECT_EQ(TCvSelectionCommand::FencePattern(10, 40), 0xFFFF);
    EXPECT_EQ(TCvSelectionCommand::FencePattern(40, 10), 0xEEEE);
}

TEST_F(SelectionCommandTest, TheHintListNamesWhatLiesUnderThePointerAndSelectsIt) {
    const QPoint centre = Pixels("pumpGCN1").center();
    Move(centre.x(), centre.y());
    EXPECT_TRUE(cmd->Timer()->isActive()) << "something is located under the pointer";
    // Calling the timer's handler directly spares the test the waiting time.
    cmd->LocateTimer();
    ASSERT_EQ(cmd->List()->topLevelItemCount(), 1);
    QTreeWidgetItem* row = cmd->List()->topLevelItem(0);
    EXPECT_EQ(row->text(0).toStdString(), "Насос ГЦН-1");
    EXPECT_TRUE(cmd->HintForm()->isVisible());
    cmd->HotTrack(row);
    // Tracking a row highlights its object without selecting it; selecting follows with the mouse
    // release below.
    EXPECT_EQ(cmd->Highlighted(), std::vector<TQsObject*>{Obj("pumpGCN1")});

    // The release handler is given an empty argument, so the chosen row has to be set in the list
    // itself beforehand.
    row->setSelected(true);
    cmd->List()->setCurrentItem(row);
    cmd->ListMouseUp({});
    TCvWorkspaceSelection* selection = WorkspaceSelection();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->Elements, std::vector<TQsObject*>{Obj("pumpGCN1")});
    // The choice must reach both the shared selection and the cells of the model.
    EXPECT_EQ(ws->SelectedObjects(), std::vector<TQsObject*>{Obj("pumpGCN1")});

    // Pressing the button hides the list; over empty space nothing is offered.
    Press(centre.x(), centre.y());
    Release(centre.x(), centre.y());
    EXPECT_FALSE(cmd->HintForm()->isVisible());
    Move(2, 2);
    EXPECT_FALSE(cmd->Timer()->isActive());
}

// The hint and its highlight go when what they point at may change: a dialog takes the keys,
// the pointer leaves the view for another part of the window, the project is released for an
// update, the room's drawing is opened anew for another variant.
TEST_F(SelectionCommandTest, TheHintGoesWhenADialogTheTreeOrAnUpdateTakesOver) {
    const QPoint centre = Pixels("pumpGCN1").center();
    const auto showHint = [&] {
        Move(centre.x(), centre.y());
        cmd->LocateTimer();
        // An ASSERT in a lambda leaves just the lambda, which is why the calls are wrapped in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(cmd->HintForm()->isVisible());
        cmd->HotTrack(cmd->List()->topLevelItem(0));
        ASSERT_FALSE(cmd->Highlighted().empty());
    };
    const auto gone = [&](const char* way) {
        EXPECT_FALSE(cmd->HintForm()->isVisible()) << way;
        EXPECT_TRUE(cmd->Highlighted().empty()) << way;
        // No layer for located elements counts as nothing being lit.
        const auto& layers = Cad->App->ContentLayers();
        EXPECT_FALSE(layers.Elements && layers.Elements->LObject()) << way << ": the located element is still lit";
    };
    ASSERT_NO_FATAL_FAILURE(showHint());
    {
        // The block closes the dialog before the hint is brought up for the next case.
        QDialog dialog;
        dialog.show();
        dialog.activateWindow();
        // The window system hands over the focus in its own time, so events are processed until
        // the dialog has it, or the wait runs out.
        ASSERT_TRUE(WaitFor(
            [&] {
                QApplication::processEvents();
                return QGuiApplication::focusWindow() == dialog.windowHandle();
            },
            5000));
        gone("a dialog");
    }
    ASSERT_NO_FATAL_FAILURE(showHint());
    {
        QTreeWidget tree;  // the project tree beside the view
        // The tree starts 20 pixels to the right of the view, so the two do not overlap and the
        // pointer is clearly outside.
        tree.setGeometry(QRect(view->mapToGlobal(QPoint(view->width() + 20, 0)), QSize(200, 200)));
        tree.show();
        const QPoint inTree = tree.mapToGlobal(tree.rect().center());
        ASSERT_TRUE(WaitFor(
            [&] {
                QApplication::processEvents();
                const QWidget* under = QApplication::widgetAt(inTree);
                // The centre of a tree widget is covered by its inner viewport, so a child of the
                // tree is accepted as well.
                return under && (under == &tree || tree.isAncestorOf(under));
            },
            5000));
        // The real cursor is moved before the leave handler is called, so that it is over the tree
        // if the handler asks for its position.
        QCursor::setPos(inTree);
        cmd->ViewMouseLeave();
        gone("the pointer in the tree");
    }
    ASSERT_NO_FATAL_FAILURE(showHint());
    MessageBus().Send(TCvPProjectRelease{});
    gone("an update");
}

// The same with the room's measurement points and phantoms in the model.
class SelectionWithPointsTest : public SelectionCommandTest {
protected:
    // The classes have to be known before the model is loaded, or the points and phantoms would
    // not come with it.
    void BeforeOpen() override { RegisterRoomObjectClasses(); }
};

TEST_F(SelectionWithPointsTest, AMeasurementPointIsListedAndHighlightedUnderThePointer) {
    TSearchPoints* points = room->PointSearch();
    ASSERT_NE(points, nullptr);
    TMeasurePoint* point = nullptr;
    for (TMeasurePoint* p : points->MeasurePointsList())
        if (p->MeasuresKind() == "Гамма" && p->ZExists()) point = p;
    ASSERT_NE(point, nullptr);
    // The view is fitted again before the symbol's pixels are worked out, because a later change
    // of camera would make them wrong.
    Cad->App->FitView(view->ViewId());
    const QRect symbol = Pixels(point->Cell());
    // A symbol of a pixel or two would be too small to point at and to compare.
    ASSERT_GT(symbol.width(), 2);
    const QPoint centre = symbol.center();
    const auto grab = [&] {
        QApplication::processEvents();
        view->Paint();
        QApplication::processEvents();
        return view->findChild<QOpenGLWidget*>()->grabFramebuffer();
    };
    // Taken before the pointer moves, as the picture without a highlight to compare with.
    const QImage plain = grab();

    Move(centre.x(), centre.y());
    ASSERT_TRUE(cmd->Timer()->isActive()) << "the point's symbol is located under the pointer";
    cmd->LocateTimer();
    QTreeWidgetItem* row = nullptr;
    // Other things may lie under the same spot, so the point's row is looked for by name and not
    // expected to be first.
    for (int i = 0; i < cmd->List()->topLevelItemCount(); ++i)
        if (cmd->List()->topLevelItem(i)->text(0).toStdString() == point->name()) row = cmd->List()->topLevelItem(i);
    ASSERT_NE(row, nullptr) << "the point is listed";
    cmd->HotTrack(row);
    EXPECT_EQ(cmd->Highlighted(), std::vector<TQsObject*>{point});
    const QImage lit = grab();
    // The pixel loop reads both pictures at the same coordinates, so they must be equal in size.
    ASSERT_EQ(lit.size(), plain.size());
    int changed = 0;
    // Three pixels of margin take in a highlight wider than the symbol; the intersection keeps the
    // loop inside the picture.
    const QRect around = symbol.adjusted(-3, -3, 3, 3).intersected(lit.rect());
    // QRect's bottom and right still belong to the rectangle, hence the <= in both loops.
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x) changed += lit.pixel(x, y) != plain.pixel(x, y);
    EXPECT_GT(changed, 4) << "the highlighted symbol is drawn over the view";
    lit.save(QString::fromStdString(ArtefactPath("planner/selection-point.png").string()));

    row->setSelected(true);
    cmd->List()->setCurrentItem(row);
    cmd->ListMouseUp({});
    // Measurement points go to their own list in the selection, apart from the Elements that the
    // pump went to, and the point itself is marked as selected.
    EXPECT_EQ(WorkspaceSelection()->Points, std::vector<TQsObject*>{point});
    EXPECT_TRUE(point->Selected());
}

}  // namespace
}  // namespace cvp::test
