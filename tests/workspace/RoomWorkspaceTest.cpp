// The room workspace against the Ostrand and model-store stand-ins: a demo room's model exported
// and opened once, sorted onto its levels at its first processing (remembered in "content.ini"),
// its facility elements bound to the model's plant cells both ways, and the maps that forget
// deleted elements.
#include "tests/workspace/WorkspaceFixture.h"

#include "engine/app/application/ElementsManager.h"
#include "workspace/uCvConstants.h"

#include "infosystem/QsHttp.h"
#include "infosystem/uQsAuth.h"

#include <mutex>
#include <set>
#include <thread>

namespace cvp::test {
namespace {

class TCountingHandler : public ICvWorkspaceHandler {
public:
    void Prepare(TCvWorkspace& ws) override {
        ++Prepares;
        ModelAtPrepare = ws.Model();
    }
    void Execute(TCvWorkspace& ws) override {
        ++Executes;
        // An axes handler reads the map before it edits the model.
        MapAtExecute = ws.ObjectElements();
    }
    int Prepares = 0, Executes = 0;
    TPLFile* ModelAtPrepare = nullptr;
    TCvObjectElements* MapAtExecute = nullptr;
};

std::vector<TKM3TCell*> CellsOnLevel(TPLFile& f, const std::string& level) {
    std::vector<TKM3TCell*> cells;
    for (TPLElement* e : f.GetElementsByLevel(level))
        if (auto* c = dynamic_cast<TKM3TCell*>(e)) cells.push_back(c);
    return cells;
}

TEST_F(RoomWorkspaceTest, ARoomIsOpenedOnceSortedOnceAndBoundToItsElements) {
    static const auto handler = std::make_shared<TCountingHandler>();
    TCvWorkspace::RegisterHandler(handler);
    const int prepares = handler->Prepares;
    TCvWorkspace& ws = Cad->StartWorkspace();
    ws.HiddenClasses = {"Cable"};
    TCustomRoom* room = RoomWithElements();
    ASSERT_NE(room, nullptr);
    const std::string file = Export(ws, room);
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(room->Exported());
    EXPECT_FALSE(ReadModelDrawingProcessed(room->modelId3d(), room->guidText()));

    ws.OpenRoom(file);
    TPLFile* model = ws.Model();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(handler->Prepares, prepares + 1);
    EXPECT_EQ(handler->ModelAtPrepare, model);
    EXPECT_TRUE(room->ModelOpened());
    EXPECT_TRUE(ReadModelDrawingProcessed(room->modelId3d(), room->guidText()));
    for (const std::string& level : {WallsLevelName, HiddenLevelName, FacilityLevelName})
        EXPECT_GE(TCvWorkspace::LayerByName(model, level), 0) << level;
    // Every plant cell with a class is on the facility level, unless its class is hidden.
    const std::vector<TKM3TCell*> facility = CellsOnLevel(*model, FacilityLevelName);
    const std::vector<TKM3TCell*> hidden = CellsOnLevel(*model, HiddenLevelName);
    ASSERT_FALSE(facility.empty());
    for (TKM3TCell* c : hidden) {
        EXPECT_EQ(VarToStr(c->Attributes().AttrValue("CLASS", atString)), "Cable");
        EXPECT_FALSE(c->IsVisible());
    }
    for (TKM3TCell* c : facility) EXPECT_NE(VarToStr(c->Attributes().AttrValue("CLASS", atString)), "Cable");
    // Hidden and wall levels are switched off, the facility level stays on.
    const auto& levels = model->LevelsInfo().Levels;
    EXPECT_FALSE(levels[TCvWorkspace::LayerByName(model, HiddenLevelName)].GlobalDisplay);
    EXPECT_FALSE(levels[TCvWorkspace::LayerByName(model, WallsLevelName)].GlobalDisplay);
    EXPECT_TRUE(levels[TCvWorkspace::LayerByName(model, FacilityLevelName)].GlobalDisplay);

    // The sorting was saved: the file read anew has the cells on the facility level.
    {
        TPLFile reread(ft3D);
        ASSERT_TRUE(reread.LoadFromFile(file, true, false));
        EXPECT_EQ(CellsOnLevel(reread, FacilityLevelName).size(), facility.size());
    }

    // Both ways between model ids and the room's objects.
    TCvObjectElements* map = ws.ObjectElements();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(ws.ObjectElements(), map) << "built once";
    int bound = 0;
    for (TQsObject* child : room->childrens()) {
        for (std::int32_t id : map->IdsOf(child)) {
            EXPECT_EQ(map->ObjectOf(id), child);
            TPLElement* cell = map->ElementOf(id);
            ASSERT_NE(cell, nullptr) << id;
            EXPECT_EQ(dynamic_cast<TKM3TCell*>(cell)->ModelID, id);
            ++bound;
        }
    }
    EXPECT_GT(bound, 0);

    // A second opening of the room reuses the document and runs no handler.
    const std::int32_t files = static_cast<std::int32_t>(Cad->App->Files.Count());
    ws.OpenRoom(file);
    EXPECT_EQ(ws.Model(), model);
    EXPECT_EQ(handler->Prepares, prepares + 1);
    EXPECT_EQ(static_cast<std::int32_t>(Cad->App->Files.Count()), files);
    EXPECT_EQ(ws.OpenedModels().size(), 1u);
}

TEST_F(RoomWorkspaceTest, ElementsOfTheRoomAreBoundToTheirCellsAndForgetThemWhenDeleted) {
    TCvWorkspace& ws = Cad->StartWorkspace();
    TCustomRoom* room = RoomWithElements();
    ASSERT_NE(room, nullptr);
    ws.OpenRoom(Export(ws, room));
    ASSERT_NE(ws.Model(), nullptr);
    ASSERT_TRUE(room->LoadElements(ws.Model(), nullptr));
    ASSERT_GT(room->Elements()->count(), 0);
    TTestFacilityElement* element = nullptr;
    for (TQsObject* o : *room->Elements()) {
        auto* e = dynamic_cast<TTestFacilityElement*>(o);
        ASSERT_NE(e, nullptr) << "the element search keeps facility elements only";
        EXPECT_EQ(e->Loads, 1);
        EXPECT_EQ(e->Model, ws.Model());
        for (TKM3TCell* c : e->Cells) {
            const std::shared_ptr<ITList<int64_t>> links = e->model3DLinks();
            EXPECT_TRUE(std::find(links->begin(), links->end(), c->ModelID) != links->end());
            EXPECT_EQ(GetElementObject(c), e);
        }
        if (!e->Cells.empty()) element = e;
    }
    ASSERT_NE(element, nullptr);
    TKM3TCell* cell = element->Cells.front();
    const std::int32_t id = cell->ModelID;
    ASSERT_EQ(ws.ObjectElements()->ElementOf(id), cell);

    ASSERT_TRUE(ws.Model()->DeleteElement(cell->ID()));
    EXPECT_EQ(GetElementObject(cell), nullptr);
    EXPECT_EQ(GetElementSubType(cell), cstNotDefined);
    EXPECT_EQ(ws.ObjectElements()->ElementOf(id), nullptr);
}

// A disconnection frees the client's objects: the selection (its focused element), the room and
// the model cells' bindings let go of them before, and after a new login the room opens again.
TEST_F(RoomWorkspaceTest, ADisconnectionEndsWhatPointsIntoTheRoomsObjectsAndTheRoomOpensAgainAfterIt) {
    TCvWorkspace& ws = Cad->StartWorkspace();
    TCvWorkspaceSelection& selection = Cad->StartSelection();
    TCustomRoom* room = RoomWithElements();
    ASSERT_NE(room, nullptr);
    ws.OpenRoom(Export(ws, room));
    ASSERT_NE(ws.Model(), nullptr);
    ASSERT_TRUE(room->LoadElements(ws.Model(), nullptr));
    TTestFacilityElement* element = nullptr;
    for (TQsObject* o : *room->Elements())
        if (auto* e = dynamic_cast<TTestFacilityElement*>(o); e && !e->Cells.empty()) element = e;
    ASSERT_NE(element, nullptr);
    TKM3TCell* cell = element->Cells.front();
    // The element focused as a double click in its table focuses it in 3D.
    element->SetSelected(true);
    selection.SetFocusedObject(element);
    ASSERT_EQ(selection.Elements, std::vector<TQsObject*>{element});
    ASSERT_EQ(GetElementObject(cell), element);

    TQsAuth::GetInstance().Disconnect();
    EXPECT_TRUE(selection.Elements.empty());
    EXPECT_TRUE(selection.SelectedObjects.empty());
    EXPECT_EQ(selection.FocusedObject(), nullptr);
    EXPECT_FALSE(selection.Activated());
    EXPECT_EQ(ws.Room(), nullptr);
    EXPECT_EQ(GetElementObject(cell), nullptr) << "a cell names a freed element";

    ASSERT_NO_FATAL_FAILURE(Connect());
    RegisterClasses();
    TCustomRoom* again = RoomWithElements();
    ASSERT_NE(again, nullptr);
    ws.OpenRoom(Export(ws, again));
    EXPECT_TRUE(selection.Activated());
    ASSERT_TRUE(again->LoadElements(ws.Model(), nullptr));
    EXPECT_NE(GetElementObject(cell), nullptr) << "the cell is bound to the element read anew";
}

TEST_F(RoomWorkspaceTest, AProcessedRoomIsOpenedWithoutSortingAndAFailedExportDropsTheRoom) {
    static const auto handler = std::make_shared<TCountingHandler>();
    TCvWorkspace::RegisterHandler(handler);
    TCvWorkspace& ws = Cad->StartWorkspace();
    TCustomRoom* room = DemoRoom();
    ASSERT_NE(room, nullptr);
    const std::string file = Export(ws, room);
    ASSERT_TRUE(WriteModelDrawingProcessed(room->modelId3d(), room->guidText(), true));
    const auto written = std::filesystem::last_write_time(file);
    const int prepares = handler->Prepares;
    ws.OpenRoom(file);
    ASSERT_NE(ws.Model(), nullptr);
    EXPECT_EQ(handler->Prepares, prepares);
    EXPECT_LT(TCvWorkspace::LayerByName(ws.Model(), FacilityLevelName), 0) << "not sorted";
    EXPECT_EQ(std::filesystem::last_write_time(file), written) << "not saved";

    // A room whose model cannot be exported is not kept.
    TQsObject::SetExportHook([](TQsObject*, TContentType) { throw Exception("no model store"); });
    try {
        ws.SetRoom(room);
        ADD_FAILURE() << "the export failure must reach the caller";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Ошибка экспорта файла k3mb");
    }
    TQsObject::SetExportHook(nullptr);
    EXPECT_EQ(ws.Room(), nullptr);
}

// The export walks up from the room as often as it needs (the axes look for the room's building):
// each ancestor's parents are read once in it, and a later export reads them again.
TEST_F(RoomWorkspaceTest, TheExportReadsEachAncestorsParentsOnce) {
    TCvWorkspace& ws = Cad->StartWorkspace();
    TCustomRoom* room = DemoRoom();
    ASSERT_NE(room, nullptr);
    std::mutex lock;
    std::vector<std::string> paths;
    SetHttpObserver([&](const THttpRequest& request, const THttpResponse&) {
        std::lock_guard guard(lock);
        if (request.Url.ends_with("/path")) paths.push_back(request.Url);
    });
    std::size_t ancestors = 0;
    TQsObject::SetExportHook([&](TQsObject* exported, TContentType) {
        for (int walk = 0; walk < 3; ++walk) {
            ancestors = 0;
            for (TQsObject* o = exported->parent(); o; o = o->parent()) ++ancestors;
        }
    });
    ws.SetRoom(room);
    const std::size_t once = paths.size();
    ws.SetRoom(room);
    TQsObject::SetExportHook(nullptr);
    SetHttpObserver(nullptr);
    ASSERT_GE(ancestors, 3u) << "the room, its mark, its building and the server's root";
    EXPECT_EQ(once, ancestors) << "one path for the room and each ancestor below the root";
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.begin() + static_cast<std::ptrdiff_t>(once)).size(), once);
    EXPECT_EQ(paths.size(), 2 * once) << "the next export reads afresh";
}

