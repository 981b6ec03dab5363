/*
 * Gathers the registration of the placement commands in one call, which passes the same command
 * manager to the registering functions one after another, so their order here is the order of
 * registration.
 */
#include "engine/commands/place2d/Place2DCommands.h"

#include "engine/commands/place2d/ComplexLineCommand.h"
#include "engine/commands/place2d/LocalOriginCommand.h"
#include "engine/commands/place2d/PlaceCellCommand.h"
#include "engine/commands/place2d/PlaceCurveCommand.h"
#include "engine/commands/place2d/PlaceLineStringCommand.h"
#include "engine/commands/place2d/PlacePort.h"

namespace cvp {

void RegisterPlace2DCommands(TCommandManager& cm) {
    RegisterLineStringCommands(cm);
    RegisterCurveCommands(cm);
    RegisterComplexLineCommand(cm);
    RegisterPortCommand(cm);
    RegisterLocalOriginCommand(cm);
    RegisterCellCommand(cm);
}

}  // namespace cvp
