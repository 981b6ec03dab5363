#pragma once
// `TCADApplication`, the hub of the CAD engine: it owns the open documents and their tree of
// groups, the views, the event listener with the running commands, the command manager, the
// shortcuts, the plug-ins, the cell libraries, the application variables, the element queries,
// the element filters with their task queues and the engine's logs, and keeps its settings in the
// settings store (auto-save included). It reaches windows, views, tool windows, content layers and
// time only through the seams, so it runs headless: no window, no share view, fake views,
// in-memory settings. One instance per process, reached through `CADApplication()`.
//
// The file-type association of drawing files is an explicit install step
// (`InstallFileAssociation`), never written at start.
#include "engine/app/application/ElementsManager.h"
#include "engine/app/application/FileNode.h"
#include "engine/app/application/PFilters.h"
#include "engine/app/application/PLFiles.h"
#include "engine/app/application/uClipVolume.h"
#include "engine/app/commands/CommandHost.h"
#include "engine/app/seams/ToolWindows.h"
#include "engine/app/seams/ViewSeam.h"
#include "engine/foundation/Types3D.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cvp {

class IAppUi;
class IClock;
class ITimer;
class ISettingsStore;
class IToolWindow;
class IToolWindowFactory;
class IContentLayer;
class TAppsManager;
class TDrawingReadAhead;
class TCommandManager;
class TElementsManager;
class TPFilterList;
class TP_Geometry;
class TPLFile;
class TPLListener;
class TShortCutsManager;
class TStylesManager;
class TTaskList;
class TTask;
class TElemTask;

// One loaded cell library: its key (the file name without folder, upper-cased, every ".QVCL"
// removed), where it was loaded from and its document (none once unloaded).
struct TCellsLibrary {
    std::string sname;
    std::string fullname;
    std::unique_ptr<TPLFile> lib;
};
using TCellsLibraryArray = std::vector<TCellsLibrary>;

// How the cell libraries reach a cell's origin and name, for a host with cell kinds of its own;
// a form left empty (all of them by default) works on TPLCell.
struct TCellAccess {
    std::function<TVector3D(const TPLElement&)> Origin;
    // Moves only the cell's own origin and range.
    std::function<void(TPLElement&, const TVector3D&)> SetOrigin;
    std::function<void(TPLElement&, const std::string& name, const std::string& description)> Rename;
};
void SetCellAccess(TCellAccess access);

// The styles in use: the active document's styles manager, the design units, the colour table of
// the colour picker and the line styles.
struct TStylesSet {
    TStylesManager* StylesManager = nullptr;  // not owned; none without an active document
    TDesignUnitsCollection DesignUnits;
    TColorTable PickerColors{};
    TLineStylesCollection LineStyles;
    std::string NoStyleText;
    std::function<void()> OnChangeLineStylesList;
};

// What the application object runs on.
struct TAppServices {
    ISettingsStore* Store = nullptr;
    IAppUi* Ui = nullptr;
    IClock* Clock = nullptr;
    IViewFactory* ViewFactory = nullptr;        // none: no views are made
    IToolWindowFactory* ToolWindows = nullptr;  // none: no tool window is made
    std::filesystem::path ExePath;              // empty: the running program
    std::filesystem::path PluginFolder;         // empty: "plugins" beside the program
};

// The engine's own code in "AppName" of the built-in variables.
inline constexpr const char* EngineAppCode = "QVCAD";

class TCADApplication : public ICommandHost {
public:
    // file_ext: the default drawing-file extension ("qvdr"); app_reg_key: the application key
    // ("\Software\Tavrel\RuZovovez").
    TCADApplication(TAppServices services, std::string file_ext, std::string app_reg_key);
    ~TCADApplication() override;
    TCADApplication(const TCADApplication&) = delete;
    TCADApplication& operator=(const TCADApplication&) = delete;

