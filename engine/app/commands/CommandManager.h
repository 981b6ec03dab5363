#pragma once
// `TCommandManager`, the engine's command registry and the commands' service desk: registers
// command definitions by name (numbered, counted per category), parses and runs key-in lines
// (with parameter words, quoted words and typed points that act as a data click), decides whether
// a line may run and words the refusal, launches commands (reusing a running instance of the
// class), launches the commands bound to grips and to a single selected element, carries the
// prompt, information and selection texts and the docking of command panels to the main window,
// and keeps the cursor stack, the dynamic element list, the fence, the local origin and the
// commands' shared settings.
#include "engine/app/commands/PCommand.h"
#include "engine/elements/PLVarList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

class ICommandHost;
class TP_Geometry;

struct TCategory {
    std::string name;   // as first registered
    std::string UName;  // upper case
    std::int32_t count = 0;
};
using TCategories = std::vector<TCategory>;

using TRegistrationEvent = std::function<void()>;
using TAddUserPanelProcedure = std::function<void(const std::string& dockName, const std::string& caption,
                                                  TUserForm* control, bool doShow, bool allowMainCenterDock)>;
using TCloseUserPanelProcedure = std::function<void(const std::string& dockName)>;

// The text a key-in gives after its command name: its parameter words joined with single blanks, so
// the rest of the line as typed ("Place Callout Two words" gives "Two words").
std::string KeyInText(const TStringArray& pars);

class TCommandManager {
public:
    explicit TCommandManager(ICommandHost& host);
    ~TCommandManager();
    TCommandManager(const TCommandManager&) = delete;
    TCommandManager& operator=(const TCommandManager&) = delete;

    // --- registry ---
    // Takes the definition over and gives it the next ID; with a line of the same name registered,
    // either replaces it or (ReplaceIfExist false) leaves CD with the caller and returns null.
    TCommandDef* RegisterCommand(std::unique_ptr<TCommandDef>& CD, bool ReplaceIfExist);
    TCommandDef* RegisterCommand(std::unique_ptr<TCommandDef>&& CD, bool ReplaceIfExist);
    void UnRegisterCommand(const std::string& Name);
    void Clear();
    TCommandDef* GetCommandDefByName(const std::string& Name) const;
    // The definition of cmd, or else the first whose name cmd starts with.
    TCommandDef* FindCommand(const std::string& cmd) const;
    // The first name that the text starts with or that starts with the text; false when none.
    bool ParseCommand(const std::string& value, std::string& cmd, std::string& cat, TStringArray& params) const;
    void SetCommandEnabled(const std::string& cmd, bool value);
    std::size_t CommandsCount() const { return CList.size(); }
    TCommandDef* CommandDefAt(std::size_t index) const;  // registration order
    const TCategories& Categories() const { return FCats; }
    TRegistrationEvent RegistrationEvent;

    // --- execution ---
    void Execute(const std::string& value);
    bool IsCommandEnabled(TCommandDef& cmd, const std::string& com_text, std::string& err_msg);
    // The default launch: reuses a running command of the definition's class, or starts one.
    void LaunchCommand(const TStringArray& pars, TCommandDef& cd);
    void LaunchHandleEditor(TPLHandle* eh, TSelectionMode sm, const TVector3D& pt);
    void LaunchOnSelectCommand(TPLElement* elem);
    // A text "x[,y[,z]]" of numbers; false for anything else.
    static bool IsKeyInPointValid(const std::string& KeyIn, double& x, double& y, double& z);

    // --- messages ---
    void ChangeActiveCommandInfo(const std::string& Text);
    void CommandMessage(const std::string& Text);
    void InfoMessage(const std::string& Text);
    void SelectionInfoMessage(const std::string& Text);
    void CloseUserPanel(const std::string& dockname);
    TInfoMessage OnChangeActiveCommandInfo;
    TInfoMessage OnChangeInfoMessage;
    TInfoMessage InfoSelectionProcedure;
    TAddUserPanelProcedure AddUserPanelProcedure;
    TCloseUserPanelProcedure CloseUserPanelProcedure;

    // --- cursors ---
    std::int32_t GetCursor() const { return FCursor; }
    std::int32_t ACursor() const { return FCursor; }
    void SetCursor(std::int32_t CursorId);
    void PushCursor(std::int32_t Cursor);
    void PopCursor();

