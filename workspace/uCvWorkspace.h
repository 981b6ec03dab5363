#pragma once
// `TCvWorkspace`: the CAD command that turns a drawing holding a room's 3D model into the room
// workspace. It opens each model file once while the program runs (switching rooms only hides and
// shows documents); the first time a room is ever processed (a flag per room in "content.ini") it
// sorts the model's plant cells onto the levels "Стены", "Скрываемые элементы", "Элементы ОИАЭ"
// and "Строительные оси", runs the registered handlers and saves the model; it draws the room's
// overlay, records the model's colours for uniform painting, controls the transparency of facility
// elements and builds on request the map between model ids, elements and the room's objects.
//
// `OpenRoom` may be called from any thread: off the main thread it is posted to the main thread's
// dispatcher and returns at once (it never waits for the main thread, which may be waiting for the
// caller). Everything else runs on the main thread.
#include "engine/app/commands/PCommand.h"
#include "engine/foundation/Types3D.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace cvp {

class IView;
class TCustomRoom;
class TCvWorkspace;
class TKM3TCell;
class TPLElement;
class TPLFile;
class TQsObject;

// A handler that the workspace runs over a room's model at its first processing.
class ICvWorkspaceHandler {
public:
    virtual ~ICvWorkspaceHandler() = default;
    virtual void Execute(TCvWorkspace& AWorkspace) = 0;
    virtual void Prepare(TCvWorkspace& AWorkspace) = 0;
};

// The model's plant cells by model id and the room's objects by the ids they link. An object
// linked to several ids keeps them all; an id linked by several objects, or carried by several
// cells, keeps the first.
class TCvObjectElements {
public:
    explicit TCvObjectElements(TCvWorkspace& owner);

    TPLElement* ElementOf(std::int32_t id) const;
    TQsObject* ObjectOf(std::int32_t id) const;
    // The ids of an object, in the order of its links; empty when none.
    const std::vector<std::int32_t>& IdsOf(TQsObject* object) const;
    // An element that its document deleted leaves the map.
    void Forget(const TPLElement* element);
    // Records the model ids an object links (construction calls it for each object of the room).
    void AddLinks(TQsObject* object, const std::vector<std::int32_t>& ids);

    std::map<TQsObject*, std::vector<std::int32_t>> ObjIds;
    std::map<std::int32_t, TQsObject*> IdsObj;
    std::map<std::int32_t, TPLElement*> Ids;

private:
    // The object's links and those of the objects below it, as the room's subtree holds them.
    void AddObject(TQsObject* object, const std::map<TQsObject*, std::vector<TQsObject*>>& tree);
};

class TMessageBus2;
struct TQsAuthDisconnectNotify;

class TCvWorkspace : public TPLCommand {
public:
    // With a workspace document's file name the workspace opens it and keeps it (the planner runs
    // without one).
    explicit TCvWorkspace(std::string workspaceFileName = std::string());
    ~TCvWorkspace() override;

    // Handlers run in registration order and are never removed.
    static void RegisterHandler(std::shared_ptr<ICvWorkspaceHandler> AHandler);

    TPLFile* Model() const { return FModel; }
    TPLFile* Workspace() const { return FWorkspace; }
    const std::string& ModelName() const { return FModelName; }
    TPLElement* Walls() const { return FWalls; }
    std::vector<std::int32_t>& ProtectedLevels() { return FProtectedLevels; }
    TCustomRoom* Room() const { return FRoom; }
    bool ShowWalls() const { return FShowWalls; }
    void SetShowWalls(bool value) { FShowWalls = value; }
    // Built on the first read after the room was set; null without a model.
    TCvObjectElements* ObjectElements();
    // Reading returns the flag and clears it.
    bool ObjectModification();
    void SetObjectModification(bool value) { FObjectModification = value; }
    bool ElementsTransparency() const;
    void SetElementsTransparency(bool value);
    // Every model opened since the start, by the name given to OpenRoom.
    const std::map<std::string, TPLFile*>& OpenedModels() const { return FOpenedModels; }

    // Stores the room, drops the element/object map and asks the room to export its 3D model. A
    // failed export drops the room again and raises "Ошибка экспорта файла k3mb".
    virtual void SetRoom(TCustomRoom* aRoom);
    virtual void SelectElement(TPLElement* aElm, bool aSelect);
    virtual void FitCallouts(IView* aView);
    virtual void Paint(IView* Sender, bool& BreakExecuting);
    // Opens the room's model file (once) and shows it; from another thread the open is posted to the
    // main thread. Errors of the open reach the caller on the main thread; a posted open that fails
    // is logged and handed to OnOpenRoomError.
    void OpenRoom(const std::string& FileName);
    virtual void Disconnect();
    // The room's objects are about to go (the project model is released, the client disconnects):
    // whatever points into them lets go of them while they are alive: the selection, the focused
    // object, the object map, the model cells' bindings to the objects and the room itself. The
    // opened model documents stay. Run by the workspace itself at the client's disconnection.
    void ReleaseRoom();

    void ClearSelection(bool aClearFocusedObj, bool aUnfocusFocusedObj);
    void DrawWalls(IView* aView, bool aWireframe);
    void ShowLayer(TPLFile* aPLFile, const std::string& aName, bool aState);
    void ShowLayer(TPLFile* aPLFile, int aNumber, bool aState);
    static int LayerByName(const TPLFile* aPLFile, const std::string& aName);
    void ClearLayers();
    void ShowFile(TPLFile* aFile, bool aShow);
    void SaveOriginalColors();
    void PaintFacilities(bool aOriginalColor);
    void AddCommandToList(const std::string& cn);
    void RemoveCommands();
    void Redraw(bool aClearHandles);
    void SetPointsAlpha(double Value);

    std::vector<std::string> CommandNames;
    // Values of the cells' "CLASS" attribute that go to the hidden level.
    std::vector<std::string> HiddenClasses;
    std::function<void(const std::string& fileName, const std::string& message)> OnOpenRoomError;

protected:
    // The open itself, on the main thread; the planner's command extends it.
    virtual void DoOpenRoom(const std::string& FileName);
    // The room's model is processed for the first time: handlers, sorting, save, flag.
    void ProcessModel();
    void BeforeDeleteElement(TPLElement* element);
    void ClientDisconnects(TMessageBus2& bus, const TQsAuthDisconnectNotify& msg);

    std::vector<std::int32_t> FProtectedLevels;
    bool FObjectModification = false;
    TPLFile* FModel = nullptr;      // the application's
    TPLFile* FWorkspace = nullptr;  // the application's
    TCustomRoom* FRoom = nullptr;   // the facade's
    std::string FWorkspaceFileName;
    std::string FModelName;
    std::map<std::string, TPLFile*> FOpenedModels;
    TPLElement* FWalls = nullptr;
    bool FShowWalls = false;
    // Recorded colours in the order of recording.
    std::vector<std::pair<TPLElement*, TVector4F>> FOriginalColors;
    std::unordered_map<const TPLElement*, std::size_t> FOriginalColorIndex;
    std::unique_ptr<TCvObjectElements> FObjectElements;
    // Posted opens find the workspace through it; cleared by the destructor.
    std::shared_ptr<TCvWorkspace*> FSelf;
};

// The last workspace created; null once it is destroyed.
TCvWorkspace* CurrentWorkspace();

}  // namespace cvp