    // --- start and close ---------------------------------------------------------------------
    // The engine's start: auto-loaded libraries, shortcuts, then the first document from the
    // command line (none, "start": no active file; "-Embedding": a new drawing; else one path).
    virtual void StartApplication(const std::vector<std::string>& args);
    // The planner's start: libraries, shortcuts, default commands, no active file.
    void StartHeadless();
    void LoadDefaultCommands();
    void LoadCommandsShortCuts();
    void LoadCommandsDefaultShortCuts();
    bool CanFinishApplication();
    void FinishApplication();
    // Writes the desktop's association of the drawing-file extension with the program.
    void InstallFileAssociation() const;

    // --- settings -------------------------------------------------------------------------
    void ReadAppSettings();
    void WriteAppSettings();
    void WriteLinesSettings();
    void AutoSaveTimerTick();
    // The backup name of a drawing: the final extension replaced by ".~qvdr"; none when the file
    // has no ".qvdr" extension (any case).
    static std::optional<std::string> BackupFileName(const std::string& fileName);
    ITimer* AutoSaveTimer() const { return FAutoSaveTimer.get(); }
    // A new disabled timer of the application's clock; null when the clock has none.
    std::unique_ptr<ITimer> CreateTimer();

    // --- file and group tree -----------------------------------------------------------
    TFileNode& FileListMainGroup() { return *FRootGroup; }
    // The group that files made without a group join (CreateFile); the root at creation and
    // again when the group leaves the tree.
    TFileNode* FileListActiveGroup() const { return FActiveGroup; }
    // A node that is no group of this tree makes the root the active group.
    void SetFileListActiveGroup(TFileNode* group);
    TFileNode* FindGroupInNode(TFileNode* ParentNode, const std::string& GroupName) const;
    TFileNode* FindGroup(const std::string& GroupName) const;
    TFileNode* AddGroupInNode(TFileNode* ParentNode, const std::string& GroupName, const std::string& AppCode);
    TFileNode* AddGroupsInNode(TFileNode* ParentNode, const std::string& GroupNames, const std::string& AppCode);
    void MoveFileNode(TFileNode* Node, TFileNode* NewParent);
    bool DeleteGroup(TFileNode* Group, bool DeleteEmptyParent, bool SilentMode);
    TFileNode* FileNodeByFileId(std::int32_t FileID) const;
    TPLFile* FileByID(std::int32_t FileID) const;
    void ResetActiveFileOwners();
    // The drawing walks of a branch into a view: the documents, and their highlighted elements.
    void DrawFileTree(TFileNode* node, IView* view);
    void DrawFileTreeHighlights(TFileNode* node, IView* view);
    // Whether the document was drawn (its Visible flag).
    bool GetSummRange(TRange3D& rng) const;
    bool GetVisibleRange(TRange3D& rng) const;
    // Whether a node and every node above it are visible.
    static bool NodeShown(const TFileNode* node);

    // --- file operations ---------------------------------------------------------------
    std::int32_t CreateFile(const std::string& fname, TFileType ftype, const std::string& TemplateFile,
                            TFileNode* Group);
    std::int32_t OpenFile(const std::string& fname, bool OpenInReadOnlyMode, bool IgnoreExist, bool ShowProgress);
    // A drawing being read on another thread: the next OpenFile of its path and read-only mode
    // takes the document from it (waiting for its end, its progress shown) in place of reading the
    // file, and tells what its reading said. Null drops one that no opening took.
    void SetReadAhead(std::unique_ptr<TDrawingReadAhead> readAhead);
    // Gives the drawing read ahead the states the shown views will draw it with (those that can
    // tell theirs), so that its reading captures their batches beside the rest of the start.
    void DrawReadAheadWithViews();
    // The element kinds the application's documents are read with (registered by its
    // construction; a reading before it registers them first).
    static void RegisterElementKinds();
    // -1 when the file cannot be repaired.
    std::int32_t RestoreFile(const std::string& fname);
    std::int32_t AddReferenceFile(std::int32_t FileID, const std::string& RefFile);
    void RemoveReferenceFile(std::int32_t FileID, std::int32_t RefFileID);
    void SetActiveFile(std::int32_t FileID);
    void SaveFile(std::int32_t FileID);
    // Saves the drawing under FullName; an empty one is asked for with the save dialog.
    void SaveFileAs(std::int32_t FileID, const std::string& FullName);
    void CloseFile(std::int32_t FileID, bool DeleteEmptyParent, bool SilentMode, bool NotSave);
    void CompressFile(std::int32_t FileId);
    void ChangeContentSelection(std::int32_t sel_count);
    void ChangeSnapModes();
    TPLFile* ActiveFile() const { return Files.ActiveFile(); }
    // Where a reference stored in the host drawing is opened from: relative names against the
    // host's folder; only regular files; one outside that folder only when the user agrees.
    std::optional<std::filesystem::path> ReferencePath(const TPLFile& host, const std::string& refName);