    // --- views and geometry ---
    void DrawAll();
    void SetDepthByPoint(const TVector3D& pt);
    // The four planes of the fence prism, normals inward.
    TFenceVolume GetFenceVolume() const;
    // The construction data (the pick record: the geometry and the piece drawn) of the nearest
    // hit of an 8 x 8 construction-mode pick at the pixel of the view with that id; none without
    // such a view, a pick or a hit.
    const TConstructData* ElementConstructionData(std::int32_t view, std::int32_t X, std::int32_t Y);
    // The point p of the geometry in model coordinates: through its owning element and the
    // placement of the element's document when that uses one; p itself without an owner.
    TVector3D RecalcPoint3D(const TP_Geometry* g, const TVector3D& p) const;

    // Draws the element at once, highlighted as construction geometry, into the view with that id
    // (nothing without one), or into every visible view.
    void HiliteElement(std::int32_t view, TPLElement& pe);
    void HiliteElement(TPLElement& pe);

    // --- dynamic list (the list does not own its elements, except those handed over) ---
    // Every entry belongs to the command that added it: the one whose handler runs (as the
    // listener names it), else the active command. A command that leaves the listener takes its
    // entries with it, so the list never outlives what its commands hold.
    std::int32_t AddDynamicElement(TPLElement* ce, bool set_styles);
    // The list takes the element over; it is freed when the list is cleared.
    std::int32_t AddDynamicElement(std::unique_ptr<TPLElement> ce, bool set_styles);
    TPLElement* GetDynamicElement(std::int32_t index) const;
    void SetDynamicElement(std::int32_t ind, TPLElement* el);
    std::int32_t DynamicListCount() const { return static_cast<std::int32_t>(DList.size()); }
    const std::vector<TPLElement*>& DynamicList() const { return DList; }
    void ClearDList();
    // Frees the elements handed over, each in its own guard (a failure goes to the error log).
    void ClearDListAndFreeElements();
    // Drops the entries the command added, freeing those handed over.
    void ForgetDynamicElementsOf(const TPLCommand* owner);
    // The listener's account of whose code runs: a handler's command while it runs, and the
    // active command between handlers.
    void EnterCommand(const TPLCommand* c) { FRunning.push_back(c); }
    void LeaveCommand() { FRunning.pop_back(); }
    void SetActiveCommand(const TPLCommand* c) { FActiveOwner = c; }
    // Draws the list into the view whose context is current (the listener's dynamic drawing).
    void DrawDynamicList(IView* vp);
    // Draws the list into every visible view.
    void DrawDList();

    TVector3D Origin;
    TMatrix4x4D ModMatrix = IdentityMatrix;
    TVector3D DynamicOffset;
    bool DynamicPlace = false;
    bool DynamicOrthoView = false;
    TFence Fence;
    bool PointsMode = false;
    bool RedrawDynam = false;
    TOrigin LocalOrigin;
    // The values the commands keep between their runs, by name, for the run of the program:
    // "ActiveXScale", "ActiveYScale", "ActiveZScale" 1, "ActiveAngle" 0, "3DElementType" and
    // "CopyOnManipulate" true at creation (Booleans are the integers 1 and 0); each command
    // unit adds its own with their defaults when it registers its lines.
    TPLVarList CommandsSettings;

private:
    void AddCategory(const std::string& cat);
    void RemoveCategory(const std::string& cat);
    std::size_t IndexOf(const std::string& Name) const;  // npos when not registered

    ICommandHost& FHost;
    std::int32_t FCMDID = 0;
    const TPLCommand* DynamicOwner() const { return FRunning.empty() ? FActiveOwner : FRunning.back(); }
    // Drops the entry at index, freeing its element when it was handed over.
    void EraseDynamicAt(std::size_t index);

    std::vector<TPLElement*> DList;
    std::vector<const TPLCommand*> FDOwners;  // DList's owners, index for index
    std::vector<const TPLCommand*> FRunning;
    const TPLCommand* FActiveOwner = nullptr;
    std::vector<std::unique_ptr<TPLElement>> FOwned;  // the elements handed over to the list
    TCategories FCats;
    std::vector<std::int32_t> FCursors;
    std::int32_t FCursor = 0;
    std::vector<std::unique_ptr<TCommandDef>> CList;  // registration order
};

}  // namespace cvp
