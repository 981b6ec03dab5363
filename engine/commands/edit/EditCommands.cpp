#include "engine/commands/edit/EditCommands.h"

#include "engine/commands/edit/CopyCommand.h"
#include "engine/commands/edit/MirrorCommand.h"
#include "engine/commands/edit/MoveCommand.h"
#include "engine/commands/edit/RotateCommand.h"

namespace cvp {

void RegisterEditCommands(TCommandManager& cm) {
    RegisterMoveCommand(cm);
    RegisterCopyCommand(cm);
    RegisterRotateCommand(cm);
    RegisterMirrorCommand(cm);
}

}  // namespace cvp
