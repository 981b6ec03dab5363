/*
 * Hands the command manager to the registration function of each editing command, one call after
 * another, so that one call makes the whole group available. It holds no state and does no checks.
 */
#include "engine/commands/edit/EditCommands.h"

#include "engine/commands/edit/AlignCommand.h"
#include "engine/commands/edit/CombineCommand.h"
#include "engine/commands/edit/CopyCommand.h"
#include "engine/commands/edit/DropCommand.h"
#include "engine/commands/edit/ExtendCommand.h"
#include "engine/commands/edit/GroupHolesCommand.h"
#include "engine/commands/edit/MatchCommand.h"
#include "engine/commands/edit/MirrorCommand.h"
#include "engine/commands/edit/Modify2DCommand.h"
#include "engine/commands/edit/MoveCommand.h"
#include "engine/commands/edit/RotateCommand.h"

namespace cvp {

void RegisterEditCommands(TCommandManager& cm) {
    RegisterMatchCommands(cm);
    RegisterMoveCommand(cm);
    RegisterCopyCommand(cm);
    RegisterRotateCommand(cm);
    RegisterMirrorCommand(cm);
    RegisterAlignCommand(cm);
    // Block creation and the two vertex commands below have no header of their own here; their
    // functions come with the headers included above.
    RegisterCreateBlockAction(cm);
    RegisterDropCommand(cm);
    RegisterModify2DCommand(cm);
    RegisterAddVertexCommand(cm);
    RegisterDeleteVertexCommand(cm);
    RegisterExtendCommand(cm);
    RegisterGroupHolesCommand(cm);
}

}  // namespace cvp