    // --- views and tool windows -------------------------------------------------------
    IView* GetView(std::int32_t id) const;
    IView* GetViewByIndex(std::int32_t ind) const;
    std::int32_t ViewsCount() const { return static_cast<std::int32_t>(FViews->size()); }
    // The views of the current work mode.
    std::vector<IView*> ViewsInUse() const;
    std::int32_t NextViewId() const;
    // Null without a view factory.
    IView* CreateView(std::int32_t v_left, std::int32_t v_top, std::int32_t v_width, std::int32_t v_height,
                      std::int32_t ViewId, bool use_share);
    IView* CreateView2D(std::int32_t v_left, std::int32_t v_top, std::int32_t v_width, std::int32_t v_height,
                        std::int32_t ViewId, bool use_share);
    // An embedded view that is none of the application's: in no list, with no handlers but its
    // draw procedure; the caller owns it. Null without a view factory.
    std::unique_ptr<IView> CreateAuxView(std::int32_t v_left, std::int32_t v_top, std::int32_t v_width,
                                         std::int32_t v_height, std::function<TViewInfo(IView*)> dp);
    void DeleteView(std::int32_t ViewId);
    void DeleteAllViews();
    IView* GetUnusedView(bool is2d);
    IView* FindAssociatedView(std::int32_t FileId) const;
    void ArrangeViews(TViewsArrangeType ar_type);
    void SetGridMode(bool Value);
    // The views of the 2D and of the 3D list.
    const std::vector<std::unique_ptr<IView>>& Views3D() const { return FViews3D; }
    const std::vector<std::unique_ptr<IView>>& Views2D() const { return FViews2D; }
    // The size of the views' parent (width, height); (0, 0) when not set.
    std::function<std::pair<std::int32_t, std::int32_t>()> ViewsParentSize;
    // Every 2D and then every 3D view shown again: repainted when visible (a Qt view keeps its
    // context, so there is no pixel format to set again).
    void RestoreViewsContext();
    // Free video memory in kilobytes through the first view (the total where the driver reports
    // it); -1 when no view exists or the driver tells nothing.
    std::int32_t GetGPUFreeMemory(std::int32_t& total_mem);
    // The view's settings dialog (the view's settings button).
    void ShowViewSettings(IView* view);
    // The clip volume's planes for the pass (on only when the view uses the clip volume and it is
    // active), or all six off.
    void SetClipping(bool value, TViewOptions& ViewOptions);
    TClipVolume ClipVolume;
    void CloseGLF(std::int32_t view, TCloseAction& Action);
    void FitView(std::int32_t view);
    // Every shown view in use fitted: how a drawing that comes first into the views is shown.
    void FitViewsInUse();
    void FitSelectionView(std::int32_t view);
    TViewInfo DrawViewContents(IView* view);

