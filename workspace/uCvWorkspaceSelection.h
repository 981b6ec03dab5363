#pragma once
// `TCvWorkspaceSelection`: the resident command ("Workspace selection") that keeps the room
// workspace's selection as `Ostrand` objects: the selected facility elements, fragments,
// measurement points and phantoms, the focused one, and the drawing elements to select to show
// them. Element selections may be batched (`BeginSelect` ... `EndSelect`); every change of the
// object selection is published on the bus (message type `TCvWorkspaceSelection`, the command
// itself) unless publishing is suspended (`StopPublish` / `ReturnPublish`, a stack).
//
// The workspace objects reach the running instance through `WorkspaceSelection()`, which is null
// before the command starts and after it ends.
#include "engine/app/commands/PCommand.h"
#include "engine/foundation/Types3D.h"

#include <map>
#include <memory>
#include <stack>
#include <vector>

namespace cvp {

class IView;
class TCustomRoom;
class TMessageBus2;
class TPLElement;
class TPLFile;
class TQsObject;
class TWorkspaceObject;

inline constexpr const char* WorkspaceSelectionCommandName = "Workspace selection";

class TCvWorkspaceSelection : public TPLCommand {
public:
    TCvWorkspaceSelection();
    ~TCvWorkspaceSelection() override;

    void SetParams(TPLFile* aModel, TPLFile* aWorkspace, TCustomRoom* aRoom);
    // The room's objects are about to go: the selection lets go of every object and document it
    // holds (the objects are still alive) and waits for the next SetParams.
    void Release();
    void SelectElement(TPLElement* aElm, bool aSelect);
    void SelectObject(TQsObject* aObj, bool aSelect);
    void BeginSelect();
    void EndSelect();
    void StopPublish();
    void ReturnPublish();
    void Publish();
    void Clear(bool aClearFocusedObj);
    void Draw(IView* aView);
    // The bus handler of a workspace object about to be deleted.
    void DeleteWorkspaceObject(TMessageBus2& bus, TWorkspaceObject& Obj);

    TQsObject* FocusedObject() const { return FFocusedObject; }
    void SetFocusedObject(TQsObject* value) { FFocusedObject = value; }
    bool Activated() const { return FActivated; }
    bool Publishing() const { return FPublish; }
    bool InBatch() const { return FSelect; }

    std::vector<TQsObject*> Points;
    std::vector<TQsObject*> Elements;
    std::vector<TQsObject*> Fragments;
    std::vector<TQsObject*> Phantoms;
    std::vector<TQsObject*> SelectedObjects;

private:
    void DataMBUp(IView* Sender, TShiftState Shift);
    void ReadModelSelection();
    // Toggles the element in its document when its state there differs from aSelect.
    static void ApplyElementSelection(TPLElement* aElm, bool aSelect);

    TQsObject* FFocusedObject = nullptr;
    TPLFile* FModel = nullptr;
    TPLFile* FWorkspace = nullptr;
    TCustomRoom* FRoom = nullptr;
    bool FActivated = false;
    bool FSelect = false;
    std::vector<std::pair<TPLElement*, bool>> FSelectElements;  // in request order, last wins
    bool FSelectionChanged = false;
    bool FPublish = true;
    std::stack<bool> FPublishStack;
};

// Registers "Workspace selection" (category "Corvane"); its launch starts one instance.
void RegisterWorkspaceSelectionCmd();
// The running instance, or null.
TCvWorkspaceSelection* WorkspaceSelection();

}  // namespace cvp
