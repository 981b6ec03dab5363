/*
 * Keeps the lists of selected room objects and the focused object in step with the selection of
 * cells in the model document. Objects report their own state through `SelectObject`, while picks
 * in the drawing raise a flag that the next mouse-up turns into rebuilt lists, one focused object
 * and one message on the bus. `SetParams` has to follow activation, because both activation and
 * deactivation reset the flag that lets picks count. Callers can batch element changes between
 * `BeginSelect` and `EndSelect`, or silence messages with the `StopPublish` and `ReturnPublish`
 * pair.
 */
#include "workspace/uCvWorkspaceSelection.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "infrastructure/CvLogs.h"
#include "infrastructure/MessageBus2.h"
#include "workspace/uCustomRoom.h"
#include "workspace/uCvCad.h"
#include "workspace/uCvConstants.h"
#include "workspace/uWorkspaceObject.h"

#include <algorithm>

namespace cvp {
namespace {

// Returned by reference so that the constructor and destructor can assign the pointer; the last
// command built wins.
TCvWorkspaceSelection*& Instance() {
    static TCvWorkspaceSelection* instance = nullptr;
    return instance;
}

bool Contains(const std::vector<TQsObject*>& list, const TQsObject* o) {
    return std::find(list.begin(), list.end(), o) != list.end();
}

// Adding twice or removing an absent object changes nothing. New objects go to the end, so the
// front is the one selected longest.
void Include(std::vector<TQsObject*>& list, TQsObject* o, bool include) {
    auto it = std::find(list.begin(), list.end(), o);
    if (include && it == list.end()) list.push_back(o);
    if (!include && it != list.end()) list.erase(it);
}

// Null, or an object that is not a `TWorkspaceObject`, fails the cast and counts as `Other`.
TWorkspaceObjectKind KindOf(const TQsObject* o) {
    const auto* w = dynamic_cast<const TWorkspaceObject*>(o);
    return w ? w->Kind() : TWorkspaceObjectKind::Other;
}

std::string BoolText(bool value) { return value ? "-1" : "0"; }

}  // namespace

TCvWorkspaceSelection* WorkspaceSelection() { return Instance(); }

void RegisterWorkspaceSelectionCmd() {
    TTraceRec trace = Log::TraceMethod("RegisterWorkspaceSelectionCmd");
    TCADApplication* app = CADApplication();
    if (!app) return;
    std::unique_ptr<TCommandDef> cd =
        TCommandDef::CreateActionDef(WorkspaceSelectionCommandName, "Corvane", "Выделение объектов", false);
    cd->Parameters.clear();
    cd->CP = [](const TStringArray&, TCommandDef& def) {
        TCADApplication* a = CADApplication();
        if (!a) return;
        TPLCommand* running = nullptr;
        // A second start while the command runs does nothing, so the current lists and focus
        // survive.
        if (a->Listener().isCommandExist(WorkspaceSelectionCommandName, running)) return;
        a->Listener().AddCommand(std::make_unique<TCvWorkspaceSelection>(), &def);
    };
    app->CommandManager().RegisterCommand(std::move(cd), true);
}

TCvWorkspaceSelection::TCvWorkspaceSelection() {
    TTraceRec trace = Log::TraceMethod("TCvWorkspaceSelection.Create");
    Instance() = this;
    FPriority = cpLow;
    Events().OnDataMBUp = [this](IView* view, TShiftState shift, std::int32_t, std::int32_t, TVector3D&, bool&) {
        DataMBUp(view, shift);
    };
    Events().OnActivateCommand = [this] {
        TTraceRec t = Log::TraceMethod("TCvWorkspaceSelection.Activate");
        FActivated = false;
    };
    // Deactivation also takes the command off the listener, by name and only if it is still there.
    // The next start therefore builds a fresh object, which needs `SetParams` again.
    Events().OnDeactivateCommand = [this] {
        TTraceRec t = Log::TraceMethod("TCvWorkspaceSelection.Deactivate");
        FActivated = false;
        // The listener keeps a command removed inside its own handler until the dispatch returns.
        TCADApplication* app = CADApplication();
        TPLCommand* running = nullptr;
        if (app && app->ListenerAlive() && app->Listener().isCommandExist(WorkspaceSelectionCommandName, running))
            app->Listener().RemoveCommand(WorkspaceSelectionCommandName);
    };
    // Only raises a flag: the lists are rebuilt once at mouse-up, however many elements one pick
    // changes.
    Events().OnChangeSelection = [this](std::int32_t) {
        if (FActivated) FSelectionChanged = true;
    };
    MessageBus().Subscribe<TWorkspaceObject>(this, &TCvWorkspaceSelection::DeleteWorkspaceObject, 100);
}

TCvWorkspaceSelection::~TCvWorkspaceSelection() {
    TTraceRec trace = Log::TraceMethod("TCvWorkspaceSelection.Destroy");
    MessageBus().Unsubscribe(this);
    // If B was created after A, destroying A must leave the pointer on B.
    if (Instance() == this) Instance() = nullptr;
}

void TCvWorkspaceSelection::SetParams(TPLFile* aModel, TPLFile* aWorkspace, TCustomRoom* aRoom) {
    TTraceRec trace = Log::TraceMethod("TCvWorkspaceSelection.Init");
    // Runs before the new model and room are stored, so objects of the previous room are
    // deselected first.
    Clear(true);
    FModel = aModel;
    FWorkspace = aWorkspace;
    FRoom = aRoom;
    // Picks in the drawing count only with both a model and a room.
    FActivated = aModel && aRoom;
}

void TCvWorkspaceSelection::Release() {
    TTraceRec trace = Log::TraceMethod("TCvWorkspaceSelection.Release");
    // `Clear` merely forgets the focused object, so its focus flag has to be taken off before that
    // call.
    if (auto* focused = dynamic_cast<TWorkspaceObject*>(FFocusedObject)) focused->SetFocused(false);
    Clear(true);
    // `Clear` takes out only what the four kind lists hold; objects of kind `Other` leave the
    // selection here.
    SelectedObjects.clear();
    FSelectElements.clear();
    FSelectionChanged = false;
    FModel = nullptr;
    FWorkspace = nullptr;
    FRoom = nullptr;
    FActivated = false;
}

// Acts only when the element's state differs from the wanted one, so repeating a request has no
// effect. A null element or a file the application does not find is ignored.
void TCvWorkspaceSelection::ApplyElementSelection(TPLElement* aElm, bool aSelect) {
    TCADApplication* app = CADApplication();
    TPLFile* file = app && aElm ? app->FileByID(aElm->FileId()) : nullptr;
    if (file && file->ElementSelected(aElm->ID()) != aSelect) file->SelectElement(aElm->ID(), true);
}

void TCvWorkspaceSelection::SelectElement(TPLElement* aElm, bool aSelect) {
    if (!aElm) return;
    if (!FSelect) {
        ApplyElementSelection(aElm, aSelect);
        return;
    }
    // Within a batch the last request per element wins: select then deselect leaves one entry
    // holding false.
    auto it = std::find_if(FSelectElements.begin(), FSelectElements.end(),
                           [aElm](const auto& entry) { return entry.first == aElm; });
    if (it != FSelectElements.end())
        it->second = aSelect;
    else
        FSelectElements.emplace_back(aElm, aSelect);
}

void TCvWorkspaceSelection::SelectObject(TQsObject* aObj, bool aSelect) {
    if (!aObj) return;
    switch (KindOf(aObj)) {
        case TWorkspaceObjectKind::FacilityElement: Include(Elements, aObj, aSelect); break;
        case TWorkspaceObjectKind::Fragment: Include(Fragments, aObj, aSelect); break;
        case TWorkspaceObjectKind::MeasurePoint: Include(Points, aObj, aSelect); break;
        case TWorkspaceObjectKind::Phantom: Include(Phantoms, aObj, aSelect); break;
        case TWorkspaceObjectKind::Other: break;
    }
    // Objects of kind `Other` have no list of their own but still join the common one.
    Include(SelectedObjects, aObj, aSelect);
    // Inside a batch the lists change at once and only the message waits for `EndSelect`.
    if (!FSelect && FPublish) Publish();
}

// Batches do not nest: a second call joins the open batch, and the first `EndSelect` closes it.
void TCvWorkspaceSelection::BeginSelect() {
    if (FSelect) return;
    TTraceRec trace = Log::TraceMethod("TCvWorkspaceSelection.BeginSelect");
    FSelect = true;
    FSelectElements.clear();
}

void TCvWorkspaceSelection::EndSelect() {
    if (!FSelect) return;
    TTraceRec trace = Log::TraceMethod("TCvWorkspaceSelection.EndSelect");
    for (const auto& [element, state] : FSelectElements) ApplyElementSelection(element, state);
    if (FPublish) Publish();
    FSelect = false;
}

// Calls nest through the stack. Starting from true, two stops push true and then false; the first
// return restores false and only the second restores true.
void TCvWorkspaceSelection::StopPublish() {
    TTraceRec trace = Log::TraceMethod("TCvWorkspaceSelection.StopPublish");
    FPublishStack.push(FPublish);
    FPublish = false;
}

// Restores the flag without sending anything, so a caller that changed the selection must publish
// itself. An unmatched call leaves the flag as it is.
void TCvWorkspaceSelection::ReturnPublish() {
    TTraceRec trace = Log::TraceMethod("TCvWorkspaceSelection.ReturnPublish");
    if (!FPublishStack.empty()) {
        FPublish = FPublishStack.top();
        FPublishStack.pop();
    }
    Log::Write("Publish = " + BoolText(FPublish));
}

void TCvWorkspaceSelection::Publish() { MessageBus().Send<TCvWorkspaceSelection>(*this); }

void TCvWorkspaceSelection::Clear(bool aClearFocusedObj) {
    TTraceRec trace = Log::TraceMethod("TCvWorkspaceSelection.Clear(" + BoolText(aClearFocusedObj) + ")");
    StopPublish();
    for (std::vector<TQsObject*>* list : {&Points, &Elements, &Fragments, &Phantoms}) {
        // Deselecting an object can call back into `SelectObject`, which erases from this very
        // list, so the loop walks a copy.
        const std::vector<TQsObject*> copy = *list;
        for (TQsObject* o : copy)
            if (auto* w = dynamic_cast<TWorkspaceObject*>(o)) w->SetSelected(false);
        for (TQsObject* o : copy) Include(SelectedObjects, o, false);
        list->clear();
    }
    if (aClearFocusedObj) FFocusedObject = nullptr;
    ReturnPublish();
}

// Lets go of an object announced on the bus: focus first, then selection, then every list, so no
// pointer to it stays here.
void TCvWorkspaceSelection::DeleteWorkspaceObject(TMessageBus2&, TWorkspaceObject& Obj) {
    if (FFocusedObject == &Obj || Obj.Focused()) {
        Obj.SetFocused(false);
        if (FFocusedObject == &Obj) FFocusedObject = nullptr;
    }
    Obj.SetSelected(false);
    // The kinds' setters report to SelectObject; the base setter does not, so the lists drop it here.
    for (std::vector<TQsObject*>* list : {&Points, &Elements, &Fragments, &Phantoms, &SelectedObjects})
        Include(*list, &Obj, false);
}

void TCvWorkspaceSelection::ReadModelSelection() {
    TCADApplication* app = CADApplication();
    if (!app || !FModel) return;
    const TElementsArray selected =
        app->ElementsManager().GetSelectedElements(FModel->FileId(), TElementTypeSet{etKM3TCell}, false, true);
    Elements.clear();
    // Number of the existing axes level, or -1 when the model has none, which turns the test below
    // off.
    const int axes = [&] {
        for (const TLevelInfo& l : FModel->LevelsInfo().Levels)
            if (l.Exist && l.Name == AxesLevelName) return static_cast<int>(l.Number);
        return -1;
    }();
    for (TPLElement* e : selected) {
        if (axes >= 0 && e->Level() == axes) {
            // Elements on the axes level are deselected again and never reach the object lists.
            SelectElement(e, false);
            continue;
        }
        TQsObject* o = GetElementObject(e);
        if (o && KindOf(o) == TWorkspaceObjectKind::FacilityElement) {
            Include(Elements, o, true);
            Include(SelectedObjects, o, true);
        }
    }
}

void TCvWorkspaceSelection::DataMBUp(IView*, TShiftState Shift) {
    if (!FSelectionChanged) return;
    StopPublish();
    // Copied because deselecting a fragment may shorten `Fragments` during the loops below.
    const std::vector<TQsObject*> fragments = Fragments;
    // Every fragment leaves edit mode and loses focus; without Ctrl it is deselected too.
    const auto release = [](TQsObject* f, bool deselect) {
        if (auto* link = dynamic_cast<IFacilityFragmentLink*>(f); link && link->InEdit()) link->SetInEdit(false);
        if (auto* w = dynamic_cast<TWorkspaceObject*>(f)) {
            w->SetFocused(false);
            if (deselect) w->SetSelected(false);
        }
    };
    if (Shift.Contains(ssCtrl)) {
        for (TQsObject* f : fragments) release(f, false);
        if (auto* focused = dynamic_cast<TWorkspaceObject*>(FFocusedObject)) focused->SetFocused(false);
    } else {
        for (TQsObject* f : fragments) release(f, true);
        // Without Ctrl the selection starts over: points, phantoms and earlier elements drop out,
        // and `ReadModelSelection` adds back the facility elements picked in the model.
        SelectedObjects = Fragments;
    }
    ReadModelSelection();
    // Focus stays on its object while that is still selected; otherwise it moves to the first
    // selected one, or to none.
    if (!SelectedObjects.empty() && !Contains(SelectedObjects, FFocusedObject))
        FFocusedObject = SelectedObjects.front();
    else if (SelectedObjects.empty())
        FFocusedObject = nullptr;
    if (auto* focused = dynamic_cast<TWorkspaceObject*>(FFocusedObject)) focused->SetFocused(true);
    ReturnPublish();
    // Sent directly, whatever the restored flag says, once lists and focus agree.
    Publish();
    // Cleared last, so changes raised by the steps above do not start another round at the next
    // mouse-up.
    FSelectionChanged = false;
}

// The focused object is drawn once, in the highlight colour, and both loops skip it. A fragment is
// also skipped while its parent is selected; one without a parent is drawn.
void TCvWorkspaceSelection::Draw(IView* aView) {
    auto* focused = dynamic_cast<TWorkspaceObject*>(FFocusedObject);
    if (focused) focused->Draw(aView, HighlightColor);
    for (TQsObject* o : Fragments) {
        auto* w = dynamic_cast<TWorkspaceObject*>(o);
        auto* link = dynamic_cast<IFacilityFragmentLink*>(o);
        if (!w || !link || w == focused) continue;
        if (TWorkspaceObject* parent = link->ParentObj(); parent && parent->Selected()) continue;
        w->Draw(aView, link->HighlightColor());
    }
    for (TQsObject* o : Phantoms) {
        auto* w = dynamic_cast<TWorkspaceObject*>(o);
        if (w && w != focused && w->Selected()) w->Draw(aView, LinkedColor);
    }
}

}  // namespace cvp