    // The first tool window of the class (or derived); one is made when there is none and
    // CreateIfNil is set. Null without a tool-window factory.
    IToolWindow* GetDialogForm(const std::string& FormClass, bool CreateIfNil);
    // The named control of the first window of the class (made when missing); the window for "".
    TUserForm* GetComponent(const std::string& FormClass, const std::string& cname);
    const std::vector<std::unique_ptr<IToolWindow>>& ToolWindows() const { return FToolWindows; }
    void UpdateDockableForms(const std::vector<std::string>* visible_forms);
    void HideDockableForm(const std::string& fname);
    void AddFormEventsHanler(TAppFormEvents* fe);
    void DeleteFormEventsHanler(TAppFormEvents* fe);
    void ChangeAppGAttributes();
    // The levels of an open drawing changed, whichever window changed them: the main window's
    // OnChangeLevels and every window's OnChangeLevelsList, after GAttributes.Level is brought in
    // step with the active drawing's active level (announced as a change of the attributes when it
    // moved). The drawing announces a change of its active level or of a level's display itself
    // (TPLFile::SetActiveLevel, ShowLevels, SetLevelSwitches); a window that adds, renames or
    // deletes levels calls this.
    void LevelsChanged(TPLFile& file);
    // The loaded cell libraries changed (one loaded, loaded anew or unloaded): every window's
    // OnChangeCellLibraries.
    void CellLibrariesChanged();
    void LineStylesChanged();
    void UpdateContents();
    void TextStylesChanged();
    void ValueFormatsChanged();
    void TableCellStylesChanged();
    void TableStylesChanged();
    void DimensionStylesChanged();
    void CalloutStylesChanged();

    // --- cell libraries ------------------------------------------------------------------
    bool isCellsLibraryLoaded(const std::string& ShortName, std::int32_t& li) const;
    std::int32_t LibsCount() const;
    // False when the file is missing or cannot be loaded (nothing is registered then), or when the
    // library is loaded and overwrite is not set.
    bool LoadCellsLibrary(const std::string& FullName, bool overwrite);
    bool UnLoadCellsLibrary(const std::string& FullName);
    std::int32_t CellsCount(const std::string& LibName) const;
    TPLElement* CellByIndex(const std::string& LibName, std::int32_t Index) const;
    // Stores the cell in a loaded library (the object stays the caller's) and saves the library.
    bool AddCell(const std::string& LibName, std::unique_ptr<TPLElement>& Cell, bool overwrite);
    bool DeleteCell(const std::string& LibName, const std::string& CellName);
    bool RenameCell(const std::string& LibName, const std::string& CellName, const std::string& NewName,
                    const std::string& NewDescription);
    // The library's own cell; a library not loaded is attached from LibrariesPath when asked (a name
    // with a path separator or ".." is refused).
    TPLElement* GetCell(const std::string& LibName, const std::string& CellName, bool AttachLibrary, bool SetActive);
    // The loaded library that holds a cell of the name (any letter case): the active library
    // first, then the others in table order; empty when none does.
    std::string LibraryOfCell(const std::string& CellName) const;
    std::unique_ptr<TPLElement> GetCellObject(const std::string& LibName, const std::string& CellName,
                                              bool AttachLibrary);
    std::unique_ptr<TPLElement> GetActiveCellObject();
    TPLElement* ActiveCell() const { return ACell; }
    const TCellsLibraryArray& LoadedLibraries() const { return Libs; }
    std::string ActiveLibName;

    // --- content, attributes, codes ---------------------------------------------------------
    // The three content layers (any may be missing).
    struct TContentLayers {
        IContentLayer* Elements = nullptr;
        IContentLayer* Cloud = nullptr;
        IContentLayer* Aux = nullptr;
    };
    void SetContentLayers(TContentLayers layers) { FContentLayers = layers; }
    const TContentLayers& ContentLayers() const { return FContentLayers; }
    // The point-cloud layer's snap point of the type on the located object (its axis in so for
    // a cloud axis); false without the layer or without a point.
    bool SnapCloudContent(const void* lo, TSnapType stype, IView* vp, std::int32_t x, std::int32_t y, TVector3D& sp,
                          std::unique_ptr<TP_Geometry>& so);
    TSelectionMode ContentSelectionMode() const { return SelMode; }
    void SetContentSelectionMode(TSelectionMode Value);
    bool LocateContentByPoint(IView* vp, std::int32_t x, std::int32_t y);
    bool SelectContent(TSelectionMode sel_mode, IView* vp, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                       std::int32_t y2, const TVector3D& cp);
    void SelectAllContent();
    void DeleteSelectedContent();
    void ApplyAppGAttributesToSelection(bool level, bool color, bool transparancy, bool line_weight, bool line_style,
                                        bool aspect, const TAppGraphicAttributes& ga);
    // Draws the grips into a view whose context is current, over the model.
    void DrawHandles(bool constr, IView* view);
    void SetActiveColor(std::uint8_t ci);
    void ChangeElementsColor(TColorMode cm, bool white_to_black);
    void AddModuleCode(const std::string& code);
    void RemoveModuleCode(const std::string& code);
    void AddElementCode(const std::string& code);
    void RemoveElementCode(const std::string& code);
    bool TestElementCode(const std::string& code) const;
    const std::vector<std::string>& ModuleCodes() const { return FModuleCodes; }
    const std::vector<std::string>& ElementCodes() const { return FElemCodes; }
    std::string GetElementDescription(TPLElement* e);
    bool ElementOperationEnable(TPLElement* e);
    void SetCatalogConnected(bool Value);
    void SetModelConnected(bool Value);
    std::function<void(TPLElement* elem, std::string& el_descr)> FGetElementDescription;
    std::function<void(TPLElement* elem, bool& is_enable, std::string& err_msg)> OnTestElementOperation;

