/*
 * Runs a room's drawing: it opens the model, sorts its plant cells onto levels, paints the walls
 * and callouts, and lets go of everything when the room or client leaves. `SetRoom` comes before
 * `OpenRoom`, since opening reads the room's ids and sets its floor elevation. `DoOpenRoom` reuses
 * a model opened earlier or opens it and, unless it is marked as processed, runs `ProcessModel`.
 * The walls pointer, the object map and the saved colours all point at elements of the current
 * model, so `BeforeDeleteElement` must take out each element before it is freed.
 */
#include "workspace/uCvWorkspace.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/ViewSeam.h"
#include "engine/cells/KM3TCell.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsCustomTypes.h"
#include "infrastructure/MessageBus2.h"
#include "infrastructure/CvLogs.h"
#include "platform/Dispatcher.h"
#include "platform/Format.h"
#include "workspace/uCustomRoom.h"
#include "workspace/uCvCad.h"
#include "workspace/uCvConstants.h"
#include "workspace/uCvWorkspaceParams.h"
#include "workspace/uCvWorkspaceSelection.h"
#include "workspace/uWorkspaceObject.h"

#include <algorithm>
#include <cmath>

namespace cvp {
namespace {

// The workspace constructed last is the current one; the reference lets the constructor and
// destructor change the stored pointer.
TCvWorkspace*& Current() {
    static TCvWorkspace* current = nullptr;
    return current;
}

// Shared by all workspaces of the process and run in the order of registration. The list shares
// ownership, so a handler outlives the code that registered it.
std::vector<std::shared_ptr<ICvWorkspaceHandler>>& Handlers() {
    static std::vector<std::shared_ptr<ICvWorkspaceHandler>> handlers;
    return handlers;
}

// Raises when there is no application, so callers use the result without a test.
TCADApplication& App() {
    TCADApplication* app = CADApplication();
    if (!app) throw Exception("TCvWorkspace: no CAD application");
    return *app;
}

const TElementTypeSet PlantCells{etKM3TCell};

std::vector<TKM3TCell*> PlantCellsOf(TPLFile& model) {
    std::vector<TKM3TCell*> cells;
    for (TPLElement* e : App().ElementsManager().GetElements(model.FileId(), PlantCells, false))
        if (auto* cell = dynamic_cast<TKM3TCell*>(e)) cells.push_back(cell);
    return cells;
}

// The facility elements of the room's element list.
template <class F>
void ForEachFacilityElement(TCustomRoom* room, F&& f) {
    // A room without an element list is treated like no room: nothing is visited.
    if (!room || !room->Elements()) return;
    for (TQsObject* o : *room->Elements())
        if (auto* e = dynamic_cast<IFacilityElementLink*>(o)) f(*e);
}

// Walks the attributes from the first: true when a "CLASS" attribute names a wall before "---".
bool IsWalls(const TKM3TCell& cell) {
    // A "CLASS" attribute with another value does not end the walk, so a later one before the
    // separator can still match.
    const TKM3TAttrList& at = cell.Attributes();
    for (int i = 0; i < at.Count(); ++i) {
        const TKM3TAttribute& a = at.GetAttrById(i);
        const std::string name = a.Name();
        if (name == "---") return false;
        if (SameAttrName(name, "CLASS")) {
            const std::string value = VarToStr(a.Value());
            if (value == "Помещения" || value == "Rooms") return true;
        }
    }
    return false;
}

// The value of the first "CLASS" attribute; false when the cell has none.
bool ClassOf(const TKM3TCell& cell, std::string& value) {
    // Unlike `IsWalls`, this does not stop at "---", and the first "CLASS" decides whatever its
    // value is.
    const TKM3TAttrList& at = cell.Attributes();
    for (int i = 0; i < at.Count(); ++i) {
        const TKM3TAttribute& a = at.GetAttrById(i);
        if (SameAttrName(a.Name(), "CLASS")) {
            value = VarToStr(a.Value());
            return true;
        }
    }
    return false;
}

// An existing level of that name is reused, so processing a model again does not add a second one.
int LevelOrNew(TPLFile& file, const std::string& name) {
    const int level = TCvWorkspace::LayerByName(&file, name);
    return level >= 0 ? level : file.AddLevel(name);
}

}  // namespace

// --- the element/object map ---------------------------------------------------------------------

TCvObjectElements::TCvObjectElements(TCvWorkspace& owner) {
    // Without a model both directions stay empty, even when there is a room.
    if (!owner.Model()) return;
    // Cells without a positive id cannot be linked to. Of two cells with the same id, `emplace`
    // keeps the first.
    for (TKM3TCell* cell : PlantCellsOf(*owner.Model()))
        if (cell->ModelID > 0) Ids.emplace(cell->ModelID, cell);
    if (TCustomRoom* room = owner.Room()) {
        TOstrandGuard guard;
        // The whole subtree is read in one call, and the walk below uses only this result to find
        // children. The guard lives until that walk has ended.
        const std::map<TQsObject*, std::vector<TQsObject*>> tree = room->ReadSubtree();
        // Only the objects below the room are added; the room's own links are not.
        for (TQsObject* child : tree.at(room)) AddObject(child, tree);
    }
}

// An object is entered before its children. Since the first owner of an id is kept, an id linked
// by both a parent and its child resolves to the parent.
void TCvObjectElements::AddObject(TQsObject* object, const std::map<TQsObject*, std::vector<TQsObject*>>& tree) {
    if (!object) return;
    std::vector<std::int32_t> ids;
    if (const std::shared_ptr<ITList<int64_t>> links = object->model3DLinks())
        for (int64_t link : *links) ids.push_back(static_cast<std::int32_t>(link));
    AddLinks(object, ids);
    if (auto below = tree.find(object); below != tree.end())
        for (TQsObject* child : below->second) AddObject(child, tree);
}

// Ids are unique per object, but one id may belong to several. If A has {5, 5, 8} and B has {8,
// 9}, A keeps {5, 8} and B keeps {8, 9}, while `ObjectOf` gives A for 8. An empty list creates no
// entry.
void TCvObjectElements::AddLinks(TQsObject* object, const std::vector<std::int32_t>& ids) {
    if (!object || ids.empty()) return;
    std::vector<std::int32_t>& known = ObjIds[object];
    for (std::int32_t id : ids) {
        if (std::find(known.begin(), known.end(), id) == known.end()) known.push_back(id);
        IdsObj.emplace(id, object);
    }
}

TPLElement* TCvObjectElements::ElementOf(std::int32_t id) const {
    auto it = Ids.find(id);
    return it == Ids.end() ? nullptr : it->second;
}

TQsObject* TCvObjectElements::ObjectOf(std::int32_t id) const {
    auto it = IdsObj.find(id);
    return it == IdsObj.end() ? nullptr : it->second;
}

const std::vector<std::int32_t>& TCvObjectElements::IdsOf(TQsObject* object) const {
    // A lasting empty list, so that the returned reference is valid for unknown objects as well.
    static const std::vector<std::int32_t> none;
    auto it = ObjIds.find(object);
    return it == ObjIds.end() ? none : it->second;
}

// Compares addresses only and erases every id that leads to the element. The links between ids and
// objects stay, so `ObjectOf` still answers while `ElementOf` gives null.
void TCvObjectElements::Forget(const TPLElement* element) {
    for (auto it = Ids.begin(); it != Ids.end();) it = it->second == element ? Ids.erase(it) : std::next(it);
}

// --- the command ----------------------------------------------------------------------------------

TCvWorkspace::TCvWorkspace(std::string workspaceFileName)
    : FWorkspaceFileName(std::move(workspaceFileName)), FSelf(std::make_shared<TCvWorkspace*>(this)) {
    FPriority = cpLow;
    TCADApplication& app = App();
    if (!FWorkspaceFileName.empty()) {
        const std::int32_t id = app.OpenFile(FWorkspaceFileName, false, false, false);
        // A negative id means that the document did not open. The workspace then works without
        // one, which is why the other methods test `FWorkspace`.
        FWorkspace = id >= 0 ? app.FileByID(id) : nullptr;
        if (FWorkspace) {
            TColorTable colors{};
            // The document's whole table is copied first, so that replacing entry 1 leaves the
            // other 255 colours as they were.
            for (int i = 0; i < 256; ++i)
                colors[i] = FWorkspace->ElementStyles()->ColorOf(static_cast<std::uint8_t>(i));
            colors[1] = {1, 1, 1, 1};
            FWorkspace->ChangeColorTable(colors);
            app.SetActiveFile(FWorkspace->FileId());
            // Both steps are needed for an empty start: one removes the elements, the other the
            // levels left from an earlier session.
            FWorkspace->Clear();
            ClearLayers();
        }
    }
    app.AppSettings.FilterMode = false;
    Events().OnPaint = [this](IView* view, bool& br) { Paint(view, br); };
    // Called while the element still exists, so its sub-elements can be walked to remove them from
    // the maps.
    Events().OnBeforeDeleteElement = [this](std::int32_t, TPLElement*& e) { BeforeDeleteElement(e); };
    WorkspaceParams().ElementsAlpha = TransparentElementsAlpha;
    MessageBus().Subscribe<TQsAuthDisconnectNotify>(this, &TCvWorkspace::ClientDisconnects, 0);
    Current() = this;
}

TCvWorkspace::~TCvWorkspace() {
    // Messages stop first. Then the shared handle is nulled, which tells a posted `OpenRoom` that
    // its workspace is gone.
    MessageBus().Unsubscribe(this);
    *FSelf = nullptr;
    // A workspace created later may already be the current one, and it must stay so.
    if (Current() == this) Current() = nullptr;
}

TCvWorkspace* CurrentWorkspace() { return Current(); }

void TCvWorkspace::RegisterHandler(std::shared_ptr<ICvWorkspaceHandler> AHandler) {
    if (AHandler) Handlers().push_back(std::move(AHandler));
}

// Built on first use and null without a model. A change of room or model drops it, so callers
// should ask again and not keep the pointer.
TCvObjectElements* TCvWorkspace::ObjectElements() {
    if (!FObjectElements && FModel) FObjectElements = std::make_unique<TCvObjectElements>(*this);
    return FObjectElements.get();
}

// Reading takes the flag: after a change the first call returns true and the next returns false.
bool TCvWorkspace::ObjectModification() {
    const bool value = FObjectModification;
    FObjectModification = false;
    return value;
}

void TCvWorkspace::SetRoom(TCustomRoom* aRoom) {
    FRoom = aRoom;
    // The map names objects of the previous room, so it goes before the test for null and is
    // dropped when the room is cleared too.
    FObjectElements.reset();
    if (!FRoom) return;
    try {
        // the export walks up from the room to its construction: each object's parents read once
        const TQsParentsReuse parents;
        FRoom->ExportToQuorvel(1);
    } catch (const std::exception& e) {
        // A room whose export failed must not stay set. The cause goes to the log, and the caller
        // gets a general message.
        FRoom = nullptr;
        Log::Error("TCvWorkspace.SetRoom", e.what());
        throw Exception("Ошибка экспорта файла k3mb");
    }
}

void TCvWorkspace::SelectElement(TPLElement* aElm, bool aSelect) {
    if (!aElm) return;
    TPLFile* file = App().FileByID(aElm->FileId());
    // The document is called only when the element's state differs from the wanted one, with the
    // same arguments for selecting and deselecting.
    if (file && file->ElementSelected(aElm->ID()) != aSelect) file->SelectElement(aElm->ID(), true);
}

void TCvWorkspace::FitCallouts(IView* aView) {
    if (!FRoom || !FRoom->Points()) return;
    // Points that are not workspace objects have no callout and are passed over.
    for (TQsObject* o : *FRoom->Points())
        if (auto* point = dynamic_cast<TWorkspaceObject*>(o)) point->FitCallout(aView, FWorkspace);
}

void TCvWorkspace::Paint(IView* Sender, bool&) {
    // The pass that finds elements under the cursor must not contain these extra drawings, so
    // selection mode ends here.
    if (!Sender || Sender->ViewOptions().SelectionMode || !FRoom) return;
    Sender->ViewOptions().PassNumber = 0;
    if (!FRoom->ModelOpened()) return;
    if (TCvWorkspaceSelection* selection = WorkspaceSelection()) selection->Draw(Sender);
    FitCallouts(Sender);
    DrawWalls(Sender, true);
}

void TCvWorkspace::OpenRoom(const std::string& FileName) {
    // On the main thread the room is open when the call returns, and errors reach the caller. From
    // another thread the call returns at once, and errors go to `OnOpenRoomError`.
    if (Dispatcher().IsMainThread()) {
        DoOpenRoom(FileName);
        return;
    }
    // The posted work holds only a weak handle, because the workspace may be destroyed before the
    // main thread gets to it.
    std::weak_ptr<TCvWorkspace*> self = FSelf;
    Dispatcher().Post([self, FileName] {
        const std::shared_ptr<TCvWorkspace*> alive = self.lock();
        TCvWorkspace* ws = alive ? *alive : nullptr;
        if (!ws) return;
        try {
            ws->DoOpenRoom(FileName);
        } catch (const std::exception& e) {
            Log::Exception("TCvWorkspace.OpenRoom", &e);
            if (ws->OnOpenRoomError) ws->OnOpenRoomError(FileName, e.what());
        }
    });
}

void TCvWorkspace::DoOpenRoom(const std::string& FileName) {
    TTraceRec trace = Log::TraceMethod("TCvWorkspace.OpenRoom");
    TCADApplication& app = App();
    if (FWorkspace) {
        // The previous room's level is hidden while `FModelName` still names it.
        if (!FModelName.empty()) ShowLayer(FWorkspace, FModelName, false);
        FModelName = FileName;
        // The room may have no level in the workspace document yet, and `ShowLayer` would log it
        // as not found.
        if (LayerByName(FWorkspace, FileName) >= 0) ShowLayer(FWorkspace, FileName, true);
    } else {
        FModelName = FileName;
    }
    // The previous model is only hidden. It stays open in `FOpenedModels`, so returning to it
    // needs no second loading.
    if (FModel) {
        FModel->ClearSelection();
        ShowFile(FModel, false);
    }
    // Both refer to elements of the previous model and must not survive the change of `FModel`.
    FWalls = nullptr;
    FObjectElements.reset();
    auto opened = FOpenedModels.find(FileName);
    if (opened != FOpenedModels.end()) {
        FModel = opened->second;
        ShowFile(FModel, true);
    } else {
        const std::int32_t id = app.OpenFile(FileName, false, false, false);
        TPLFile* model = id >= 0 ? app.FileByID(id) : nullptr;
        if (!model) throw Exception("Не удалось открыть файл модели \"" + FileName + "\"");
        FModel = model;
        // Made even when the model was processed before, so that the level exists whichever way
        // the model came.
        LevelOrNew(*FModel, WallsLevelName);
        // The mark is stored per room, so without a room a newly opened model is processed.
        const bool processed = FRoom && ReadModelDrawingProcessed(FRoom->modelId3d(), FRoom->guidText());
        if (!processed) ProcessModel();
        // Recorded only after processing succeeded; a model whose processing raised goes through
        // the opening branch again on the next try.
        FOpenedModels.emplace(FileName, FModel);
    }
    // `ProcessModel` sets the walls itself. For a reused or already processed model they are found
    // by their level, and the last element there is taken.
    if (!FWalls) {
        const std::vector<TPLElement*> walls = FModel->GetElementsByLevel(WallsLevelName);
        if (!walls.empty()) FWalls = walls.back();
    }
    // The parent's "LevelElevation" comes first and is scaled by 1000, so "-4.2" gives -4200. If
    // it is missing or not a number, the lowest Z of the walls is used, then that of the whole
    // model, both without scaling.
    if (FRoom) {
        double elevation = 0;
        TQsObject* parent = FRoom->parent();
        const std::string text = parent ? QsVariantToText(parent->GetValue("LevelElevation")) : std::string();
        if (!text.empty() && TryStrToFloat(text, elevation))
            FRoom->FloorElevation = static_cast<std::int32_t>(std::nearbyint(elevation * 1000));
        else if (FWalls)
            FRoom->FloorElevation = static_cast<std::int32_t>(std::nearbyint(FWalls->Range().Zmin));
        else
            FRoom->FloorElevation = static_cast<std::int32_t>(std::nearbyint(FModel->GetRange().Zmin));
    }
    // The walls stay hidden as ordinary elements, because `DrawWalls` draws them separately.
    ShowLayer(FModel, WallsLevelName, false);
    ShowLayer(FModel, HiddenLevelName, false);
    if (FRoom) FRoom->SetModelOpened(true);
    // Taken after processing, so that the recorded elements are those the handlers left in the
    // model.
    SaveOriginalColors();
    const TRange3D range = FModel->GetRange();
    const double diagonal = std::sqrt(std::pow(range.Xmax - range.Xmin, 2) + std::pow(range.Ymax - range.Ymin, 2) +
                                      std::pow(range.Zmax - range.Zmin, 2));
    // Grows with the model but not below 2: extents of 30000, 40000 and 0 give a diagonal of 50000
    // and a size of 2.5, while a diagonal of 20000 would give 1 and is raised to 2.
    WorkspaceParams().LabelSize = std::max(diagonal / 20000, 2.0);
    WorkspaceParams().ModelFloorZ = range.Zmin - 1000;
    // Comes last, when the model and room that the selection receives are final.
    if (TCvWorkspaceSelection* selection = WorkspaceSelection()) selection->SetParams(FModel, FWorkspace, FRoom);
}

void TCvWorkspace::ProcessModel() {
    // The levels the handlers protect are this model's.
    FProtectedLevels.clear();
    // Runs before the cells are collected and sorted, since this is where the handlers can
    // register the levels to protect.
    for (const auto& h : Handlers()) h->Prepare(*this);
    // The first protected level gets the name of the axes level, or level 0 when nothing is
    // protected. The range test covers a number outside the model's level list.
    const int axes = FProtectedLevels.empty() ? 0 : FProtectedLevels.front();
    if (axes >= 0 && axes < static_cast<int>(FModel->LevelsInfo().Levels.size()))
        FModel->LevelsInfo().Levels[static_cast<std::size_t>(axes)].Name = AxesLevelName;
    const std::vector<TKM3TCell*> cells = PlantCellsOf(*FModel);
    const int walls = LevelOrNew(*FModel, WallsLevelName);
    for (TKM3TCell* cell : cells) {
        // Only the first matching cell becomes the walls; later ones are treated like other cells
        // in the loop below.
        if (!IsWalls(*cell)) continue;
        cell->SetLevel(static_cast<std::uint16_t>(walls));
        cell->SetIsVisible(false);
        FModel->SaveElement(*cell, false);
        FWalls = cell;
        cell->SetAlphaValue(1.0f);
        break;
    }
    const int hidden = LevelOrNew(*FModel, HiddenLevelName);
    const int facility = LevelOrNew(*FModel, FacilityLevelName);
    for (TKM3TCell* cell : cells) {
        if (cell == FWalls) continue;
        // A cell that a handler placed on a protected level stays there, whatever its class says.
        if (std::find(FProtectedLevels.begin(), FProtectedLevels.end(), cell->Level()) != FProtectedLevels.end())
            continue;
        std::string cls;
        // Without a class there is nothing to sort by, so the cell keeps its level.
        if (!ClassOf(*cell, cls)) continue;
        if (std::find(HiddenClasses.begin(), HiddenClasses.end(), cls) != HiddenClasses.end()) {
            cell->SetLevel(static_cast<std::uint16_t>(hidden));
            cell->SetIsVisible(false);
            FModel->SaveElement(*cell, false);
        }
        // Tests the level, not the class, so a cell moved just above is not moved on to the
        // facility level. One that was already on the hidden level stays there too.
        if (cell->Level() != hidden) {
            cell->SetLevel(static_cast<std::uint16_t>(facility));
            FModel->SaveElement(*cell, false);
        }
    }
    for (const auto& h : Handlers()) h->Execute(*this);
    // The handlers may have replaced cells: a map built before them would name freed elements.
    FObjectElements.reset();
    if (!FModel->Save()) throw Exception("Не удалось сохранить файл модели \"" + FModel->FileName() + "\"");
    // Marked only after the save succeeded. After a failed save the mark is not written, and the
    // next opening does the work again.
    if (FRoom) WriteModelDrawingProcessed(FRoom->modelId3d(), FRoom->guidText(), true);
}

void TCvWorkspace::Disconnect() {
    if (!FWorkspace) return;
    for (const auto& [name, model] : FOpenedModels) {
        // Each opened model may have a level of its own name in the workspace document. Its
        // elements are deleted before the level is removed.
        const int level = LayerByName(FWorkspace, name);
        if (level < 0) continue;
        for (TPLElement* e : FWorkspace->GetElementsByLevel(name)) FWorkspace->DeleteElement(e->ID());
        FWorkspace->RemoveLevel(level);
    }
    // A later opening asks the application for the file again instead of using these pointers.
    FOpenedModels.clear();
    ClearLayers();
    FRoom = nullptr;
    FObjectElements.reset();
    FWorkspace->Clear();
    FModelName.clear();
    RemoveCommands();
    App().ClearHandles();
}

void TCvWorkspace::ReleaseRoom() {
    TTraceRec trace = Log::TraceMethod("TCvWorkspace.ReleaseRoom");
    if (FModel) FModel->ClearSelection();
    // The selection lets go first, while the room and its objects are still there. Then the maps
    // that name those objects are emptied; the model itself stays open.
    if (TCvWorkspaceSelection* selection = WorkspaceSelection()) selection->Release();
    FObjectElements.reset();
    TVexaCad::ForgetObjects();
    FRoom = nullptr;
}

void TCvWorkspace::ClientDisconnects(TMessageBus2&, const TQsAuthDisconnectNotify& msg) {
    // Before the client's stores are emptied (its own handler runs at the default priority).
    if (msg.Value == 1) ReleaseRoom();
}

void TCvWorkspace::ClearSelection(bool aClearFocusedObj, bool aUnfocusFocusedObj) {
    TTraceRec trace = Log::TraceMethod("TCvWorkspace.ClearSelection");
    if (FModel) FModel->ClearSelection();
    if (FWorkspace) FWorkspace->ClearSelection();
    TCvWorkspaceSelection* selection = WorkspaceSelection();
    if (selection) {
        // The focus is taken off before `Clear`, which may drop the selection's reference to the
        // focused object.
        if (aUnfocusFocusedObj)
            if (auto* focused = dynamic_cast<TWorkspaceObject*>(selection->FocusedObject())) focused->SetFocused(false);
        selection->Clear(aClearFocusedObj);
    }
    // Done without a selection too, so all facility elements of the room end up opaque.
    ForEachFacilityElement(FRoom, [](IFacilityElementLink& e) { e.SetAlpha(1.0f); });
}

void TCvWorkspace::DrawWalls(IView* aView, bool) {
    if (!FWalls || !FShowWalls || !aView) return;
    // The walls cell was made invisible during processing, so this direct call is what shows it,
    // and `FShowWalls` switches it.
    FWalls->DrawConstruction(App().RenderSettings, aView->ViewOptions(), false, true);
}

void TCvWorkspace::ShowLayer(TPLFile* aPLFile, const std::string& aName, bool aState) {
    TTraceRec trace = Log::TraceMethod("TCvWorkspace.ShowLayer");
    // A missing file or name gives -1. Nothing is switched then, but the log entry and the redraw
    // still happen.
    const int level = aPLFile ? LayerByName(aPLFile, aName) : -1;
    // The drawing announces it to the windows.
    if (level >= 0) aPLFile->ShowLevels({level}, aState);
    Log::Write("Слой " + aName + (level < 0 ? " не найден" : aState ? " показан" : " скрыт"));
    App().CommandManager().DrawAll();
}

void TCvWorkspace::ShowLayer(TPLFile* aPLFile, int aNumber, bool aState) {
    TTraceRec trace = Log::TraceMethod("TCvWorkspace.ShowLayer");
    // Shown in every view, whatever switch was off; the drawing announces it to the windows.
    if (aPLFile) aPLFile->ShowLevels({aNumber}, aState);
}

int TCvWorkspace::LayerByName(const TPLFile* aPLFile, const std::string& aName) {
    if (!aPLFile) return -1;
    // Removed levels can remain in the list with `Exist` off, and their names must not match. The
    // result is the level's number, not its place in the list.
    for (const TLevelInfo& l : const_cast<TPLFile*>(aPLFile)->LevelsInfo().Levels)
        if (l.Exist && l.Name == aName) return l.Number;
    return -1;
}

void TCvWorkspace::ClearLayers() {
    if (!FWorkspace) return;
    TLevelsInfo& info = FWorkspace->LevelsInfo();
    // Goes from the top down, so a removal does not affect the numbers still to come. Level 0 is
    // kept as the active one.
    for (int i = static_cast<int>(info.Levels.size()) - 1; i > 0; --i) FWorkspace->RemoveLevel(i);
    // Cuts off entries that are still in the list after the removal, so that new levels are
    // numbered from 1 again.
    if (info.Levels.size() > 1) info.Levels.resize(1);
    FWorkspace->SetActiveLevel(0);
}

void TCvWorkspace::ShowFile(TPLFile* aFile, bool aShow) {
    if (!aFile) return;
    if (TFileNode* node = App().FileNodeByFileId(aFile->FileId())) node->Visible = aShow;
}

void TCvWorkspace::SaveOriginalColors() {
    TTraceRec trace = Log::TraceMethod("TCvWorkspace.ReadOriginalColors");
    FOriginalColors.clear();
    FOriginalColorIndex.clear();
    if (!FModel) return;
    // Only elements without parts are recorded, since the colours are restored on them one by one.
    // A complex element that has no parts is recorded itself.
    std::function<void(TPLElement*)> record = [&](TPLElement* e) {
        auto* complex = dynamic_cast<TPLComplexElement*>(e);
        if (complex && complex->Count() > 0) {
            for (int i = 0; i < complex->Count(); ++i) record(complex->GetSubElement(i));
            return;
        }
        // The index is the list's size before the append, so the first element gets 0. An element
        // met twice keeps its first entry and colour.
        if (FOriginalColorIndex.emplace(e, FOriginalColors.size()).second)
            FOriginalColors.emplace_back(e, e->ColorValue());
    };
    for (TKM3TCell* cell : PlantCellsOf(*FModel)) record(cell);
}

void TCvWorkspace::PaintFacilities(bool aOriginalColor) {
    // The recorded elements are written to without a test, which relies on `BeforeDeleteElement`
    // having removed the deleted ones.
    for (auto& [element, color] : FOriginalColors)
        element->SetColorValue(aOriginalColor ? color : UniformFacilityColor);
}

bool TCvWorkspace::ElementsTransparency() const { return WorkspaceParams().ElementsAlpha < 1.0f; }

void TCvWorkspace::SetElementsTransparency(bool value) {
    // The setting is also the state that `ElementsTransparency` reads; there is no separate flag
    // to keep in step.
    WorkspaceParams().ElementsAlpha = value ? TransparentElementsAlpha : 1.0f;
    // Switching on affects only elements with an active fragment, while switching off makes every
    // facility element opaque.
    ForEachFacilityElement(FRoom, [value](IFacilityElementLink& e) {
        if (!value)
            e.SetAlpha(1.0f);
        else if (e.HasActiveFragment())
            e.SetAlpha(TransparentElementsAlpha);
    });
}

void TCvWorkspace::AddCommandToList(const std::string& cn) {
    // Each name is kept once, so `RemoveCommands` handles a command a single time.
    if (std::find(CommandNames.begin(), CommandNames.end(), cn) == CommandNames.end()) CommandNames.push_back(cn);
}

void TCvWorkspace::RemoveCommands() {
    TPLListener& listener = App().Listener();
    for (const std::string& name : CommandNames) {
        TPLCommand* cmd = nullptr;
        // A command may have been removed elsewhere already, so its presence is checked before the
        // removal.
        if (listener.isCommandExist(name, cmd)) listener.RemoveCommand(name);
    }
    CommandNames.clear();
}

void TCvWorkspace::Redraw(bool aClearHandles) {
    // The handles go before the redraw, so that this same drawing no longer uses them.
    if (aClearHandles) App().ClearHandles();
    App().CommandManager().DrawAll();
}

void TCvWorkspace::SetPointsAlpha(double Value) { WorkspaceParams().PointsAlpha = Value; }

void TCvWorkspace::BeforeDeleteElement(TPLElement* element) {
    if (!element) return;
    TVexaCad::GetInstance().RemoveFromVexaDicts(element);
    // The map is corrected in place and not dropped, because building it again would read the
    // room's whole subtree.
    if (FObjectElements) FObjectElements->Forget(element);
    if (element == FWalls) FWalls = nullptr;
    // The saved colours are kept for the parts of a complex element, so the walk must reach every
    // part below the deleted one.
    std::function<void(const TPLElement*)> forget = [&](const TPLElement* e) {
        FOriginalColorIndex.erase(e);
        if (const auto* complex = dynamic_cast<const TPLComplexElement*>(e))
            for (int i = 0; i < complex->Count(); ++i) forget(complex->GetSubElement(i));
    };
    forget(element);
    // The index now lacks the deleted elements, and the list is filtered to match it.
    std::erase_if(FOriginalColors, [&](const auto& entry) { return !FOriginalColorIndex.count(entry.first); });
    // The positions have shifted and are written again. With a, b and c at 0, 1 and 2, deleting b
    // moves c from 2 to 1.
    for (std::size_t i = 0; i < FOriginalColors.size(); ++i) FOriginalColorIndex[FOriginalColors[i].first] = i;
}

}  // namespace cvp
