#pragma once
// `TCvPWorkspace`: the planner's room workspace, the resident command that holds the open room's
// 3D model in the main window. On top of `TCvWorkspace` it opens a room on the UI thread whatever
// thread asks, places the room's plant cells on five planner layers (per model document, the
// levels made once and reused at every later opening), repaints the model in the elements' own
// colours or one uniform colour with colour sets laid over them, reports on the bus which object
// the user selected (`TPLModelObjectSelected`) and selects objects in the model on request.
//
// One instance per process (`PlannerWorkspace`), made by the first launch of "CvPWorkspace".
// UI thread only, except `OpenRoom`.
#include "engine/foundation/Types3D.h"
#include "workspace/uCvWorkspace.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

class TCvPTKFlow;
class TCvPWorkspace;
class TMessageBus2;
struct TCvPProjectRelease;
class TQsObject;

enum TCvPWorkspacePaintElement : std::uint8_t { wpeColors, wpeWasteflows };
// Bit 0 `wpeColors`: the elements' own colours (else the uniform one); bit 1 `wpeWasteflows`: the
// colour sets over them.
using TCvPWorkspacePaintElements = TEnumSet<TCvPWorkspacePaintElement, std::uint8_t, 2>;

enum TCvPWorkspaceLayer : std::uint8_t {
    cwlDismantledElements,      // bound to an object of a table other than "Unmounted"
    cwlNonDismantlingElements,  // bound to an object of the "Unmounted" table
    cwlNonIncludedInDecision,   // bound to an object of no table
    cwlUnlinkedElements,        // a facility element bound to no object
    cwlUnmountedElements        // bound to an object whose `Unmounted` links `oiaeYes`
};
inline constexpr int CvPWorkspaceLayerCount = 5;
using TCvPWorkspaceLayers = TEnumSet<TCvPWorkspaceLayer, std::uint8_t, CvPWorkspaceLayerCount>;
// All five layers (the value 31).
inline constexpr TCvPWorkspaceLayers AllCvPWorkspaceLayers = TCvPWorkspaceLayers::FromMask(31);

// The five planner levels of the workspace's current model.
class TCvPWorkspaceLayerHandler {
public:
    explicit TCvPWorkspaceLayerHandler(TCvPWorkspace& AOwner);
    // Builds layers 0 to 4 in that order (an element of layers 0 to 2 may move on to layer 4).
    void GetAllLayers();
    // The layer's level number, the level made and filled first when it does not exist yet; -1
    // without a model.
    int GetLayer(TCvPWorkspaceLayer ALayer);
    bool Exists(TCvPWorkspaceLayer ALayer) const { return FLayers[ALayer] >= 0; }

private:
    void MakeDecisionLayers();
    void MakeUnlinkedLayer();
    void MakeUnmountedLayer();
    // The level of a layer: the document's own when it has one, else a new unnamed level.
    int LevelFor(TCvPWorkspaceLayer ALayer);
    void Place(TPLElement* AElement, TCvPWorkspaceLayer ALayer);

    TCvPWorkspace& FOwner;
    std::array<std::int32_t, CvPWorkspaceLayerCount> FLayers;
};

// One colour set: objects painted in one colour and opacity.
class TPLSuite {
public:
    explicit TPLSuite(std::vector<TQsObject*> AObjects = {}) : FObjects(std::move(AObjects)) {}
    // Writes the colour into entry 230 of the model's colour table and gives every element of the
    // set's objects that colour and the opacity.
    void Paint(TCvPWorkspace& AWorkspace) const;

    std::vector<TQsObject*>& Objects() { return FObjects; }
    const std::vector<TQsObject*>& Objects() const { return FObjects; }
    // A drawing colour 0x00BBGGRR.
    TColor Color() const { return FColor; }
    void SetColor(TColor value) { FColor = value; }
    float Alpha() const { return FAlpha; }
    void SetAlpha(float value) { FAlpha = value; }

private:
    std::vector<TQsObject*> FObjects;  // not owned
    TColor FColor = 0;
    float FAlpha = 1.0f;
};

