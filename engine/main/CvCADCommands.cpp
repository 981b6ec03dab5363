#include "engine/main/CvCADCommands.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/app/snapping/SnapsCommand.h"
#include "engine/commands/annotate/AnnotationCommands.h"
#include "engine/commands/annotate/AnnotationPanelViews.h"
#include "engine/commands/edit/EditCommands.h"
#include "engine/commands/edit/EditPanelViews.h"
#include "engine/commands/place2d/Place2DCommands.h"
#include "engine/commands/place2d/PlacePanelView.h"
#include "engine/commands/solid/Solid3DCommands.h"
#include "engine/commands/solid/SolidPanelViews.h"
#include "engine/commands/view/AppCommands.h"
#include "engine/commands/view/ClipVolumeCommands.h"
#include "engine/commands/view/ElementProperties.h"
#include "engine/commands/view/FindReplaceCommand.h"
#include "engine/commands/view/MeasureCommand.h"
#include "engine/commands/view/ViewPortCommands.h"
#include "engine/commands/view/ViewCommandWindows.h"
#include "engine/forms/main/CustomizeWindows.h"
#include "engine/forms/main/FormMain.h"
#include "engine/forms/managers/DefaultFilters.h"
#include "engine/forms/managers/ManagerWindows.h"
#include "engine/forms/styles/StyleWindows.h"
#include "engine/views/FormDA.h"

namespace cvp {

void RegisterCvCADCommands(TCADApplication& app) {
    // What the commands reach before the first key-in: the Qt view windows, the drawing aid's
    // panel "Компас" and the tool-window classes their key-ins open.
    RegisterViewCommandWindows();
    InstallDrawAssistantPanel();
    RegisterStyleToolWindows();
    RegisterManagerToolWindows();
    if (TMainform* form = MainForm()) InstallCustomizeWindows(app, *form);
    AppActionHooks().ShowAbout = [] { ShowAppAboutBox(); };
    AppActionHooks().NewFileDialog = []() -> std::optional<TNewFileChoice> {
        const std::optional<TNewFileAnswer> a = RunNewFileDialog();
        if (!a) return std::nullopt;
        return TNewFileChoice{a->Path, a->Is2D, a->Template};
    };

    TCommandManager& cm = app.CommandManager();
    RegisterDefaultFilters(app);
    // Order: the default element filters, the application actions, the view actions, the clip
    // volume commands; the snap commands and the drawing aid; the element properties panel and
    // measurement; the editing, placement and annotation commands; find and replace; the solid
    // commands.
    RegisterAppCommands(cm);
    RegisterViewPortCommands(cm);
    RegisterClipVolumeCommands(cm);
    RegisterSnapCommands(cm);
    RegisterDrawAssistantCommand(cm);
    RegisterElementPropertiesCommand(cm);
    RegisterMeasureCommand(cm);
    RegisterEditCommands(cm);
    RegisterEditPanelViews();
    RegisterPlace2DCommands(cm);
    RegisterPlace2DPanelViews();
    RegisterAnnotationWindows();
    RegisterAnnotationCommands(cm);
    RegisterFindReplaceCommands(cm);
    RegisterSolid3DCommands(cm);
    RegisterSolidPanelViews();
}

}  // namespace cvp