    // --- element queries and filters ------------------------------------------------------
    TElementsManager& ElementsManager() { return *FElementsManager; }
    TPFilterList* FilterList() { return FilterList_.get(); }
    TTaskList& FilterTaskList() { return *FilterTaskList_; }
    TTaskList& FilterStructList() { return *FilterStructList_; }
    // One element task per top-level element of the document, in element order.
    std::vector<std::unique_ptr<TElemTask>> MakeFileElemTasks(TPLFile& doc);
    void QueueElemTasks(std::vector<std::unique_ptr<TElemTask>> tasks);
    // One step of draining the filter queues; true when both are empty.
    bool ProcessFilterTask();

    // --- application variables ---------------------------------------------------------
    void AddVar(const std::string& VarName, const std::string& AppName, const std::string& VarValue);
    void AddVar(const std::string& VarName, const std::string& AppName, const std::string& VarValue, bool ReadOnly,
                bool notDeletable);
    std::string GetVar(const std::string& VarName) const;
    std::string UpdateVar(const std::string& s) const;
    void RenameVar(const std::string& VarName);
    void DeleteVar(const std::string& VarName);

    // --- logs ------------------------------------------------------------------------------
    void ToLog(const std::string& Text);
    void ToErrorLog(const std::string& Text);
    void ResetSysEvents();
    bool ErrorsExist() const { return FErrorsExist; }
    bool UpdatesExist() const { return FUpdatesExist; }
    const std::vector<std::string>& ErrorLog() const { return ErrLog; }
    const std::vector<std::string>& SystemLog() const { return SysLog; }
    void CheckForUpdates();

    // --- properties ----------------------------------------------------------------------
    const std::string& AppExeName() const { return FAppExeName; }
    const std::string& AppFileName() const { return FAppFileName; }
    const std::string& AppExeDirectory() const { return FAppExeDirectory; }
    const std::string& AppRegistryKey() const { return FAppRegistryKey; }
    const std::string& AppSettingsRegistryKey() const { return FAppSettingsRegKey; }
    const std::string& LibrariesPath() const { return FLibrariesPath; }
    const std::vector<std::string>& AspectNames() const { return FAspectNames; }
    ISettingsStore& Store() { return *FServices.Store; }
    TAppsManager* AppsManager() { return FAppsManager.get(); }
    bool ListenerAlive() const { return FListener != nullptr; }

