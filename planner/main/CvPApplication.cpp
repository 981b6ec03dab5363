#include "planner/main/CvPApplication.h"
#include "planner/views/CvP.Commands.Workspace.h"
#include "planner/views/uCvSelectionCommand.h"

#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PCommand.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/app/snapping/SnapsCommand.h"
#include "engine/commands/view/AppCommands.h"
#include "engine/commands/view/ClipVolumeCommands.h"
#include "engine/commands/view/ElementProperties.h"
#include "engine/commands/view/FindReplaceCommand.h"
#include "engine/commands/view/MeasureCommand.h"
#include "engine/commands/view/ViewCommandWindows.h"
#include "engine/commands/view/ViewPortCommands.h"
#include "planner/main/PlannerCommands.h"
#include "engine/app/commands/uShortCutsManager.h"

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
    TCommandManager& cm = app.CommandManager();
    // The engine's command units, in the order that fixes the command IDs (the units of editing,
    // placement, annotation and solids and the default filters join here in their places once
    // they exist).
    RegisterAppCommands(cm);
    RegisterViewPortCommands(cm);
    RegisterClipVolumeCommands(cm);
    RegisterSnapCommands(cm);
    RegisterElementPropertiesCommand(cm);
    RegisterMeasureCommand(cm);
    RegisterFindReplaceCommands(cm);
    RegisterDrawAssistantCommand(cm);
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

void RestorePlannerViews() {
    if (TCADApplication* app = CADApplication()) app->RestoreViewsContext();
}

}  // namespace cvp
