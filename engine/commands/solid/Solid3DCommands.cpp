/*
 * Passes one command manager through the registration function of each kind of solid command and
 * keeps no state of its own. The calls run in the order written, so moving a line changes the
 * registration order.
 */
#include "engine/commands/solid/Solid3DCommands.h"

#include "engine/commands/solid/ConicCommand.h"
#include "engine/commands/solid/Edit3DElementCommand.h"
#include "engine/commands/solid/ExtrudeCommand.h"
#include "engine/commands/solid/RevolveCommand.h"
#include "engine/commands/solid/SlabCommand.h"
#include "engine/commands/solid/SphereCommand.h"
#include "engine/commands/solid/TorusCommand.h"

namespace cvp {

void RegisterSolid3DCommands(TCommandManager& cm) {
    RegisterSphereCommands(cm);
    RegisterSlabCommand(cm);
    RegisterConicCommand(cm);
    RegisterTorusCommand(cm);
    RegisterExtrudeCommand(cm);
    RegisterRevolveCommand(cm);
    RegisterEdit3DElementCommands(cm);
}

}  // namespace cvp