    // --- ICommandHost ------------------------------------------------------------------------
    TPLListener& Listener() override { return *FListener; }
    TCommandManager& CommandManager() override { return *FCommandManager; }
    TShortCutsManager& ShortCutsManager() override { return *FShortCutsManager; }
    IAppUi& Ui() override { return *FServices.Ui; }
    const IClock& Clock() const override { return *FServices.Clock; }
    std::string DefaultCommand() const override { return FDefaultCommand; }
    TViewWorkMode ViewWorkMode() const override { return FViewWorkMode; }
    bool HasActiveFile() const override { return Files.ActiveFile() != nullptr; }
    bool TestModuleCode(const std::string& code) const override;
    bool CatalogConnected() const override { return FCatalogConnected; }
    bool ModelConnected() const override { return FModelConnected; }
    void SetBarItemStatus(const std::string& cmd, bool enabled) override;
    void InsertErrorLogLine(const std::string& line) override;
    void SetErrorsExist() override { FErrorsExist = true; }
    std::vector<IView*> Views() const override;
    ISnapAid* Snapper() override { return FSnapper; }
    IDrawAid* DrawAssistant() override { return FDrawAssistant; }
    bool SingleSelectedElement(std::int32_t& eid) override;
    bool UndoActiveFile() override;
    bool RedoActiveFile() override;
    void ClearHandles() override;
    bool FetchHandles(std::int32_t eid) override;
    void SetFileTreeVariables(std::int32_t FileId) override;
    void QueueFilterElementTask(std::int32_t FileId, std::int32_t EId) override;
    bool CloudContentActive() const override;
    void DrawContentDynamics(IView* view) override;
    std::vector<TPLElement*> SelectedElements() override;
    std::int32_t ElementId(const TPLElement& e) const override;
    TElementType ElementKind(const TPLElement& e) const override;
    std::string ElementTypeDisplayName(TElementType kind) const override;
    std::string ElementName(const TPLElement& e) const override;
    THandleType HandleKind(const TPLHandle& h) const override;
    TPLElement* HandleElement(const TPLHandle& h) const override;
    void ApplyActiveStyles(TPLElement& e) override;
    const TRenderSettings& DrawRenderSettings() const override { return RenderSettings; }
    bool FileModifyMatrix(std::int32_t FileId, TMatrix4x4D& m) const override;

    // The resident aids register themselves here (null clears).
    void SetSnapper(ISnapAid* s) { FSnapper = s; }
    void SetDrawAssistant(IDrawAid* d) { FDrawAssistant = d; }

    // --- public state ----------------------------------------------------------------------
    TPLFiles Files;
    std::vector<std::string> RFiles;          // recent files, most recent first
    std::vector<std::string> RCommands;       // the last key-ins
    std::vector<std::string> AutoLoadedLibs;  // cell libraries loaded at start
    TAppSettings AppSettings;
    TRenderSettings RenderSettings;
    TStylesSet AppStyles;
    TAppGraphicAttributes GAttributes;
    TCFGVars Variables;
    std::string AInterfaceFile;
    std::vector<std::unique_ptr<TPLHandle>> Handles;

    // Host hooks.
    std::function<void(const std::string& cmd, bool Enabled)> FSetBarItemStatus;
    std::function<void()> FUpdateBarItemsStatus;
    std::function<void()> FChangeActiveFile;
    std::function<void(TCADApplication&)> OnChangeLevels;
    std::function<void(TCADApplication&)> OnChangeViews;
    std::function<void(TCADApplication&)> OnChangeAppSettings;

private:
    friend class TElementsManager;

    std::unique_ptr<TPLFile> NewDocument(TFileType ft);
    // The document reports to the application: its messages and progress, its logs.
    void BindDocumentOutput(TPLFile& doc);
    // The document read ahead for that opening; null when there is none (or it cannot be used).
    std::unique_ptr<TPLFile> TakeReadAhead(const std::string& fname, bool readOnly, bool& failed);
    void BindDocumentEvents(TPLFile& doc);
    // GAttributes.Level := the active drawing's active level (0 without one), the one writer of
    // that copy; true when it moved.
    bool FollowActiveLevel();
    std::int32_t ListDocument(std::unique_ptr<TPLFile> doc, const std::string& fname);
    std::int32_t LoadReferenceFile(const std::filesystem::path& name);
    TFileNode* AddFileNode(TFileNode* parent, TPLFile* doc, const std::string& name, const std::string& hint,
                           const std::string& appCode);
    void AddRecentFile(const std::string& fname);
    void ChangeFilesList();
    void CloseDocumentTools();
    void FreeDocument(TPLFile* doc);
    bool DeleteNode(TFileNode* node, bool DeleteEmptyParent, bool SilentMode);
    static std::string DocAppCode(TPLFile& doc);
    std::string LogLine(const std::string& text) const;