TEST_F(RoomWorkspaceTest, AnOpenFromAnotherThreadRunsOnTheMainThreadWithoutWaitingForIt) {
    TCvWorkspace& ws = Cad->StartWorkspace();
    TCustomRoom* room = DemoRoom();
    ASSERT_NE(room, nullptr);
    const std::string file = Export(ws, room);
    // The main thread waits for the worker: an open that waited for the main thread would hang.
    std::thread worker([&] { ws.OpenRoom(file); });
    worker.join();
    EXPECT_EQ(ws.Model(), nullptr) << "nothing happens off the main thread";
    Dispatcher().ProcessMessages();
    ASSERT_NE(ws.Model(), nullptr);
    EXPECT_EQ(ws.ModelName(), file);
    // A posted open that fails is reported, not thrown into the event loop.
    std::string failed;
    ws.OnOpenRoomError = [&](const std::string& f, const std::string&) { failed = f; };
    std::thread([&] { ws.OpenRoom(file + ".missing"); }).join();
    Dispatcher().ProcessMessages();
    EXPECT_EQ(failed, file + ".missing");
}

TEST_F(RoomWorkspaceTest, RadiationEnvironmentOfARoomWithQuotesAndBackslashesInItsName) {
    TCustomRoom* room = RoomWithElements();
    ASSERT_NE(room, nullptr);
    const std::string former = room->name();
    const std::string name = R"(Пом. "A\1" }], "Conditions": [)";
    room->SetName(name);
    ASSERT_EQ(room->name(), name);
    // The demo's radiation environment of the room keeps the former name: found by the link alone.
    TQsObject* ro = room->GetRoomRO();
    ASSERT_NE(ro, nullptr);
    EXPECT_EQ(ro->name(), former);
    EXPECT_EQ(room->GetRoomRO(), ro) << "kept";
    // The search by name and link takes the name as a text: nothing before the rename, exactly that
    // object after it.
    const std::string radioSituation = DataSchemeObjectGuid("RadioSituation");
    const std::string cls = Ostrand().GetCls("siteRadiationEnvironment")->guidText();
    const std::optional<TQsJson> byName =
        TCustomRoom::RoomROByNameAndLink(radioSituation, cls, name, room->guidText(), AttGuid("site"));
    ASSERT_TRUE(byName.has_value());
    EXPECT_EQ(Ostrand().QsGetQsObjectListBySearch(*byName, false)->count(), 0);
    ro->SetName(name);
    std::unique_ptr<TQsObjSearchList> found = Ostrand().QsGetQsObjectListBySearch(*byName, false);
    ASSERT_EQ(found->count(), 1);
    EXPECT_EQ(found->first(), ro);
    // The points folder is made once and then found by its name.
    TQsObject* points = room->GetPointsDir();
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->name(), "Точки РО");
    EXPECT_EQ(room->GetPointsDir(), points);
    // GUID texts that are no GUIDs give no search at all.
    EXPECT_FALSE(TCustomRoom::RoomROByLink("x\"}", cls, room->guidText(), AttGuid("site")).has_value());
    EXPECT_FALSE(TCustomRoom::ChildByClassAndName(radioSituation, "", name).has_value());
}

