#pragma once
// The command framework's vocabulary: the command definition `TCommandDef` (one registered command
// line with its category, launch procedures, parameters and default shortcuts), the command base
// `TPLCommand` with its event table `TPLEvents`, the priorities, the key or mouse shortcut
// `TAppShortCut`, the command classes that launch procedures instantiate, and the base of a
// command's own panel. A command lives in the listener's list while it runs and reaches the engine
// only through its event table.
#include "engine/foundation/Types3D.h"
#include "engine/foundation/Variant.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace cvp {

class IView;
class TPLHandle;  // an element's editing grip
class TPLCommand;
class TCommandDef;

enum TCommandPriority : std::uint8_t { cpHighest, cpHigh, cpNormal, cpLow };

// --- shortcuts ----------------------------------------------------------------------------------

// Virtual-key value of a key shortcut: the key code in the low byte plus these modifier bits.
inline constexpr std::uint16_t scShift = 0x2000;
inline constexpr std::uint16_t scCtrl = 0x4000;
inline constexpr std::uint16_t scAlt = 0x8000;
inline constexpr std::uint16_t vkEscape = 27;
// The key value of a key with the modifiers of a shift state.
std::uint16_t KeyShortCutValue(std::uint16_t key, TShiftState shift);

// A key shortcut (SCData is the key value) or a mouse shortcut (SCData holds the shift-state bits:
// 0 Shift, 1 Alt, 2 Ctrl, 3 left, 4 right, 5 middle button, 6 double click).
class TAppShortCut {
public:
    static TAppShortCut Create(std::uint16_t sc, std::string cmnd, std::string desc);
    static TAppShortCut CreateMouseSC(TShiftState sc, std::string cmnd, std::string desc);

    std::uint16_t ShortCut() const { return SCData; }
    void SetShortCut(std::uint16_t value) { SCData = value; }
    TShiftState MouseShortCut() const { return TShiftState::FromMask(static_cast<std::uint8_t>(SCData)); }
    void SetMouseShortCut(TShiftState value) { SCData = value.Mask; }

    std::uint16_t SCData = 0;
    std::string Command;
    std::string Description;
    TViewNavigationMode NavigationMode = vnNone;
    TSelectionMode SelectionMode = smNone;
    bool OnButtonDown = false;
};

// --- the event table ------------------------------------------------------------------------------

using TPSimpleCommandEvent = std::function<void()>;
using TPCommandEvent = std::function<void(bool& BreakExecuting)>;
using TPLMouseEvent = std::function<void(IView* Sender, TShiftState Shift, std::int32_t vp_x, std::int32_t vp_y,
                                         TVector3D& pt, bool& BreakExecuting)>;
using TPLSnapPointEvent = std::function<void(bool State, TVector3D& SPoint, bool& BreakExecuting)>;
using TPLViewEvent = std::function<void(IView* Sender, bool& BreakExecuting)>;
using TPLBeforeChangeActiveFileEvent = std::function<void(std::int32_t FileId, bool& Accept, bool& BreakExecuting)>;
using TPLBeforeCompressFileEvent = std::function<void(std::int32_t FileId, bool& Accept, bool& BreakExecuting)>;
using TPLBeforeSaveFileEvent = std::function<void(std::int32_t FileId)>;
using TPLOpenFileEvent = std::function<void(std::int32_t FileId)>;
using TPLBeforeCloseFileEvent = std::function<void(std::int32_t FileId, bool& Accept)>;
using TPApplyGraphicAttributesEvent =
    std::function<void(bool level, bool color, bool transparency, bool line_weight, bool line_style, bool aspect)>;
using TPContentRangeEvent = std::function<void(bool selected, TRange3D& CRange, bool& Exist)>;
using TPSelectContentEvent = std::function<void(TSelectionMode sm, IView* vp, std::int32_t x1, std::int32_t x2,
                                                std::int32_t y1, std::int32_t y2, const TVector3D& cp)>;
using TPLChangeSelectionEvent = std::function<void(std::int32_t SelCount)>;
using TPLChangeParameterEvent = std::function<void(const std::string& ParamName, const TVariant& Value)>;

