#pragma once
// `TPLListener`, the one object through which the engine reaches its running commands: owns the
// list of running commands ordered by priority (the one `cpNormal` command is the active command),
// and turns view input, document notifications and application notifications into calls of the
// commands' event handlers. It maps mouse buttons and keys to shortcuts, runs the data-button
// logic (2D-only work mode, swallowed clicks, tentative and reset buttons, navigation drags), keeps
// the prompt line in step with the active command, and contains failing handlers: a failure is
// logged, and a command that fails twice is ended.
//
// Dispatch visits the commands in list order; commands inserted after the current one during a
// visit are reached, and removing commands does not make the visit skip or repeat one. A command
// removed during a dispatch leaves the list at once and is destroyed when the outermost dispatch
// returns, so a handler may remove its own command (or others) safely.
#include "engine/app/commands/PCommand.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cvp {

class ICommandHost;
class TBoundingObject;

// The dock panel that shows the tool window of the running normal command.
inline constexpr const char* UserPanelDock = "dockuserpanel";
// The object name of the main window's key-in line.
inline constexpr const char* KeyInLineName = "pnlKeyIn";

class TPLListener {
public:
    explicit TPLListener(ICommandHost& host);
    // Frees the remaining commands without calling handlers.
    ~TPLListener();
    TPLListener(const TPLListener&) = delete;
    TPLListener& operator=(const TPLListener&) = delete;

    // --- view input ---
    void MouseDownEvent(IView* Sender, TMouseButton Button, TShiftState Shift, std::int32_t vp_x, std::int32_t vp_y,
                        double X, double Y, double Z);
    void MouseUpEvent(IView* Sender, TMouseButton Button, TShiftState Shift, std::int32_t vp_x, std::int32_t vp_y,
                      double X, double Y, double Z);
    void MouseMoveEvent(IView* Sender, TShiftState Shift, std::int32_t vp_x, std::int32_t vp_y, double X, double Y,
                        double Z);
    // The last mouse move again, without the coordinate display (commands refresh their rubber bands).
    void RepeatDynam();
    void KeyDownEvent(std::uint16_t& Key, TShiftState Shift);
    void UserFormKeyDown(std::uint16_t& Key, TShiftState Shift) { KeyDownEvent(Key, Shift); }
    void SnapPointEvent(IView* Sender, bool State, TVector3D& spoint);
    void DynamicDrawEvent(IView* view);
    void PaintEvent(IView* view);
    void AfterPaintEvent(IView* view);
    void ViewRotate(IView* Sender);
    void ViewMouseEnter(IView* Sender);
    void ViewMouseLeave(IView* Sender);
    // A view that is going away: it stops being the last or the navigated view.
    void ForgetView(IView* view);

    // --- commands' own events ---
    void ResetEvent();
    void UndoEvent();
    void RedoEvent();
    void CommandChangeModeEvent();
    void CommandChangePortEvent();
    void CommandReverseElementEvent();
    void ChangeCSEvent();

    // --- documents ---
    void BeforeChangeActiveFileEvent(std::int32_t FileId, bool& Accept);
    void ChangeActiveFileEvent();
    // The active drawing is another one or none (told after ChangeActiveFileEvent): the active
    // command, when it needs a drawing and does not follow the change itself (it has no
    // OnChangeActiveFile handler), ends with the drawing it worked on.
    void ActiveDrawingChanged();
    void ChangeFileList();
    void BeforeSaveFileEvent(std::int32_t FileId);
    void BeforeCloseFileEvent(std::int32_t FileId, bool& Accept);
    void OpenFileEvent(std::int32_t FileId);
    void BeforeRegisterElement(std::int32_t FileId, TPLElement*& Elem);
    void RegisterElement(std::int32_t FileId, TPLElement*& Elem);
    void SaveElement(std::int32_t FileId, std::int32_t Eid);
    void BeforeSaveElement(std::int32_t FileId, TPLElement*& Elem, bool& saveSubElements);
    void BeforeDeleteElement(std::int32_t FileId, TPLElement*& Elem);
    void StartOperationEvent(std::int32_t opid);
    void FinishOperationEvent(std::int32_t opid);
    void UndoRedoData(const std::string& OpName, std::vector<std::uint8_t>& OpData);
    void StartElementOperationEvent(TElementOperationType op_type, std::int32_t FileId, std::int32_t EId);
    void FinishElementOperationEvent(TElementOperationType op_type, std::int32_t FileId, std::int32_t EId);
    void StartElementRepeatOperationEvent(TElementOperationType op_type, std::int32_t FileId, std::int32_t EId);
    void FinishElementRepeatOperationEvent(TElementOperationType op_type, std::int32_t FileId, std::int32_t EId);

