// The application object: construction, start, the close question and the close-down, the
// command framework's host services, the logs and the application variables.
#include "engine/app/application/uApplicationObjects.h"

#include "engine/app/application/AppVariables.h"
#include "engine/app/application/DrawingReadAhead.h"
#include "engine/app/commands/AppsManager.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/commands/uShortCutsManager.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/AppUi.h"
#include "engine/app/seams/Clock.h"
#include "engine/app/seams/ContentSeam.h"
#include "engine/app/seams/SettingsStore.h"
#include "engine/app/seams/ToolWindows.h"
#include "engine/annotation/PLText.h"
#include "engine/cells/CellElementKinds.h"
#include "engine/elements/ElementFactory.h"
#include "engine/elements/ElementTree.h"
#include "engine/elements/PLHandle.h"
#include "engine/foundation/StreamUtils.h"
#include "infrastructure/uloc.h"
#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include "platform/Paths.h"

#include <stdexcept>

namespace cvp {

namespace {

// Brings the application up, answers the services that commands and listeners ask of it, and takes
// it down again. The constructor builds the managers in dependency order and publishes the object
// through GApplication; StartApplication or StartHeadless then loads libraries and shortcuts and
// settles the first file. On the way out, CanFinishApplication asks about unsaved work and
// FinishApplication, which asks nothing itself, releases the parts in a fixed order. The
// destructor runs that close-down if it has not happened yet. Services asked for after the
// close-down meet null managers, and several test for that.
TCADApplication* GApplication = nullptr;

}  // namespace

// Null until the constructor is nearly done and again after the destructor, so the managers' own
// constructors cannot reach the application this way and get it as an argument instead.
TCADApplication* CADApplication() { return GApplication; }

// Later steps lean on earlier ones: the executable's folder gives the places of the localization,
// plugins and workspace, and the managers take a reference to the application itself.
TCADApplication::TCADApplication(TAppServices services, std::string file_ext, std::string app_reg_key)
    : FServices(std::move(services)), FFileExt(std::move(file_ext)) {
    // These three services are used later without a choice, so their absence stops construction at
    // once. The view factory and the tool window service may be missing; the code that uses them
    // tests for null.
    if (!FServices.Store || !FServices.Ui || !FServices.Clock)
        throw std::invalid_argument("the application needs a settings store, a user interface and a clock");
    // One application object may exist at a time. After the destructor has cleared GApplication,
    // another can be created.
    if (GApplication) throw std::logic_error("the application object exists already");
    RegisterElementKinds();

    FAspectNames = {"Стандартный",           "Детальный", "Упрощенный", "Изоляция", "Рабочая зона", "Зона обслуживания",
                    "Дополнительная графика"};
    // Origin codes of the outside formats and model stores whose models the engine takes in.
    for (const char* code : {"DWG", "DGN", "IFC", "STEP", "IGES", "STL", "OBJ", "K3MB", "QVM"})
        AddCode(FElemCodes, code);
    FAutoSaveTimer = FServices.Clock->CreateTimer();
    // The clock may return no timer, in which case there is no auto-save. A timer starts disabled,
    // so no tick can arrive while the object is still being built.
    if (FAutoSaveTimer) {
        FAutoSaveTimer->SetEnabled(false);
        FAutoSaveTimer->OnTimer = [this] { AutoSaveTimerTick(); };
    }
    AppStyles.NoStyleText = LocStrings().L("<без стиля>");
    GAttributes.Color = 0;
    GAttributes.LineWidth = 1;
    GAttributes.Transparency = 0;

    // This view has id 0 and stays out of both view lists, so no lookup or layout touches it. The
    // destructor releases it after all the other views.
    if (FServices.ViewFactory) FShareForm = FServices.ViewFactory->CreateView(TViewKind::Share, 0);

    // A path from the services takes precedence over the real program path. With /opt/cad/bin/app
    // the directory becomes /opt/cad/bin and the file name app.
    const std::filesystem::path exe = FServices.ExePath.empty() ? ProgramPath() : FServices.ExePath;
    FAppExeName = exe.string();
    FAppExeDirectory = exe.parent_path().string();
    FAppFileName = exe.filename().string();
    FAppRegistryKey = std::move(app_reg_key);
    FAppSettingsRegKey = SettingsPath(FAppRegistryKey, "Settings");

    const std::filesystem::path loc = std::filesystem::path(FAppExeDirectory) / "localization.dat";
    std::error_code ec;
    // The error code overload turns a missing or unreadable path into false instead of an
    // exception; the strings then stay as they are.
    if (std::filesystem::is_regular_file(loc, ec)) LocStrings().loadStrings(loc);

    FRootGroup = std::make_unique<TFileNode>();
    FRootGroup->IsGroup = true;
    // A plain pointer into the tree that FRootGroup owns, so it must be moved elsewhere before the
    // group it points at is deleted.
    FActiveGroup = FRootGroup.get();
    FListener = std::make_unique<TPLListener>(*this);
    const std::filesystem::path plugins =
        FServices.PluginFolder.empty() ? std::filesystem::path(FAppExeDirectory) / "plugins" : FServices.PluginFolder;
    FAppsManager = std::make_unique<TAppsManager>(*FServices.Ui, plugins);
    FAppsManager->PA = this;
    CreateFilterList();
    FCommandManager = std::make_unique<TCommandManager>(*this);
    FElementsManager = std::make_unique<TElementsManager>(*this);

    // The trailing slash is part of the value, so a file name can be appended directly.
    FLibrariesPath = (std::filesystem::path(FAppExeDirectory) / "workspace").string() + "/";
    // Any change reported by the line style list goes through LineStylesChanged, which saves the
    // settings and sends the notices.
    AppStyles.OnChangeLineStylesList = [this] { LineStylesChanged(); };

    FShortCutsManager = std::make_unique<TShortCutsManager>(*FServices.Store, FAppSettingsRegKey);
    // Loading defaults dereferences the command manager, which is why that manager is created
    // before this one.
    FShortCutsManager->OnSetDefaultShortCuts = [this](TShortCutsManager&) { LoadCommandsDefaultShortCuts(); };

    // Published before the settings are read, so code reached from ReadAppSettings can already
    // call CADApplication().
    GApplication = this;
    ReadAppSettings();
}

void TCADApplication::RegisterElementKinds() {
    // The element kinds of the annotation and cells libraries; a host's own kinds stay.
    RegisterAnnotationElementKinds(true);
    RegisterCellElementKinds(true);
}

TCADApplication::~TCADApplication() {
    // Whatever the finish routine did not close goes now, documents before the parts they use.
    FReadAhead.reset();
    // A live listener marks an application not yet finished. FinishApplication takes it away, so
    // calling that routine first and destroying the object afterwards does not run the close-down
    // twice.
    if (FListener) FinishApplication();
    // The layers are held as plain pointers, so this only forgets them. A paint that arrives while
    // the views below are destroyed then finds nothing to draw.
    FContentLayers = {};
    FToolWindows.clear();
    FViews3D.clear();
    FViews2D.clear();
    FShareForm.reset();
    if (GApplication == this) GApplication = nullptr;
}

std::unique_ptr<ITimer> TCADApplication::CreateTimer() {
    return FServices.Clock ? FServices.Clock->CreateTimer() : nullptr;
}

void TCADApplication::InstallFileAssociation() const { RegisterFileAssociation(FFileExt, FAppExeName); }

// --- start and close ---------------------------------------------------------------------------

void TCADApplication::StartApplication(const std::vector<std::string>& args) {
    // Libraries and shortcuts load ahead of the choice below, so every kind of start has them.
    // Empty library names are skipped.
    for (const std::string& lib : AutoLoadedLibs)
        if (!lib.empty()) LoadCellsLibrary(lib, true);
    LoadCommandsShortCuts();
    // No arguments, or "start" as the first one, begins without an active file.
    if (args.empty() || args[0] == "start") {
        SetActiveFile(-1);
    } else if (args[0] == "-Embedding") {
        // COM passes -Embedding when it launches a program as an automation server. No file is
        // named in that case, so an untitled 3D drawing is created under the files folder.
        const std::string name =
            (std::filesystem::path(FAppExeDirectory) / "files" / (LocStrings().L("без имени1") + ".qvdr")).string();
        CreateFile(name, ft3D, "", nullptr);
    } else {
        std::string path;
        // An unquoted path with spaces arrives in pieces and is joined again with single spaces:
        // "/data/my" and "plan.qvdr" become "/data/my plan.qvdr". Several arguments are thus
        // always taken as one path, never as several files.
        for (std::size_t i = 0; i < args.size(); ++i) path += (i ? " " : "") + args[i];
        FStarting = true;
        // The guard clears FStarting on every way out, including an exception from OpenFile.
        ScopeExit started([this] { FStarting = false; });
        OpenFile(path, false, false, true);
    }
}

// Starts without arguments or a first file. Unlike StartApplication, it runs the default commands
// itself.
void TCADApplication::StartHeadless() {
    for (const std::string& lib : AutoLoadedLibs)
        if (!lib.empty()) LoadCellsLibrary(lib, true);
    LoadCommandsShortCuts();
    LoadDefaultCommands();
    SetActiveFile(-1);
}

void TCADApplication::LoadDefaultCommands() {
    if (!FCommandManager) return;
    FCommandManager->Execute("Snap KeyPoint");
    FCommandManager->Execute("DrawAssistant");
    FCommandManager->Execute(FDefaultCommand);
}

// Stored shortcuts win, and the defaults come in only when nothing at all was stored. The change
// notice fires in both cases. Both the shortcuts manager and the command manager must exist, so
// call this between construction and FinishApplication.
void TCADApplication::LoadCommandsShortCuts() {
    FShortCutsManager->LoadFromRegistry();
    if (FShortCutsManager->ShortCuts.empty()) LoadCommandsDefaultShortCuts();
    if (FShortCutsManager->OnChangeShortCut) FShortCutsManager->OnChangeShortCut();
}

void TCADApplication::LoadCommandsDefaultShortCuts() { FShortCutsManager->LoadDefaultShortCuts(*FCommandManager); }

// Returns false only when the user cancels, and then nothing has changed. It closes nothing
// itself; it must run before FinishApplication, which no longer asks.
bool TCADApplication::CanFinishApplication() {
    bool need = false;
    // One unsaved file is enough for the question, so the search stops at the first.
    for (TPLFile* f : Files.GetAllFiles())
        if (f->isNeedSave()) {
            need = true;
            break;
        }
    if (!need) return true;
    const TMessageAnswer a =
        FServices.Ui->Ask("", LocStrings().L("Приложение будет закрыто. Сохранить изменения в файлах?"), true);
    if (a == TMessageAnswer::Cancel) return false;
    // Yes gives false and any other answer that gets this far gives true. Without unsaved files
    // the flag is not touched.
    Files.NotSaveFiles = a != TMessageAnswer::Yes;
    return true;
}

// Takes the application apart in an order where each part goes while those it may still call
// exist. The steps cannot be swapped freely: commands need the command manager, and deleting the
// file groups comes while the listener and views are still present.
void TCADApplication::FinishApplication() {
    FFinishing = true;
    // Stopped first, so that no auto-save tick lands in a half-dismantled application.
    if (FAutoSaveTimer) FAutoSaveTimer->SetEnabled(false);
    // Must run while the command manager and the open files still exist.
    if (FCommandManager) FCommandManager->Execute("KM3T Project Disconnect");
    DeleteGroup(FRootGroup.get(), true, false);
    for (auto& v : *FViews) v->SetShown(false);
    // The listener goes first; views and document events that still arrive find none.
    try {
        // The move leaves FListener null before the listener's destructor runs at the end of this
        // block, so an event raised during that destruction is dropped by the null tests in the
        // view handlers.
        auto l = std::move(FListener);
    } catch (const std::exception& e) {
        FServices.Ui->ShowMessage(TMessageKind::Error, "", std::string("Listener: ") + e.what());
    }
    try {
        FAppsManager.reset();
    } catch (const std::exception& e) {
        FServices.Ui->ShowMessage(TMessageKind::Error, "", std::string("AppsManager: ") + e.what());
    }
    FilterList_.reset();
    FilterTaskList_.reset();
    FilterStructList_.reset();
    try {
        FCommandManager.reset();
    } catch (const std::exception& e) {
        FServices.Ui->ShowMessage(TMessageKind::Error, "", std::string("CommandManager: ") + e.what());
    }
    FElementsManager.reset();
    // Cleared before the libraries are released, so neither ACell nor the active library name
    // refers to one that is already gone.
    ACell = nullptr;
    ActiveLibName.clear();
    // Releases the last library in the list first. The explicit loop fixes this order, which
    // clearing the container alone would not promise.
    for (auto it = Libs.rbegin(); it != Libs.rend(); ++it) it->lib.reset();
    Libs.clear();
    FShortCutsManager.reset();
    for (auto& v : *FViews) v.reset();
    FViews->clear();
    ClearHandles();
    // These pointers are not owned, so the handlers themselves live on and are merely no longer
    // called.
    FFormEventsHandlers.clear();
}

// --- host services ---------------------------------------------------------------------------

bool TCADApplication::TestModuleCode(const std::string& code) const {
    // An empty code means no module is required, so the test passes.
    return code.empty() || ContainsCode(FModuleCodes, code);
}

void TCADApplication::SetBarItemStatus(const std::string& cmd, bool enabled) {
    if (FSetBarItemStatus) FSetBarItemStatus(cmd, enabled);
}

// Puts the line at the front without a time and without raising FErrorsExist, unlike ToErrorLog.
void TCADApplication::InsertErrorLogLine(const std::string& line) { ErrLog.insert(ErrLog.begin(), line); }

// Joins both lists, 3D views first, whereas ViewsInUse covers only the list FViews points at.
std::vector<IView*> TCADApplication::Views() const {
    std::vector<IView*> out;
    for (const auto& v : FViews3D) out.push_back(v.get());
    for (const auto& v : FViews2D) out.push_back(v.get());
    return out;
}

// Writes eid only when it returns true. The cheap count is tested first so the id list is built
// only for a single selection, and the list's size is checked again before its first entry is
// read.
bool TCADApplication::SingleSelectedElement(std::int32_t& eid) {
    TPLFile* f = ActiveFile();
    if (!f || f->SelectionCount() != 1) return false;
    const std::vector<std::int32_t> ids = f->getSelectedElements();
    if (ids.size() != 1) return false;
    eid = ids[0];
    return true;
}

bool TCADApplication::UndoActiveFile() {
    TPLFile* f = ActiveFile();
    return f && f->Undo();
}

bool TCADApplication::RedoActiveFile() {
    TPLFile* f = ActiveFile();
    return f && f->Redo();
}

void TCADApplication::ClearHandles() { Handles.clear(); }

// Collects an element of the active file into Handles without emptying it here, so a caller that
// wants to start afresh calls ClearHandles first. False means there is no active file or no such
// element.
bool TCADApplication::FetchHandles(std::int32_t eid) {
    TPLFile* f = ActiveFile();
    TPLElement* e = f ? f->GetElement(eid) : nullptr;
    if (!e) return false;
    e->GetHandles(Handles);
    return true;
}

// Needs both the open file and its tree node, and otherwise does nothing. Existing variables get
// the new value and missing ones are added, so repeated calls do not pile up duplicates.
void TCADApplication::SetFileTreeVariables(std::int32_t FileId) {
    TPLFile* f = Files.FilebyID(FileId);
    TFileNode* n = FileNodeByFileId(FileId);
    if (!f || !n) return;
    const auto set = [f](const std::string& name, const std::string& value) {
        if (TPLFileVariable* v = f->VarList().VarByName(name))
            v->SetValue(TVariant(value));
        else
            f->VarList().AddVariable(name, TVariant(value));
    };
    set("GROUPPATH", n->GetParentPath());
    set("APPCODE", n->AppCode);
}

bool TCADApplication::CloudContentActive() const { return FContentLayers.Cloud && FContentLayers.Cloud->Active(); }

// Uses the same layer order as DrawViewContents, so the moving parts overlay each other in the
// same sequence as the static ones.
void TCADApplication::DrawContentDynamics(IView* view) {
    for (IContentLayer* l : {FContentLayers.Elements, FContentLayers.Cloud, FContentLayers.Aux})
        if (l) l->DrawDynamics(view);
}

std::vector<TPLElement*> TCADApplication::SelectedElements() {
    return FElementsManager ? FElementsManager->GetSelectedElements(-1, {}, false, false) : std::vector<TPLElement*>{};
}

std::int32_t TCADApplication::ElementId(const TPLElement& e) const { return e.ID(); }
TElementType TCADApplication::ElementKind(const TPLElement& e) const { return e.ElementType(); }
// The member hides the namespace function of the same name, so the cvp:: qualifier is what keeps
// this from looking up itself.
std::string TCADApplication::ElementTypeDisplayName(TElementType kind) const {
    return cvp::ElementTypeDisplayName(static_cast<std::uint8_t>(kind));
}
// Only cells and ports take their name from the header's group field; other kinds give an empty
// string.
std::string TCADApplication::ElementName(const TPLElement& e) const {
    return e.ElementType() == etCell || e.ElementType() == etPort ? e.ElementHeader().Group.str() : std::string();
}
THandleType TCADApplication::HandleKind(const TPLHandle& h) const { return h.HandleType(); }
TPLElement* TCADApplication::HandleElement(const TPLHandle& h) const { return h.Element(); }

void TCADApplication::ApplyActiveStyles(TPLElement& e) {
    if (TPLFile* f = ActiveFile()) e.SetStyles(f->ElementStyles());
}

// Writes m only when it returns true; with an unknown file or an unused matrix the caller's value
// stays as it was.
bool TCADApplication::FileModifyMatrix(std::int32_t FileId, TMatrix4x4D& m) const {
    const TPLFile* f = Files.FilebyID(FileId);
    if (!f || !f->UseModMat()) return false;
    m = f->ModifyMatrix();
    return true;
}

// --- logs ----------------------------------------------------------------------------------------

std::string TCADApplication::LogLine(const std::string& text) const {
    return EngineLogTime(FServices.Clock->Now()) + " - " + text;
}

// Newest lines come first, so readers take the latest entry from the front.
void TCADApplication::ToLog(const std::string& Text) { SysLog.insert(SysLog.begin(), LogLine(Text)); }

void TCADApplication::ToErrorLog(const std::string& Text) {
    ErrLog.insert(ErrLog.begin(), LogLine(Text));
    FErrorsExist = true;
}

// Lowers the two flags but keeps the log lines.
void TCADApplication::ResetSysEvents() {
    FUpdatesExist = false;
    FErrorsExist = false;
}

// Looks in the configured folder for a file with the running program's name and a later write
// time. A find raises FUpdatesExist and adds a log line; nothing is copied or started. An empty
// path or a failed file query ends the check silently.
void TCADApplication::CheckForUpdates() {
    const std::string path = FServices.Store->ReadString(FAppRegistryKey, "UpdatePath");
    if (path.empty()) return;
    std::error_code ec;
    const std::filesystem::path candidate = std::filesystem::path(path) / FAppFileName;
    if (!std::filesystem::is_directory(path, ec) || !std::filesystem::is_regular_file(candidate, ec)) return;
    const auto newer = std::filesystem::last_write_time(candidate, ec);
    if (ec) return;
    const auto running = std::filesystem::last_write_time(FAppExeName, ec);
    // Equal times do not count as newer: a candidate written at 10:05 is reported against a
    // program written at 10:00, but one also written at 10:00 is not.
    if (ec || newer <= running) return;
    FUpdatesExist = true;
    SysLog.insert(SysLog.begin(), LogLine(LocStrings().L("Доступна новая версия ") + FAppFileName));
}

// --- application variables -------------------------------------------------------------------

void TCADApplication::AddVar(const std::string& VarName, const std::string& AppName, const std::string& VarValue) {
    cvp::AddVar(Variables, VarName, AppName, VarValue);
}

// Use this overload to set the read-only and not-deletable flags; the shorter one leaves them at
// the defaults of cvp::AddVar.
void TCADApplication::AddVar(const std::string& VarName, const std::string& AppName, const std::string& VarValue,
                             bool ReadOnly, bool notDeletable) {
    cvp::AddVar(Variables, VarName, AppName, VarValue, true, ReadOnly, notDeletable);
}

std::string TCADApplication::GetVar(const std::string& VarName) const { return cvp::GetVar(Variables, VarName); }
std::string TCADApplication::UpdateVar(const std::string& s) const { return cvp::UpdateVar(Variables, s); }
void TCADApplication::RenameVar(const std::string& VarName) { cvp::RenameVar(Variables, VarName); }
void TCADApplication::DeleteVar(const std::string& VarName) { cvp::DeleteVar(Variables, VarName); }

}  // namespace cvp