    TAppServices FServices;
    std::string FFileExt;
    std::string FAppExeName, FAppFileName, FAppExeDirectory;
    std::string FAppRegistryKey, FAppSettingsRegKey, FLibrariesPath;
    std::string FDefaultCommand = "Selection Elements";
    std::vector<std::string> FAspectNames;
    std::vector<std::string> SysLog, ErrLog;  // newest first
    bool FUpdatesExist = false, FErrorsExist = false;
    bool FModelConnected = false, FCatalogConnected = false;
    TViewWorkMode FViewWorkMode = vwAll;

    void CreateFilterList();
    static bool ContainsCode(const std::vector<std::string>& list, const std::string& code);
    static void AddCode(std::vector<std::string>& list, const std::string& code);
    static bool RemoveCode(std::vector<std::string>& list, const std::string& code);
    TCellsLibrary* LoadedLibrary(const std::string& key);
    // Rebuilds the library's cell list; the active cell of the library is found again by name.
    void RegenerateCells(TCellsLibrary& l, const std::string& activeName);
    const TCellsLibrary* LoadedLibrary(const std::string& key) const;

    std::vector<std::string> FModuleCodes, FElemCodes;  // sorted, case-blind
    TSelectionMode SelMode = smNone;
    TContentLayers FContentLayers;
    TCellsLibraryArray Libs;
    TPLElement* ACell = nullptr;
    std::unique_ptr<TElementsManager> FElementsManager;
    std::unique_ptr<TPFilterList> FilterList_;
    std::unique_ptr<TTaskList> FilterTaskList_, FilterStructList_;
    std::unique_ptr<IView> FShareForm;
    std::vector<std::unique_ptr<IView>> FViews3D, FViews2D;
    std::vector<std::unique_ptr<IView>>* FViews = &FViews3D;
    std::vector<TAppFormEvents*> FFormEventsHandlers;  // not owned
    std::vector<std::unique_ptr<IToolWindow>> FToolWindows;
    IView* MakeView(TViewKind kind, std::vector<std::unique_ptr<IView>>& list, std::int32_t v_left, std::int32_t v_top,
                    std::int32_t v_width, std::int32_t v_height, std::int32_t ViewId);
    template <class F>
    void NotifyToolWindows(F TAppFormEvents::*event);
    void BindStyleNotifications(bool bind);

    std::unique_ptr<ITimer> FAutoSaveTimer;
    std::unique_ptr<TFileNode> FRootGroup;
    TFileNode* FActiveGroup = nullptr;                 // a group of the tree below or at the root
    std::vector<std::unique_ptr<TPLFile>> FDocuments;  // what Files lists
    std::unique_ptr<TDrawingReadAhead> FReadAhead;
    // StartApplication opens the drawing of the command line: its opening leaves the window's
    // updates to the event loop the start returns to.
    bool FStarting = false;
    // Set while the finish routine closes what is left: the drawings go without redrawing views or
    // ending commands.
    bool FFinishing = false;
    std::set<std::int32_t> FClosingFiles;  // the drawings whose close is under way
    std::unique_ptr<TPLListener> FListener;
    std::unique_ptr<TAppsManager> FAppsManager;
    std::unique_ptr<TCommandManager> FCommandManager;
    std::unique_ptr<TShortCutsManager> FShortCutsManager;
    ISnapAid* FSnapper = nullptr;
    IDrawAid* FDrawAssistant = nullptr;
};

template <class F>
void TCADApplication::NotifyToolWindows(F TAppFormEvents::*event) {
    for (const auto& w : FToolWindows)
        if (w->IsVisible() && w->Events.*event) (w->Events.*event)();
}

// A point of the system clock as a local date and time (days since 30 December 1899).
double LocalDateTime(std::chrono::system_clock::time_point t);
// The time point of a local date-time (the inverse of LocalDateTime, to the millisecond).
std::chrono::system_clock::time_point LocalTimePoint(double dateTime);

// The one application object; null while none exists.
TCADApplication* CADApplication();

}  // namespace cvp