// The colour sets, painted in list order (a later set wins for an element in both).
class TPLSuits {
public:
    TPLSuite& Add(std::unique_ptr<TPLSuite> ASuite);
    void Paint(TCvPWorkspace& AWorkspace) const;
    int Count() const { return static_cast<int>(FItems.size()); }
    TPLSuite& operator[](int i) const { return *FItems[static_cast<std::size_t>(i)]; }

private:
    std::vector<std::unique_ptr<TPLSuite>> FItems;
};

// Sent when the user selected an object in the model: `Obj` null and `ModelID` -1 for nothing.
struct TPLModelObjectSelected {
    TQsObject* Obj = nullptr;
    std::int32_t ModelID = -1;
};

inline constexpr const char* PlannerWorkspaceCommandName = "CvPWorkspace";

class TCvPWorkspace : public TCvWorkspace {
public:
    TCvPWorkspace();
    ~TCvPWorkspace() override;

    // Opens the room's model (once per file) with the room's measurement points and phantoms, and
    // lays out the layers and the views. From another
    // thread the work runs on the UI thread and the caller waits for it; an error reaches the
    // caller either way.
    void OpenRoom(const std::string& FileName);

    // Takes the sets over (null: none) and repaints; `wpeWasteflows` follows whether there are sets.
    void PaintSuits(std::unique_ptr<TPLSuits> ASuits);
    const TPLSuits* Suits() const { return FSuits.get(); }
    // `wpeColors` is the user's setting "SourceModelColors": kept when it changes, read at the
    // start and when the project is released (a new login).
    TCvPWorkspacePaintElements PaintElements() const { return FPaintElements; }
    void SetPaintElements(TCvPWorkspacePaintElements value);
    void RepaintModel();
    // Hides the shown model and forgets it as the workspace's model (it stays open).
    void ClearModel();
    using TCvWorkspace::ClearSelection;
    // Deselects every selected element of the model.
    void ClearSelection();
    // The selection report: the first selected bound plant cell, -1 for an empty selection.
    void SelectionChanged(std::int32_t ACount);
    void ModelObjectSelected(std::int32_t AModelID);
    // The objects of the model's selected plant cells, in the order of the selection.
    std::vector<TQsObject*> SelectedObjects();
    // Selects or deselects the object's elements; an object without one is ignored.
    void SelectObject(TQsObject* AObject, bool ASelect);
    bool IsLoaded() const { return Room() != nullptr; }
    // Shows the layers of the set (those that exist) and hides the others (made first if needed).
    void ShowQvpLayers(TCvPWorkspaceLayers ALayers);
    TCvPWorkspaceLayerHandler* LayerHandler() const { return FLayerHandler.get(); }
    // The planner levels of a model document, -1 where none was made yet.
    std::array<std::int32_t, CvPWorkspaceLayerCount> DocumentLayers(TPLFile* AModel) const;

    // The TK variant whose tables sort the model's elements into the layers; forgotten (with the
    // colour sets and the model shown) when the project model is released.
    TCvPTKFlow* TKFlow() const { return FTKFlow; }
    void SetTKFlow(TCvPTKFlow* value) { FTKFlow = value; }

protected:
    void DoOpenRoom(const std::string& FileName) override;

private:
    friend class TCvPWorkspaceLayerHandler;
    void SetupViews();
    void ProjectRelease(TMessageBus2&, const TCvPProjectRelease&);
    void ReadSourceColors();
    // Places the room's measurement points and phantoms in the model (errors are logged).
    void LoadRoomObjects();

    std::unique_ptr<TPLSuits> FSuits;
    TCvPWorkspacePaintElements FPaintElements;
    std::unique_ptr<TCvPWorkspaceLayerHandler> FLayerHandler;
    TCvPTKFlow* FTKFlow = nullptr;
    // The planner levels made in each model document, kept for the document's life.
    std::map<TPLFile*, std::array<std::int32_t, CvPWorkspaceLayerCount>> FDocumentLayers;
};

// Registers "CvPWorkspace"; its launch makes the one workspace (a second launch does nothing).
void RegisterPlannerWorkspaceCmd();
// The process's planner workspace; null before the first launch and after its destruction.
TCvPWorkspace* PlannerWorkspace();

}  // namespace cvp
