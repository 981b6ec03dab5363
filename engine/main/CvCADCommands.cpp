#include "engine/main/CvCADCommands.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/app/snapping/SnapsCommand.h"

namespace cvp {

void RegisterCvCADCommands(TCADApplication& app) {
    TCommandManager& cm = app.CommandManager();
    // Order: the default element filters, the application actions, the view actions, the clip
    // volume commands; the snap commands and the drawing aid; the element properties panel and
    // measurement; the editing, placement and annotation commands; find and replace; the solid
    // commands.
    RegisterSnapCommands(cm);
    RegisterDrawAssistantCommand(cm);
}

}  // namespace cvp