    // --- application ---
    void ChangeGraphicAttributesEvent();
    void ApplyGraphicsAttributesEvent(bool level, bool color, bool transparency, bool line_weight, bool line_style,
                                      bool aspect);
    void ChangeSnapModes();
    void ChangeLineStylesEvent();
    void ChangeTxtStylesEvent();
    void ChangeValueFormatsEvent();
    void ChangeTableStylesEvent();
    void ChangeTableCellStylesEvent();
    void ChangeDimensionStylesEvent();
    void ChangeCalloutStylesEvent();
    // The union of the ranges the commands report; Exist false when none does.
    void GetContentRange(bool selected, TRange3D& rng, bool& Exist);
    void ChangeSelection(std::int32_t SelCount);
    void ChangeParameterEvent(const std::string& ParamName, const TVariant& Value);
    void CatalogConnectionEvent();
    void ModelConnectionEvent();

    // --- the command list ---
    // The command takes the definition's data when its CommandId is 0; a new cpNormal command
    // replaces the active one.
    void AddCommand(std::unique_ptr<TPLCommand> Command, const TCommandDef* CD);
    // A normal command is replaced by the default command line; when nothing takes its place it
    // is deactivated and ends, its prompt and its panel with it.
    void RemoveCommand(std::int32_t Command_Id);
    void RemoveCommand(const std::string& cmd_name);
    void RemoveCommandsByCategory(const std::string& Category);
    // Ends every running command of a module, the code compared without regard to case.
    void RemoveCommandsByModule(const std::string& code);
    bool isCommandExist(const std::string& CommandName, TPLCommand*& Cmd) const;
    void ClearCommandsList();
    TPLCommand* GetCommand(std::int32_t ind) const;
    TPLCommand* ActiveCommand() const { return FActiveCommand; }
    std::int32_t CommandsCount() const { return static_cast<std::int32_t>(FCommands.size()); }
    const TAppShortCut* ActiveShortCut() const { return asc ? &*asc : nullptr; }

    std::int32_t Last_wx = 0, Last_wy = 0;
    std::string cpar;  // appended to a mouse shortcut's line run on button up
    double LastX = 0, LastY = 0, LastZ = 0;
    bool BreakDataPointEvent = false;  // the next data-button event is swallowed
    bool BreakAcceptDataPointEvent = false;
    bool DynamicDraw = false;
    bool DataMB_Down = false;
    TCoordinateChange CC;  // the coordinate display
    IView* NavView = nullptr;
    IView* LastView = nullptr;
    // The bounding object of the one selected element (kept by the element queries), or none.
    std::unique_ptr<TBoundingObject> bo;
    std::function<void(TPLListener&)> FOnChangeCommandsList;
    std::string ACDescription;
    std::string ACPromptMessage;

private:
    class TDispatchScope;
    class TVisitCursor;
    // Calls call(handler) for every command whose handler in slot is set; call returns true to stop.
    // Returns whether the visit was stopped.
    template <class F, class Call>
    bool Visit(F TPLEvents::*slot, const char* logName, Call&& call);
    template <class F>
    bool VisitBreak(F TPLEvents::*slot, const char* logName, auto&&... args);
    template <class F>
    void VisitAll(F TPLEvents::*slot, const char* logName, auto&&... args);

    void HandleCommandException(TPLCommand* cmd, const std::string& logName, const std::string& message);
    bool IgnoredIn2DOnly(const IView* view) const;
    void ShowPrompt();
    void RepaintLastDynamics();
    void MouseMoveStep(IView* Sender, TShiftState Shift, bool showCoordinates);
    // Takes the command at index out of the list; it is destroyed now or after the dispatch.
    void Discard(std::size_t index);
    void Insert(std::size_t index, std::unique_ptr<TPLCommand> c);
    void RemoveAt(std::size_t index);
    std::size_t IndexOf(const TPLCommand* c) const;
    std::size_t IndexOfId(std::int32_t id) const;
    // The command's deactivation handler, then the dynamic list emptied; a failure is the command's.
    void Deactivate(TPLCommand& c);
    // The status line's prompt and the command panel of the active command that ends.
    void ClearActiveCommandUi();

    ICommandHost& FHost;
    std::vector<std::unique_ptr<TPLCommand>> FCommands;
    std::vector<std::unique_ptr<TPLCommand>> FRemoved;  // waiting for the dispatch to end
    int FDispatchDepth = 0;
    std::vector<std::size_t*> FVisits;  // the next index of every running visit
    std::vector<TPLCommand*> FEnding;   // commands being ended for their failures
    std::vector<TPLCommand*> FDeactivating;
    TPLCommand* FActiveCommand = nullptr;
    std::optional<TAppShortCut> asc;
};

}  // namespace cvp