// The 54 handlers a running command may set, in their fixed order; an unset handler is skipped.
struct TPLEvents {
    TPLMouseEvent OnDataMBDown;
    TPLMouseEvent OnDataMBUp;
    TPLMouseEvent OnMouse_Move;
    TPLSnapPointEvent OnSnapPoint;
    TPLViewEvent OnDrawDynamics;
    TPLViewEvent OnPaint;
    TPLViewEvent OnAfterPaint;
    TPLViewEvent OnViewRotate;
    TPLViewEvent OnViewMouseEnter;
    TPLViewEvent OnViewMouseLeave;
    TPCommandEvent OnReset;
    TPCommandEvent OnUndo;
    TPCommandEvent OnChangeMode;
    TPCommandEvent OnChangePort;
    TPCommandEvent OnReverseElement;
    TPSimpleCommandEvent OnPickElement;
    TPSimpleCommandEvent OnChangeCS;
    TPLBeforeChangeActiveFileEvent OnBeforeChangeActiveFile;
    TPCommandEvent OnChangeActiveFile;
    TPSimpleCommandEvent OnActivateCommand;
    TPSimpleCommandEvent OnDeactivateCommand;
    TPSimpleCommandEvent OnChangeFileList;
    TPLBeforeSaveFileEvent OnBeforeSaveFile;
    TPLBeforeCompressFileEvent OnBeforeCompressFile;
    TPLBeforeCloseFileEvent onBeforeCloseFile;
    TPLOpenFileEvent OnOpenFile;
    TPLBeforeRegisterElementEvent OnBeforeRegisterElement;
    TPLRegisterElementEvent OnRegisterElement;
    TPLSaveElementEvent OnSaveElement;
    TPLBeforeSaveElementEvent OnBeforeSaveElement;
    TPLBeforeDeleteElementEvent OnBeforeDeleteElement;
    TPLUndoRedoOperationEvent OnStartOperation;
    TPLUndoRedoOperationEvent OnFinishOperation;
    TPLUndoRedoDataEvent OnUndoRedoData;
    TPLElementOperationEvent OnStartElementOperation;
    TPLElementOperationEvent OnFinishElementOperation;
    TPLElementOperationEvent OnStartElementRepeatOperation;
    TPLElementOperationEvent OnFinishElementRepeatOperation;
    TPSimpleCommandEvent OnChangeGraphicAttributes;
    TPApplyGraphicAttributesEvent OnApplyGraphicAttributes;
    TPChangeListEvent OnChangeSnapModes;
    TPChangeListEvent OnChangeLineStylesList;
    TPChangeListEvent OnChangeTextStylesList;
    TPChangeListEvent OnChangeValueFormatsList;
    TPChangeListEvent OnChangeTableStylesList;
    TPChangeListEvent OnChangeTableCellStylesList;
    TPChangeListEvent OnChangeDimensionStylesList;
    TPChangeListEvent OnChangeCalloutStylesList;
    TPContentRangeEvent OnGetContentRange;
    TPSelectContentEvent OnSelectContent;
    TPLChangeSelectionEvent OnChangeSelection;
    TPLChangeParameterEvent OnChangeParameter;
    TPSimpleCommandEvent OnCatalogConnection;
    TPSimpleCommandEvent OnModelConnection;
};

// --- command classes and panels --------------------------------------------------------------------

// What a launch procedure instantiates: runs the subclass's constructor, and tells whether a running
// command is of the class or of a class derived from it.
struct TPLCommandClass {
    std::string Name;
    std::function<std::unique_ptr<TPLCommand>()> Create;
    std::function<bool(const TPLCommand&)> IsInstance;
};

template <class T>
const TPLCommandClass* CommandClassOf() {
    static const TPLCommandClass cls{typeid(T).name(), [] { return std::unique_ptr<TPLCommand>(new T()); },
                                     [](const TPLCommand& c) { return dynamic_cast<const T*>(&c) != nullptr; }};
    return &cls;
}

// The base of a command's own panel, which the main window docks while the command is active.
class TUserForm {
public:
    TUserForm() = default;
    // A form is one window: a copy would share its serial.
    TUserForm(const TUserForm&) = delete;
    TUserForm& operator=(const TUserForm&) = delete;
    virtual ~TUserForm() = default;
    virtual std::string Caption() const = 0;
    // Tells this form from every other of the process's run, a later one at its address included.
    std::uint64_t Serial() const { return FSerial; }
    // Set by the listener to its key handler when the panel's command becomes active.
    std::function<void(std::uint16_t& Key, TShiftState Shift)> OnKeyDown;

private:
    static std::uint64_t NextSerial() {
        static std::atomic<std::uint64_t> last{0};
        return ++last;
    }
    std::uint64_t FSerial = NextSerial();
};

// --- definitions ---------------------------------------------------------------------------------------

struct TParameterDef {
    std::string Name;
    TStringArray Values;        // the parameter words
    TStringArray Descriptions;  // one per value, same order; may be shorter or empty
};
using TParameterDefList = std::vector<TParameterDef>;

using TLaunchCommandProcedure = std::function<void(const TStringArray& pars, TCommandDef& cd)>;
using TLaunchCommandFromHandleProcedure =
    std::function<void(TCommandDef& cd, TPLHandle* handle, TSelectionMode sm, const TVector3D& pt)>;