bool OnServer(const std::string& guid) {
    try {
        return ApiGetObject(QsApiTail::Id(guid)).has_value();
    } catch (const std::exception&) {
        return false;
    }
}

// Sees a workspace object on the bus while it still exists on the server.
class TDeletionWitness {
public:
    TDeletionWitness() { MessageBus().Subscribe<TWorkspaceObject>(this, &TDeletionWitness::On); }
    ~TDeletionWitness() { MessageBus().Unsubscribe(this); }
    std::string Guid;
    bool ExistedThen = false;

private:
    void On(TMessageBus2&, TWorkspaceObject& o) {
        Guid = o.guidText();
        ExistedThen = OnServer(Guid);
    }
};

TEST_F(RoomWorkspaceTest, AWorkspaceObjectIsAnnouncedBeforeItsDeletionAndOpensItsWebPage) {
    TCustomRoom* room = RoomWithElements();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(room->LoadElements());
    room->Elements()->QsRefresh();
    ASSERT_GT(room->Elements()->count(), 0);
    auto* element = dynamic_cast<TWorkspaceObject*>(room->Elements()->first());
    ASSERT_NE(element, nullptr);
    const std::string guid = element->guidText();

    std::vector<std::string> opened;
    TWorkspaceObject::SetWebPageOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(element->GoToWebPage());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], fServer->BaseUrl() + "/objects?id=" + guid);
    TWorkspaceObject::SetWebPageOpener(nullptr);

    // Focus selects; clearing the focus keeps the selection.
    element->SetFocused(true);
    EXPECT_TRUE(element->Selected());
    element->SetFocused(false);
    EXPECT_TRUE(element->Selected());
    EXPECT_FALSE(element->Focused());
    // The kinds' own operations are not the base's.
    auto plain = TQsObject::CreateTemp(TQsObjectClass::Of<TWorkspaceObject>(),
                                       {std::string("x"), "Collection Item", "", nullptr, true});
    auto* base = dynamic_cast<TWorkspaceObject*>(plain.get());
    ASSERT_NE(base, nullptr);
    EXPECT_THROW(base->Load(nullptr), EAbstractError);
    EXPECT_THROW(base->Draw(nullptr, {}), EAbstractError);
    EXPECT_EQ(base->WebPageUrl(), "") << "a collection item has no page";

    TDeletionWitness witness;
    element->DeleteFromQS();
    EXPECT_EQ(witness.Guid, guid);
    EXPECT_TRUE(witness.ExistedThen) << "announced before the delete request";
    EXPECT_FALSE(OnServer(guid));
}

}  // namespace
}  // namespace cvp::test
