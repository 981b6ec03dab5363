/*
 * Connects the planner to the 3D drawing of a room: it opens the room's model, sorts its elements
 * onto planner levels, colours them and passes selection between the drawing and the rest of the
 * program. Opening a room builds a new layer handler, which gives elements their levels according
 * to the TK variant's tables and the object attributes. Painting starts from a plain white model,
 * then applies facility colours and finally the colour sets. Selection in the drawing is
 * translated from model ids to objects and sent over the message bus. A single running instance is
 * kept in a static pointer, through which the table pages reach it.
 */
#include "planner/views/CvP.Commands.Workspace.h"
#include "planner/views/uCvSelectionCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/KM3TCell.h"
#include "engine/views/FormViewPort.h"
#include "infrastructure/CvLogs.h"
#include "infrastructure/MessageBus2.h"
#include "planner/kit/CvP.App.Settings.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.MessageBusObj.h"
#include "planner/model/CvP.App.TableManager.h"
#include "planner/model/FlowTable.h"
#include "planner/views/CvP.GUI.TablePages.h"
#include "platform/Dispatcher.h"
#include "workspace/uCustomRoom.h"
#include "workspace/uCvConstants.h"

#include <QToolButton>

#include <set>

namespace cvp {
namespace {

// The one colour table slot shared by the colour sets; each set overwrites it when it is painted.
constexpr int SuiteColorIndex = 230;
constexpr const char* UnmountedTableKey = "Unmounted";

// Returns a reference so that the start of the command can set the pointer and the destructor can
// clear it.
TCvPWorkspace*& Instance() {
    static TCvPWorkspace* instance = nullptr;
    return instance;
}

TCADApplication* App() { return CADApplication(); }

// Null for a null element and for an element of another kind, so callers need one check only.
TKM3TCell* PlantCell(TPLElement* e) { return e ? dynamic_cast<TKM3TCell*>(e) : nullptr; }

// The elements of the object's model ids.
template <class F>
void ForEachElementOf(const TCvObjectElements& map, TQsObject* object, F&& f) {
    // Ids that have no element in the map are passed over.
    for (std::int32_t id : map.IdsOf(object))
        if (TPLElement* e = map.ElementOf(id)) f(e);
}

}  // namespace

// --- layers -------------------------------------------------------------------------------------

TCvPWorkspaceLayerHandler::TCvPWorkspaceLayerHandler(TCvPWorkspace& AOwner) : FOwner(AOwner) { FLayers.fill(-1); }

// Asking for one decision layer makes all three, so the later calls for the other two just return
// the stored level.
void TCvPWorkspaceLayerHandler::GetAllLayers() {
    for (int i = 0; i < CvPWorkspaceLayerCount; ++i) GetLayer(static_cast<TCvPWorkspaceLayer>(i));
}

// Makes a layer on first request, which also moves elements onto it. Without a model it returns -1
// and makes nothing, so a later call can still succeed.
int TCvPWorkspaceLayerHandler::GetLayer(TCvPWorkspaceLayer ALayer) {
    if (FLayers[ALayer] >= 0 || !FOwner.Model()) return FLayers[ALayer];
    switch (ALayer) {
        // These three share one step because each object goes to exactly one of them.
        case cwlDismantledElements:
        case cwlNonDismantlingElements:
        case cwlNonIncludedInDecision: MakeDecisionLayers(); break;
        case cwlUnlinkedElements: MakeUnlinkedLayer(); break;
        case cwlUnmountedElements: MakeUnmountedLayer(); break;
    }
    return FLayers[ALayer];
}

// Level numbers are remembered per document in the workspace, not in this handler, which is
// rebuilt at each opening. A document opened again thus gets its earlier levels back instead of a
// new set.
int TCvPWorkspaceLayerHandler::LevelFor(TCvPWorkspaceLayer ALayer) {
    TPLFile& model = *FOwner.Model();
    std::array<std::int32_t, CvPWorkspaceLayerCount>& known =
        FOwner.FDocumentLayers.try_emplace(&model, std::array<std::int32_t, CvPWorkspaceLayerCount>{-1, -1, -1, -1, -1})
            .first->second;
    // Adds a level the first time (-1) and also when the remembered level is no longer in the
    // document.
    if (known[ALayer] < 0 || !model.LevelExist(known[ALayer])) known[ALayer] = model.AddLevel();
    FLayers[ALayer] = known[ALayer];
    return FLayers[ALayer];
}

// `LevelFor` must have run for the layer: an entry still at -1 would be cast to level 65535.
void TCvPWorkspaceLayerHandler::Place(TPLElement* AElement, TCvPWorkspaceLayer ALayer) {
    if (!AElement) return;
    AElement->SetLevel(static_cast<std::uint16_t>(FLayers[ALayer]));
    FOwner.Model()->SaveElement(*AElement, false);
}

// An object with no row in the variant's tables is not included in the decision; one with a row in
// the unmounted table is not dismantled; the remaining ones are dismantled.
void TCvPWorkspaceLayerHandler::MakeDecisionLayers() {
    // The levels are needed before the first `Place`, and they are made even if there is no object
    // map to distribute.
    for (TCvPWorkspaceLayer l : {cwlDismantledElements, cwlNonDismantlingElements, cwlNonIncludedInDecision})
        LevelFor(l);
    std::set<TQsObject*> decided, unmounted;
    // Without a variant both sets stay empty, so each object lands in `cwlNonIncludedInDecision`.
    if (TCvPTKFlow* flow = FOwner.TKFlow())
        flow->Tables().EnumRows([&](TFlowTable* table, TFlowRow* row) {
            decided.insert(row->Obj());
            if (table->ClassID() == UnmountedTableKey) unmounted.insert(row->Obj());
            return true;
        });
    TCvObjectElements* map = FOwner.ObjectElements();
    if (!map) return;
    for (const auto& [object, ids] : map->ObjIds) {
        // The unmounted table wins: an object with rows both there and in a waste flow table goes
        // to `cwlNonDismantlingElements`.
        const TCvPWorkspaceLayer layer = !decided.count(object)    ? cwlNonIncludedInDecision
                                         : unmounted.count(object) ? cwlNonDismantlingElements
                                                                   : cwlDismantledElements;
        ForEachElementOf(*map, object, [&](TPLElement* e) { Place(e, layer); });
    }
}

// Takes elements whose id has no object, but only from the levels collected below. Unlinked
// elements on other levels of the drawing stay where they are.
void TCvPWorkspaceLayerHandler::MakeUnlinkedLayer() {
    LevelFor(cwlUnlinkedElements);
    TCvObjectElements* map = FOwner.ObjectElements();
    if (!map) return;
    // Facility elements: on their level, or on a planner level of an earlier opening (which took
    // them off that level).
    std::set<int> levels;
    if (const int facility = TCvWorkspace::LayerByName(FOwner.Model(), FacilityLevelName); facility >= 0)
        levels.insert(facility);
    // Entries of -1 stand for layers this document does not have yet.
    for (std::int32_t level : FOwner.DocumentLayers(FOwner.Model()))
        if (level >= 0) levels.insert(level);
    for (const auto& [id, element] : map->Ids)
        if (!map->ObjectOf(id) && levels.count(element->Level())) Place(element, cwlUnlinkedElements);
}

// Driven by the object's own attribute, not by the variant's tables. An element has one level, so
// a flagged object leaves whatever layer it was placed on before.
void TCvPWorkspaceLayerHandler::MakeUnmountedLayer() {
    LevelFor(cwlUnmountedElements);
    TCvObjectElements* map = FOwner.ObjectElements();
    if (!map) return;
    const std::string unmounted = ModelAttGuid("Unmounted");
    for (const auto& [object, ids] : map->ObjIds)
        if (IsModelObject(object->GetQsObjectLink(unmounted), "oiaeYes"))
            ForEachElementOf(*map, object, [&](TPLElement* e) { Place(e, cwlUnmountedElements); });
}

// --- colour sets ---------------------------------------------------------------------------------

void TPLSuite::Paint(TCvPWorkspace& AWorkspace) const {
    // Needs both a model and an object map; without either nothing is coloured.
    TPLFile* model = AWorkspace.Model();
    TCvObjectElements* map = AWorkspace.ObjectElements();
    if (!model || !map) return;
    // Unpacks one byte per component, lowest byte first: 0x0080FF gives 1.0, about 0.5 and 0.0.
    // The fourth component stays 1.0, as transparency is set per element.
    model->StylesManager().ColorTable[SuiteColorIndex] = {(FColor & 0xFF) / 255.0f, ((FColor >> 8) & 0xFF) / 255.0f,
                                                          ((FColor >> 16) & 0xFF) / 255.0f, 1.0f};
    for (TQsObject* object : FObjects)
        ForEachElementOf(*map, object, [&](TPLElement* e) {
            // The element is updated here, while the shared slot still holds this set's colour;
            // the next set will overwrite it.
            e->SetColor(SuiteColorIndex);
            e->SetAlphaValue(FAlpha);
            e->UpdateColor();
        });
}

// The returned reference stays valid when more sets are added, because the vector holds pointers
// and the set itself does not move.
TPLSuite& TPLSuits::Add(std::unique_ptr<TPLSuite> ASuite) {
    FItems.push_back(std::move(ASuite));
    return *FItems.back();
}

// Sets are painted in the order they were added, so an object in two sets ends with the colour of
// the later one.
void TPLSuits::Paint(TCvPWorkspace& AWorkspace) const {
    for (const auto& suite : FItems) suite->Paint(AWorkspace);
}

// --- the command -----------------------------------------------------------------------------------

TCvPWorkspace::TCvPWorkspace() {
    FPriority = cpHigh;
    Events().OnChangeSelection = [this](std::int32_t count) { SelectionChanged(count); };
    MessageBus().Subscribe<TCvPProjectRelease>(this, &TCvPWorkspace::ProjectRelease);
    ReadSourceColors();
}

// Brings the paint flag in line with the stored setting; it does not repaint.
void TCvPWorkspace::ReadSourceColors() {
    if (CvPAppSettings().SourceModelColors())
        FPaintElements.Include(wpeColors);
    else
        FPaintElements.Exclude(wpeColors);
}

TCvPWorkspace::~TCvPWorkspace() {
    // The bus holds a handler bound to this object, so the subscription has to end before the
    // object does.
    MessageBus().Unsubscribe(this);
    // Only the registered instance clears the pointer; destroying another one leaves it alone.
    if (Instance() == this) Instance() = nullptr;
}

// The opening is done on the main thread, whichever thread asks. The name is captured by
// reference, so the call relies on `Synchronize` returning only after the body has run.
void TCvPWorkspace::OpenRoom(const std::string& FileName) {
    if (Dispatcher().IsMainThread())
        DoOpenRoom(FileName);
    else
        Dispatcher().Synchronize([this, &FileName] { DoOpenRoom(FileName); });
}

void TCvPWorkspace::DoOpenRoom(const std::string& FileName) {
    TTraceRec trace = Log::TraceMethod("TCvPWorkspace.OpenRoom");
    DismissSelectionHint();  // it points into the drawing that goes
    TCvWorkspace::DoOpenRoom(FileName);
    // The old handler holds levels of the previous model. It is dropped here and rebuilt only
    // after the room's elements are loaded, since making the layers distributes those elements.
    FLayerHandler.reset();
    if (Room()) {
        Room()->LoadElements(Model(), Model());
        LoadRoomObjects();
    }
    ObjectElements();
    FLayerHandler = std::make_unique<TCvPWorkspaceLayerHandler>(*this);
    FLayerHandler->GetAllLayers();
    SetupViews();
}

void TCvPWorkspace::LoadRoomObjects() {
    // The measurement points and phantoms are shown with the model; a room whose radiation
    // environment cannot be read still opens.
    try {
        // Both loads share one `try`: if the points fail, the phantoms are not loaded either.
        Room()->LoadPoints(Model());
        Room()->LoadPhantoms(Model());
    } catch (const std::exception& e) {
        Log::Exception("TCvPWorkspace.OpenRoom", &e);
    }
}

void TCvPWorkspace::SetupViews() {
    TCADApplication* app = App();
    if (!app) return;
    for (std::int32_t i = 0; i < app->ViewsCount(); ++i) {
        // The `try` is inside the loop, so a view that fails is logged and the next ones are still
        // set up.
        try {
            auto* view = dynamic_cast<TViewPortForm*>(app->GetViewByIndex(i));
            if (!view) continue;
            view->Camera().ChooseProjection(2);
            view->Camera().RotateToOrientation(voIso, 0, 0);
            // Fitting comes last, after the projection and orientation that determine what has to
            // fit.
            if (QToolButton* fit = view->Button(vpFitAll)) fit->click();
        } catch (const std::exception& e) {
            Log::Exception("TCvPWorkspace.OpenRoom", &e);
        }
    }
}

// Looks up without adding an entry; an unknown document gives -1 for each layer.
std::array<std::int32_t, CvPWorkspaceLayerCount> TCvPWorkspace::DocumentLayers(TPLFile* AModel) const {
    auto it = FDocumentLayers.find(AModel);
    return it == FDocumentLayers.end() ? std::array<std::int32_t, CvPWorkspaceLayerCount>{-1, -1, -1, -1, -1}
                                       : it->second;
}

// Takes ownership and destroys the previous sets. Passing null removes the waste flow colouring
// and repaints without it.
void TCvPWorkspace::PaintSuits(std::unique_ptr<TPLSuits> ASuits) {
    FSuits = std::move(ASuits);
    if (FSuits)
        FPaintElements.Include(wpeWasteflows);
    else
        FPaintElements.Exclude(wpeWasteflows);
    RepaintModel();
}

void TCvPWorkspace::SetPaintElements(TCvPWorkspacePaintElements value) {
    // Compared before the flags are replaced, so the setting is written only when the source
    // colours are really switched.
    if (value.Contains(wpeColors) != FPaintElements.Contains(wpeColors))
        CvPAppSettings().SetSourceModelColors(value.Contains(wpeColors));
    FPaintElements = value;
    RepaintModel();
}

// Rebuilds the colours from scratch on each call, so nothing of an earlier painting has to be
// undone separately.
void TCvPWorkspace::RepaintModel() {
    TPLFile* model = Model();
    if (!model) return;
    TColorTable& colors = model->StylesManager().ColorTable;
    // Slot 1 is the white that the loop below gives to the cells.
    colors[0] = colors[1] = TVector4F{1, 1, 1, 1};
    for (TPLElement* e : App()->ElementsManager().GetElements(model->FileId(), TElementTypeSet{etKM3TCell}, false)) {
        try {
            e->SetColor(1);
            e->SetAlphaValue(1.0f);
            e->UpdateColor();
        } catch (const std::exception& ex) {
            Log::Exception("TCvPWorkspace.RepaintModel", &ex);
        }
    }
    // The order matters: the colour sets come after the facilities, so they win on objects
    // coloured by both.
    PaintFacilities(FPaintElements.Contains(wpeColors));
    if (FSuits && FPaintElements.Contains(wpeWasteflows)) FSuits->Paint(*this);
    App()->CommandManager().DrawAll();
}

// Hides the file and then forgets the pointers to it. `ShowFile` has to come first because it
// still needs the model.
void TCvPWorkspace::ClearModel() {
    TPLFile* model = Model();
    if (!model) return;
    ShowFile(model, false);
    FModel = nullptr;
    FWalls = nullptr;
    FObjectElements.reset();
    App()->CommandManager().DrawAll();
}

void TCvPWorkspace::ProjectRelease(TMessageBus2&, const TCvPProjectRelease&) {
    // The variant and the colour sets of its waste flows go with the project model, and so do the
    // room and whatever points into its objects; the model shown belongs to the variant's activation.
    DismissSelectionHint();
    FTKFlow = nullptr;
    FSuits.reset();
    FPaintElements.Exclude(wpeWasteflows);
    ReadSourceColors();
    // Deselecting needs the model, so it precedes `ClearModel`; with no model `ClearSelection`
    // returns at once.
    ClearSelection();
    ReleaseRoom();
    ClearModel();
}

void TCvPWorkspace::ClearSelection() {
    TPLFile* model = Model();
    if (!model) return;
    for (std::int32_t id : model->getSelectedElements()) SelectElement(model->GetElement(id), false);
}

// The count is ignored and the selection is read from the model, which is why the table pages can
// pass 0. An empty selection is announced as no object. Otherwise the first selected cell linked
// to an object is announced, and if none is linked no message goes out.
void TCvPWorkspace::SelectionChanged(std::int32_t) {
    TPLFile* model = Model();
    if (!model) return;
    const std::vector<std::int32_t> selected = model->getSelectedElements();
    if (selected.empty()) {
        ModelObjectSelected(-1);
        return;
    }
    TCvObjectElements* map = ObjectElements();
    if (!map) return;
    for (std::int32_t id : selected)
        if (TKM3TCell* cell = PlantCell(model->GetElement(id)); cell && map->ObjectOf(cell->ModelID)) {
            ModelObjectSelected(cell->ModelID);
            return;
        }
}

// A negative id sends a message with a null object, meaning nothing is selected. An id without an
// object sends nothing.
void TCvPWorkspace::ModelObjectSelected(std::int32_t AModelID) {
    if (AModelID < 0) {
        MessageBus().Send(TPLModelObjectSelected{nullptr, -1});
        return;
    }
    TCvObjectElements* map = ObjectElements();
    if (TQsObject* object = map ? map->ObjectOf(AModelID) : nullptr)
        MessageBus().Send(TPLModelObjectSelected{object, AModelID});
}

// One entry per selected cell, in selection order: an object with two selected cells appears
// twice. Cells without an object are left out.
std::vector<TQsObject*> TCvPWorkspace::SelectedObjects() {
    std::vector<TQsObject*> objects;
    TPLFile* model = Model();
    TCvObjectElements* map = ObjectElements();
    if (!model || !map) return objects;
    for (std::int32_t id : model->getSelectedElements())
        if (TKM3TCell* cell = PlantCell(model->GetElement(id)))
            if (TQsObject* object = map->ObjectOf(cell->ModelID)) objects.push_back(object);
    return objects;
}

// Changes only this object's elements; whatever else is selected stays selected.
void TCvPWorkspace::SelectObject(TQsObject* AObject, bool ASelect) {
    TCvObjectElements* map = ObjectElements();
    if (!map || !AObject) return;
    ForEachElementOf(*map, AObject, [&](TPLElement* e) { SelectElement(e, ASelect); });
}

// Layers in the set are shown and the others hidden, followed by a single redraw. The handler is
// made here if no room opening has done so.
void TCvPWorkspace::ShowQvpLayers(TCvPWorkspaceLayers ALayers) {
    if (!Model()) return;
    if (!FLayerHandler) FLayerHandler = std::make_unique<TCvPWorkspaceLayerHandler>(*this);
    for (int i = 0; i < CvPWorkspaceLayerCount; ++i) {
        const auto layer = static_cast<TCvPWorkspaceLayer>(i);
        if (ALayers.Contains(layer)) {
            if (FLayerHandler->Exists(layer)) ShowLayer(Model(), FLayerHandler->GetLayer(layer), true);
        } else {
            // Hiding goes through `GetLayer`, so a layer not made yet is made first and its
            // elements are moved onto it.
            ShowLayer(Model(), FLayerHandler->GetLayer(layer), false);
        }
    }
    App()->CommandManager().DrawAll();
}

// --- registration ----------------------------------------------------------------------------------

TCvPWorkspace* PlannerWorkspace() { return Instance(); }

// Without an application neither the command nor the table page hooks are set up. Registering does
// not create a workspace; that happens when the command is run.
void RegisterPlannerWorkspaceCmd() {
    TTraceRec trace = Log::TraceMethod("RegisterPlannerWorkspaceCmd");
    TCADApplication* app = App();
    if (!app) return;
    std::unique_ptr<TCommandDef> cd =
        TCommandDef::CreateActionDef(PlannerWorkspaceCommandName, "Talvir", "Отрисовщик Talvir", false);
    cd->Parameters.clear();
    cd->CP = [](const TStringArray&, TCommandDef& def) {
        TCADApplication* a = App();
        if (!a) return;
        TPLCommand* running = nullptr;
        // Running the command again while it is active changes nothing, which keeps a single
        // workspace.
        if (a->Listener().isCommandExist(PlannerWorkspaceCommandName, running)) return;
        auto ws = std::make_unique<TCvPWorkspace>();
        // The plain pointer is taken before the move, because the listener receives ownership and
        // `ws` is null afterwards.
        TCvPWorkspace* raw = ws.get();
        a->Listener().AddCommand(std::move(ws), &def);
        Instance() = raw;
    };
    app->CommandManager().RegisterCommand(std::move(cd), true);
    // The table pages reach the workspace through these.
    TTablePagesWorkspace& pages = TTablePagesFrame::Workspace();
    // The hooks look the workspace up at each call instead of capturing it. They can therefore be
    // set before it exists, and do nothing when there is none.
    pages.SelectionChanged = [] {
        if (TCvPWorkspace* ws = PlannerWorkspace()) ws->SelectionChanged(0);
    };
    pages.ClearSelection = [] {
        if (TCvPWorkspace* ws = PlannerWorkspace()) ws->ClearSelection();
    };
    // Adds the object to the selection; a page that wants it selected alone calls `ClearSelection`
    // first.
    pages.SelectObject = [](TQsObject* object) {
        if (TCvPWorkspace* ws = PlannerWorkspace()) ws->SelectObject(object, true);
    };
    pages.Repaint = [] {
        if (TCvPWorkspace* ws = PlannerWorkspace()) ws->Redraw(false);
    };
}

}  // namespace cvp