using TLaunchCommandFromSelectionProcedure = std::function<void(TCommandDef& cd, TPLElement* elem)>;

class TCommandDef {
public:
    TCommandDef() = default;
    virtual ~TCommandDef() = default;
    TCommandDef(const TCommandDef&) = delete;
    TCommandDef& operator=(const TCommandDef&) = delete;

    static std::unique_ptr<TCommandDef> CreateActionDef(std::string cname, std::string ccat, std::string cdesc,
                                                        bool file_req);
    static std::unique_ptr<TCommandDef> CreateCommandDef(const TPLCommandClass* cclass, std::string cname,
                                                         std::string ccat, std::string cdesc, bool file_req);

    // The description of a command text: the first value of the first parameter whose line the text
    // starts with gives its description; otherwise Description.
    std::string GetCommandDescription(const std::string& cstr) const;
    // Every line the definition offers (the name, with each value of the first parameter, and with
    // each pair of the first two), with a description each in descr.
    TStringArray GetAllCommands(TStringArray& descr) const;
    // The definition's own part of the enabling test; the base answers Enabled.
    virtual bool IsCommandEnabled(const std::string& com_text, std::string& err_msg);

    std::string Name;
    std::string Category;
    std::string Description;
    std::string DCName;  // control shown by a dockable panel
    std::string DPName;  // docking panel that shows it
    std::string ModuleCode;
    const TPLCommandClass* CmdClass = nullptr;  // none for an action
    std::string DFClass;                        // window class of the user form, dialog or panel
    std::string DCClass;
    bool IsDockable = false;
    bool IsModal = false;
    bool DPVisible = false;
    bool Enabled = true;
    bool FileRequired = true;
    bool Only3DMode = false;
    bool CatalogDBRequired = false;
    bool ModelDBRequired = false;
    TLaunchCommandProcedure CP;
    TLaunchCommandFromHandleProcedure HLP;
    TLaunchCommandFromSelectionProcedure SLP;
    THandleTypeSet SupportedHTypes;
    TElementTypeSet SupportedElTypes;
    TParameterDefList Parameters;
    std::int32_t ID = 0;
    std::vector<TAppShortCut> DefaultShortCuts;
};

// --- the command base ------------------------------------------------------------------------------------

class TPLCommand {
public:
    TPLCommand();
    virtual ~TPLCommand();
    TPLCommand(const TPLCommand&) = delete;
    TPLCommand& operator=(const TPLCommand&) = delete;

    // A command of the definition's class: the subclass's constructor runs first, then the
    // definition's name, description, category, id, panel class and module code are copied in and
    // the description follows SubCommand. None for a definition without a class.
    static std::unique_ptr<TPLCommand> CreateFromDef(const TCommandDef& CD, const std::string& SubCommand);

    void AssignFromDef(const TCommandDef& CD);
    void UpdateDescription(const TCommandDef& CD, const std::string& SubCommand);
    void AddException() { ++FExceptionCount; }
    void DeleteUForm() { FUserForm.reset(); }

    const std::string& Name() const { return FName; }
    const std::string& Category() const { return FCategory; }
    const std::string& Description() const { return FDescription; }
    void SetDescription(std::string value) { FDescription = std::move(value); }
    const std::string& ModuleCode() const { return FModule; }
    std::int32_t CommandId() const { return FID; }
    std::int32_t ExceptionCount() const { return FExceptionCount; }
    std::int32_t ExceptionLimit() const { return FExceptionLimit; }
    bool UseDrawAssistant() const { return FUseDrawAssistant; }
    void SetUseDrawAssistant(bool value) { FUseDrawAssistant = value; }
    TPLEvents& Events() { return FEvents; }
    const TPLEvents& Events() const { return FEvents; }
    void SetEvents(TPLEvents value) { FEvents = std::move(value); }
    const std::string& UserFormClass() const { return UFClass; }
    TUserForm* UserForm() const { return FUserForm.get(); }
    void SetUserForm(std::unique_ptr<TUserForm> form) { FUserForm = std::move(form); }
    TCommandPriority Priority() const { return FPriority; }
    bool Resident() const { return FResident; }
    bool PickMode() const { return FPickMode; }

protected:
    std::unique_ptr<TUserForm> FUserForm;
    TCommandPriority FPriority = cpNormal;
    bool FResident = false;
    bool FPickMode = false;

private:
    std::string FName;
    std::string FCategory;
    std::string FDescription;
    std::string FModule;
    std::int32_t FID = 0;
    std::int32_t FExceptionCount = 0;
    std::int32_t FExceptionLimit = 1;
    bool FUseDrawAssistant = true;
    TPLEvents FEvents;
    std::string UFClass;
};

}  // namespace cvp
