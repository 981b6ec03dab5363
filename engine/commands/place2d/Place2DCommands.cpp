#include "engine/commands/place2d/Place2DCommands.h"

#include "engine/commands/place2d/PlaceLineStringCommand.h"

namespace cvp {

void RegisterPlace2DCommands(TCommandManager& cm) { RegisterLineStringCommands(cm); }

}  // namespace cvp
