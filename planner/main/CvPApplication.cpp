#include "planner/main/CvPApplication.h"
#include "planner/views/CvP.Commands.Workspace.h"
#include "planner/views/uCvSelectionCommand.h"

#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PCommand.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/app/snapping/SnapsCommand.h"
#include "engine/commands/annotate/AnnotationCommands.h"
#include "engine/commands/annotate/AnnotationPanelViews.h"
#include "engine/commands/edit/AlignCommand.h"
#include "engine/commands/edit/CombineCommand.h"
#include "engine/commands/edit/CopyCommand.h"
#include "engine/commands/edit/DropCommand.h"
#include "engine/commands/edit/EditPanelViews.h"
#include "engine/commands/edit/ExtendCommand.h"
#include "engine/commands/edit/GroupHolesCommand.h"
#include "engine/commands/edit/MatchCommand.h"
#include "engine/commands/edit/MirrorCommand.h"
#include "engine/commands/edit/Modify2DCommand.h"
#include "engine/commands/edit/MoveCommand.h"
#include "engine/commands/edit/RotateCommand.h"
#include "engine/commands/place2d/ComplexLineCommand.h"
#include "engine/commands/place2d/LocalOriginCommand.h"
#include "engine/commands/place2d/PlaceCellCommand.h"
#include "engine/commands/place2d/PlaceCurveCommand.h"
#include "engine/commands/place2d/PlaceLineStringCommand.h"
#include "engine/commands/place2d/PlacePanelView.h"
#include "engine/commands/place2d/PlacePort.h"
#include "engine/commands/solid/Solid3DCommands.h"
#include "engine/commands/solid/SolidPanelViews.h"
#include "engine/commands/view/AppCommands.h"
#include "engine/commands/view/ClipVolumeCommands.h"
#include "engine/commands/view/ElementProperties.h"
#include "engine/commands/view/FindReplaceCommand.h"
#include "engine/commands/view/MeasureCommand.h"
#include "engine/commands/view/ViewCommandWindows.h"
#include "engine/commands/view/ViewPortCommands.h"
#include "engine/views/FormDA.h"
#include "engine/app/commands/uShortCutsManager.h"
#include "engine/app/seams/SettingsStore.h"
#include "infrastructure/CvLogs.h"
#include "engine/forms/managers/DefaultFilters.h"
#include "planner/main/PlannerCommands.h"
#include "planner/views/uCvAxies.h"
#include "workspace/uCvWorkspaceSelection.h"

#include <utility>

namespace cvp {

void TCvPApplication::StartApplication(const std::vector<std::string>&) { StartHeadless(); }

void TCvPApplication::CorrectShortCut() {
    const std::pair<const char*, std::uint8_t> fixes[] = {{"Add Selection", 10}, {"Invert Selection", 12}};
    for (const auto& [command, value] : fixes)
        for (TAppShortCut& sc : ShortCutsManager().MouseShortCuts)
            if (sc.Command == command) {
                sc.SetMouseShortCut(TShiftState::FromMask(value));
                break;
            }
}

// ---- the planner's commands ------------------------------------------------------------------------

void RegisterPlannerCommands(TCADApplication& app) {
    RegisterViewCommandWindows();
    // The drawing aid makes its panel "Компас", which the main window's button shows and hides.
    InstallDrawAssistantPanel();
    RegisterPlace2DPanelViews();
    RegisterEditPanelViews();
    RegisterSolidPanelViews();
    TCommandManager& cm = app.CommandManager();
    // The engine's command units, in the order that fixes the command IDs: the default filters,
    // the application and view actions, clip volumes, snaps, the properties panel and
    // measurement; the editing units around the placement and annotation units; find and replace,
    // the solids, the drawing aid; then the room workspace's selection, which starts at once and
    // stays.
    RegisterDefaultFilters(app);
    RegisterAppCommands(cm);
    RegisterViewPortCommands(cm);
    RegisterClipVolumeCommands(cm);
    RegisterSnapCommands(cm);
    RegisterElementPropertiesCommand(cm);
    RegisterMeasureCommand(cm);
    RegisterMatchCommands(cm);
    RegisterMoveCommand(cm);
    RegisterCopyCommand(cm);
    RegisterRotateCommand(cm);
    RegisterMirrorCommand(cm);
    RegisterAlignCommand(cm);
    RegisterLineStringCommands(cm);
    RegisterCurveCommands(cm);
    RegisterComplexLineCommand(cm);
    // Texts, dimensions, callouts, tables, with the windows of the text editor and the table
    // properties and the views of their panels.
    RegisterAnnotationWindows();
    RegisterAnnotationCommands(cm);
    RegisterPortCommand(cm);
    RegisterLocalOriginCommand(cm);
    RegisterCellCommand(cm);
    RegisterCreateBlockAction(cm);
    RegisterDropCommand(cm);
    RegisterModify2DCommand(cm);
    RegisterAddVertexCommand(cm);
    RegisterDeleteVertexCommand(cm);
    RegisterExtendCommand(cm);
    RegisterGroupHolesCommand(cm);
    RegisterFindReplaceCommands(cm);
    RegisterSolid3DCommands(cm);
    RegisterDrawAssistantCommand(cm);
    RegisterWorkspaceSelectionCmd();
    cm.Execute(WorkspaceSelectionCommandName);
    cm.UnRegisterCommand("Undo");
    // The planner's selection command, then its workspace (removing "Undo" takes no command id).
    RegisterSelectionCmd();
    RegisterPlannerWorkspaceCmd();
    // Names only: executing one does nothing.
    for (const char* name : {"Add flow", "Autofill flow", "Report flow", "ViewSourceColors", "ViewFlowOnModel",
                             "ViewWalls", "TK", "ViewAxies"})
        cm.RegisterCommand(TCommandDef::CreateActionDef(name, "", "", false), true);
    // Drawing files are never saved.
    app.Files.NotSaveFiles = true;
    cm.Execute("RoDurevor Run");
}

void ExecutePlannerCommand(const std::string& line) {
    if (TCADApplication* app = CADApplication()) app->CommandManager().Execute(line);
}

void StartConstructionAxes() { TCvAxies::Init(); }

void WithSettingsInOneWrite(TCADApplication& app, const std::function<void()>& work) {
    WithSettingsInOneWrite(app.Store(), work);
}

void WithSettingsInOneWrite(ISettingsStore& store, const std::function<void()>& work) {
    TSettingsUpdate writes(store);
    work();
    try {
        writes.Commit();
    } catch (const std::exception& e) {
        Log::CaughtException("WithSettingsInOneWrite", e);
    }
}

void RestorePlannerViews() {
    if (TCADApplication* app = CADApplication()) app->RestoreViewsContext();
}

}  // namespace cvp
